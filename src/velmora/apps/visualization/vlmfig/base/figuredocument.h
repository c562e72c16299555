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
// - editedSignal(): the figure the window writes into the project changed (an element,
//   axes or canvas edited, an overlay added, moved or deleted, the view zoomed); the
//   main window marks the project changed on it.
// - loadfig rebuilds a stored figure into a freshly made window of its figure type.
// - The item path, the activation and the close of the window in the document area
//   (its sub-window, when it has one); closing asks "Delete the current figure!"
//   unless the window closes without asking (askClose, finishClose).
//
// GUI thread only.
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"

#include "core/record.h"

#include <QStringList>
#include <QWidget>

class QCloseEvent;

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
    // After loadfig: the elements that were kept although their stored settings could
    // not be drawn, each with the reason.
    virtual QStringList loadrefusals() const { return {}; }

    // ---- DocumentWindow
    ItemPath itemPath() const override { return path_; }
    void setItemPath(const ItemPath &path) override;
    void activateWindow() override;
    void closeWindow(bool withoutConfirm = false) override;

signals:
    // Once, when the window closes: info and the window title.
    void closeSignal(const velmora::Record &info, const QString &title);
    // The figure as the window writes it changed.
    void editedSignal();

protected:
    // Whether a close goes ahead: a window closed already closes again without a word;
    // otherwise the user is asked unless closewithoutconfirm. A refused close ignores e.
    bool askClose(QCloseEvent *e);
    // The close goes ahead: closeSignal once, e accepted.
    void finishClose(QCloseEvent *e);

private:
    ItemPath path_;
    bool closed_ = false;
};

} // namespace velmora::vlmfig
