#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/artist.h"

#include <algorithm>

namespace velmora::vlmfig {

plot::Artist *VlmDataArtist::draw(const Record &parm)
{
    std::vector<plot::Artist *> made = drawAll(parm);
    if (made.empty()) throw ValueError(QStringLiteral("%1: nothing was drawn").arg(name()));
    for (plot::Artist *a : extras_) a->remove();
    extras_.assign(made.begin() + 1, made.end());
    for (plot::Artist *a : extras_) {
        a->attrs().insert(QStringLiteral("vlmlabel"), name());
        a->set_picker(true);
    }
    return made.front();
}

bool VlmDataArtist::drew(const plot::Artist *a) const
{
    if (VlmArtist::drew(a)) return true;
    return a && std::find(extras_.begin(), extras_.end(), a) != extras_.end();
}

VlmArtistPtr VlmDataArtist::copy(plot::Axes *ax) const
{
    std::shared_ptr<VlmDataArtist> out = clone();
    out->place(ax, nullptr, name(), plotparm());
    return out;
}

void VlmDataArtist::remove()
{
    for (plot::Artist *a : extras_) a->remove();
    extras_.clear();
    VlmArtist::remove();
}

void VlmDataArtist::writeArray(const h5::Group &group, const QString &name, const std::vector<double> &v)
{
    if (group.exists(name)) group.remove(name);
    group.createArray(name, v);
}

void VlmDataArtist::writeColumns(const h5::Group &group, const QString &name, const Columns &c)
{
    const size_t cols = c.size();
    const size_t rows = cols ? c.front().size() : 0;
    std::vector<double> flat(rows * cols);
    for (size_t j = 0; j < cols; ++j) {
        if (c[j].size() != rows) throw ValueError(QStringLiteral("%1: columns of different lengths").arg(name));
        for (size_t i = 0; i < rows; ++i) flat[i * cols + j] = c[j][i];
    }
    if (group.exists(name)) group.remove(name);
    group.createArray(name, flat.data(), h5::Shape{rows, cols});
}

std::vector<double> VlmDataArtist::readArray(const h5::Group &group, const QString &name)
{
    if (!group.exists(name) || group.kind(name) != h5::NodeKind::Dataset)
        throw FormatError(QStringLiteral("%1: the element has no array '%2'").arg(group.path(), name));
    const h5::Dataset d = group.dataset(name);
    if (d.rank() != 1) throw FormatError(QStringLiteral("%1/%2: not a one-dimensional array").arg(group.path(), name));
    return d.read<double>();
}

Columns VlmDataArtist::readColumns(const h5::Group &group, const QString &name)
{
    if (!group.exists(name) || group.kind(name) != h5::NodeKind::Dataset)
        throw FormatError(QStringLiteral("%1: the element has no array '%2'").arg(group.path(), name));
    const h5::Dataset d = group.dataset(name);
    if (d.rank() != 2) throw FormatError(QStringLiteral("%1/%2: not a two-dimensional array").arg(group.path(), name));
    const h5::Shape s = d.shape();
    const std::vector<double> flat = d.read<double>();
    Columns out(s[1], std::vector<double>(s[0]));
    for (size_t i = 0; i < s[0]; ++i)
        for (size_t j = 0; j < s[1]; ++j) out[j][i] = flat[i * s[1] + j];
    return out;
}

void VlmDataArtist::writeNames(const h5::Group &group, const QString &key, const QStringList &names)
{
    List l;
    for (const QString &n : names) l.push_back(n);
    group.attrs().writeJson(key, l);
}

QStringList VlmDataArtist::readNames(const h5::Group &group, const QString &key)
{
    QStringList out;
    if (!group.attrs().contains(key)) return out;
    const Value v = group.attrs().readValue(key);
    if (!v.isList()) throw FormatError(QStringLiteral("%1: '%2' is no list").arg(group.path(), key));
    for (const Value &n : v.toList()) out << n.asString();
    return out;
}

void registerDataElements()
{
    Artistobj &kinds = artistobj();
    if (kinds.contains(QStringLiteral("stackpolygon"))) return;
    kinds.registerKind(QStringLiteral("stackpolygon"), [] { return std::make_shared<VlmStackPg>(); });
    kinds.registerKind(QStringLiteral("ev"), [] { return std::make_shared<VlmEvent>(); });
    kinds.registerKind(QStringLiteral("histpatch"), [] { return std::make_shared<VlmHistPatch>(); });
    kinds.registerKind(QStringLiteral("quadmesh"), [] { return std::make_shared<VlmImshow>(); });
}

} // namespace velmora::vlmfig
