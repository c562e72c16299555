/*
 * Backs the shared clipboards with one function-local static each, built on first call, so what
 * one window stores another can fetch.
 */
#include "velmora/config/globalparam.h"

namespace velmora {

void Gvparm::set_value(const QString &figtype, const Record &value)
{
    figtype_ = figtype;
    parm_ = value;
}

Value Gvparm::get_value(const QString &name, const Value &defValue) const
{
    // No dictionary is held before the first set_value or after clear.
    if (!parm_ || !parm_->contains(name))
        return defValue;
    return parm_->at(name);
}

void Gvparm::clear()
{
    figtype_.reset();
    parm_.reset();
    setupio_.reset();
}

Gvparm &glfigureparam()
{
    static Gvparm instance;
    return instance;
}

CopyObject &copyobject()
{
    static CopyObject instance;
    return instance;
}

} // namespace velmora
