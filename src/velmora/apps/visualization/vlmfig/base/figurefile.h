#pragma once
// The single-figure file (".vlmfig") of any figure window: the root attribute "version"
// and one group named after the window title, which the window writes itself
// (getsavefigIO). The file is written beside the target and takes its place only when
// complete, so a failed export leaves an earlier file as it was. GUI thread only.
#include <QByteArray>
#include <QString>

namespace velmora::vlmfig {

class FigureDocument;

// The path written; an empty name asks for one ("Export VLM Figure", the title followed
// by ".vlmfig" proposed), and a cancelled dialog writes nothing and gives the empty text.
// IOError when the file cannot be put in place; errors of the window's writing pass on.
QString exportFigureFile(FigureDocument &window, const QString &fname, const QString &version);
// The same file's bytes, written in a temporary folder.
QByteArray figureFileBytes(FigureDocument &window, const QString &version);

} // namespace velmora::vlmfig
