#pragma once
// What the main window, the plot entrance and the project ask of every figure window,
// whichever way it draws its figure: the 2-D figure window (Fig2DCore) builds it
// element by element, the statistical figure window (snsfig::Fig2DCoreSNS) has the
// statistics layer draw it whole.
//
// - `tag` {"widgettype": "figure", "figtype", "fitenabled", "figlabel"}: the builder's
//   record; the window is titled "<figlabel><number>" by the plot entrance.
// - `info`: the item record {"rootitem", "childitem", "itemname"}, or empty.
// - `closewithoutconfirm`: a close goes ahead without asking the user.
// - closeSignal(info, title): once, when the window closes.
// - loadfig rebuilds a stored figure into a freshly made window of its figure type.
//
// GUI thread only.
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"

#include "core/record.h"

#include <QStringList>
#include <QWidget>

namespace velmora::h5 {
class File;
class Group;
} // namespace velmora::h5

namespace velmora::vlmfig {

class FigureDocument : public QWidget, public DocumentWindow, public VlmFigureIO {
    Q_OBJECT
public:
    explicit FigureDocument(QWidget *parent = nullptr);
    ~FigureDocument() override;

    Record tag;    // {"widgettype": "figure", "figtype": ...}
    Record info;   // the item record {"rootitem", "childitem", "itemname"}, or empty
    bool closewithoutconfirm = false;

    QString widgettype() const override { return QStringLiteral("figure"); }
    // tag["figtype"], empty before a builder set it.
    QString figtype() const override;

    // Rebuilds the figure of figgroup into this window, which has drawn nothing yet.
    // Raises on a group that cannot be read; the parts left out (with their messages)
    // come back.
    virtual QStringList loadfig(const h5::File &hf, const h5::Group &figgroup) = 0;

signals:
    // Once, when the window closes: info and the window title.
    void closeSignal(const velmora::Record &info, const QString &title);
};

} // namespace velmora::vlmfig
