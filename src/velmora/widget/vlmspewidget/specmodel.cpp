/*
 * Turns the two chosen keys into the objects they name; the region is looked up inside the frame,
 * so an unset frame key raises first.
 */
#include "velmora/widget/vlmspewidget/specmodel.h"

#include "core/errors.h"

namespace velmora {

SpecModel::SpecModel(std::shared_ptr<VlmSpeData> spedata) : QObject(nullptr), model(std::move(spedata)) {}

void SpecModel::updateview(const QString &sweep, const QString &channel)
{
    currentviewroi = channel;
    currentviewframe = sweep;
    // Emitted last, so a slot reading viewdata() finds both new keys.
    emit viewchanged(true);
}

VlmSpeFrame &SpecModel::viewframe() const
{
    if (!currentviewframe) throw KeyError(QStringLiteral("None"));
    return (*model)[*currentviewframe];
}

VlmROI &SpecModel::viewdata() const
{
    VlmSpeFrame &frame = viewframe();
    if (!currentviewroi) throw KeyError(QStringLiteral("None"));
    return frame[*currentviewroi];
}

} // namespace velmora
