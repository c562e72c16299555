#pragma once
// The two in-memory clipboards every figure window shares: a copied figure set-up
// (with a parameter dictionary for one figure type) and one copied plot element.
// They hold what they are given by shared ownership and never duplicate it.
#include "core/record.h"

#include <QString>

#include <any>
#include <memory>
#include <optional>

namespace velmora {

class Gvparm {
public:
    void set_value(const QString &figtype, const Record &value);
    // The stored dictionary's entry under name, or defValue when there is none.
    Value get_value(const QString &name, const Value &defValue = Value()) const;

    // The figure set-up model copied last, held by shared ownership.
    template <class T> std::shared_ptr<T> setupio() const
    {
        if (auto p = std::any_cast<std::shared_ptr<T>>(&setupio_))
            return *p;
        return nullptr;
    }
    template <class T> void setSetupio(std::shared_ptr<T> model)
    {
        if (model) setupio_ = std::move(model);
        else setupio_.reset();
    }
    bool hasSetupio() const { return setupio_.has_value(); }

    void clear();

private:
    std::optional<QString> figtype_;
    std::optional<Record> parm_;
    std::any setupio_;
};

class CopyObject {
public:
    template <class T> std::shared_ptr<T> copyfunc() const
    {
        if (auto p = std::any_cast<std::shared_ptr<T>>(&copyfunc_))
            return *p;
        return nullptr;
    }
    template <class T> void setCopyfunc(std::shared_ptr<T> element)
    {
        if (element) copyfunc_ = std::move(element);
        else copyfunc_.reset();
    }
    bool hasCopyfunc() const { return copyfunc_.has_value(); }

private:
    std::any copyfunc_;
};

Gvparm &glfigureparam();
CopyObject &copyobject();

} // namespace velmora
