#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"

#include "core/errors.h"
#include "core/pyformat.h"

namespace velmora::figureeditwidget {

void ArtistEditor::applytoall() { emit applyall(objectName(), readsetting()); }

ArtistEditor *ArtistEditorTable::make(const QString &kind, const Record &settingparm, QWidget *parent) const
{
    const auto it = makers_.find(kind);
    if (it == makers_.end()) throw KeyError(QStringLiteral("no editor for the element kind %1").arg(pyQuote(kind)));
    return it->second(settingparm, parent);
}

QStringList ArtistEditorTable::keys() const
{
    QStringList out;
    for (const auto &[k, m] : makers_) out << k;
    return out;
}

namespace {
ArtistEditorTable &editorTable()
{
    static ArtistEditorTable table = [] {
        ArtistEditorTable t;
        t.add(QStringLiteral("Line2d_fill"), [](const Record &r, QWidget *p) { return new LineshadeEditor(r, p); });
        t.add(QStringLiteral("Line2d"), [](const Record &r, QWidget *p) { return new LineEditor(r, p); });
        t.add(QStringLiteral("stem"), [](const Record &r, QWidget *p) { return new StemEditor(r, p); });
        return t;
    }();
    return table;
}
} // namespace

const ArtistEditorTable &artristparamEditer() { return editorTable(); }

void addArtistEditor(const QString &kind, ArtistEditorTable::Maker maker) { editorTable().add(kind, std::move(maker)); }

} // namespace velmora::figureeditwidget
