/*
 * Ties the scatter, scatter KDE and ellipse element kinds to the code that makes and edits them.
 * For each kind, one call gives the element registry a factory for a default-built element, and a
 * second gives the editor table a factory that builds the editor from a record and a parent
 * widget.
 */
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/ellipseconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterkdeconfig.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

namespace velmora::vlmfig {

void registerscatterkinds()
{
    // The initialiser of a function-local static runs on the first call, and the language makes
    // concurrent callers wait for it. If a registration throws, the static stays unset and the
    // next call runs the whole block again.
    static const bool done = [] {
        artistobj().registerKind(QString::fromLatin1(VlmScatter::kind), [] { return std::make_shared<VlmScatter>(); });
        figureeditwidget::addArtistEditor(QString::fromLatin1(VlmScatter::kind), [](const Record &r, QWidget *p) {
            return new figureeditwidget::ScatterEditor(r, p);
        });
        artistobj().registerKind(QString::fromLatin1(VlmScatterKDE::kind), [] { return std::make_shared<VlmScatterKDE>(); });
        figureeditwidget::addArtistEditor(QString::fromLatin1(VlmScatterKDE::kind), [](const Record &r, QWidget *p) {
            return new figureeditwidget::SCEditer2(r, p);
        });
        // "scatterkde" is a row of the editor table only: no element is of that kind.
        figureeditwidget::addEditorClass(QStringLiteral("SCEditer"), [](const Record &r, QWidget *p) {
            return new figureeditwidget::SCEditer(r, p);
        });
        artistobj().registerKind(QString::fromLatin1(VlmEllipse::kind), [] { return std::make_shared<VlmEllipse>(); });
        figureeditwidget::addArtistEditor(QString::fromLatin1(VlmEllipse::kind), [](const Record &r, QWidget *p) {
            return new figureeditwidget::EllipseEditor(r, p);
        });
        return true;
    }();
    (void)done;
}

} // namespace velmora::vlmfig
