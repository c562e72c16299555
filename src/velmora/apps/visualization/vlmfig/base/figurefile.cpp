/*
 * Writes one figure window to a file, and gets the same content as bytes by running that export
 * into a temporary folder and reading the result back. Failures travel as exceptions, while an
 * empty path means the dialog was cancelled.
 */
#include "velmora/apps/visualization/vlmfig/base/figurefile.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "h5/h5.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace velmora::vlmfig {

QString exportFigureFile(FigureDocument &window, const QString &fname, const QString &version)
{
    QString path = fname;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(&window, QCoreApplication::translate("Fig2DCore", "Export VLM Figure"),
                                            window.windowTitle() + QStringLiteral(".vlmfig"),
                                            QStringLiteral("Velmora Figure File (*.vlmfig)"));
    if (path.isEmpty()) return {};
    // Written aside and renamed over the old file in one step, so that a failed or
    // killed export leaves the old file whole.
    AtomicFile out(path);
    {
        h5::File store = h5::File::create(out.path(), path);
        store.attrs().writeText(QStringLiteral("version"), version);
        window.getsavefigIO(store, store.root().createGroup(encodeNodeName(window.windowTitle())));
        store.close();
    }
    // Reached only once the store is closed and nothing has thrown; an exception from getsavefigIO
    // leaves before this, so the target is not replaced.
    out.commit();
    return path;
}

QByteArray figureFileBytes(FigureDocument &window, const QString &version)
{
    QTemporaryDir dir;
    if (!dir.isValid()) throw IOError(QStringLiteral("no temporary folder for the figure"));
    // The name is never empty here, so no dialog opens.
    const QString path = exportFigureFile(window, dir.filePath(QStringLiteral("figure.vlmfig")), version);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw IOError(QStringLiteral("cannot read %1").arg(path));
    // The bytes are read before f and then dir are destroyed, and dir takes its folder with it.
    return f.readAll();
}

} // namespace velmora::vlmfig
