#pragma once
// The figure export dialog (velmora.apps.visualization.figureeditwidget.mpltool.
// figureexport): folder, base name (or each figure after its own name), format,
// resolution and transparency. getValue returns, when confirmed,
//   {"fname" ("" while each figure is named after itself), "path", "dpi",
//    "transparent", "format" (".png" ... ".vlmfig"), "metadata"}.
// It checks nothing; the caller checks the folder. GUI thread only.
#include "core/record.h"

#include "ui_figureexport.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

class FigureExport : public QDialog, public Ui_FigureExportForm {
    Q_OBJECT
public:
    explicit FigureExport(const QString &path, QWidget *parent = nullptr);

    QString getfigformat() const;
    Record getsaveparm() const;
    std::optional<Record> getValue();

    QStringList format;   // one per item of figformat; ".vlmfig" last

private:
    void getpath();
};

} // namespace velmora::figureeditwidget
