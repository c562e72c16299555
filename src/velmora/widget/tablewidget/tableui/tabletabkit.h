#pragma once
// The table window's collapsible tool strip (velmora.widget.tablewidget.tableui.
// tabletabkit): ToolTabwidget, a tab widget whose pages are tool bars. Its right corner
// holds the sheet-size label, a tool bar for the log actions and the fold button; its
// left corner a tool bar for undo and redo. The strip is 25 to 95 pixels high; the fold
// button folds it to its bare tab bar (25 pixels) and unfolds it again, animated over
// 150 ms. The sheet-size label follows a switch of the interface language.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <optional>
#include <utility>

namespace velmora {

class ToolTabwidget : public QTabWidget {
    Q_OBJECT
public:
    explicit ToolTabwidget(QWidget *parent = nullptr);

    // The right corner (30 pixels high) and its row: the label, the log bar, the button.
    QWidget *cornertoolbar;
    QHBoxLayout *cornlayout;
    QLabel *sheetinfolabel;
    QToolBar *tabtoolbar;
    QToolBar *redotolbar;
    QPushButton *foldbutton;

    // Wraps widget in a page named name (its layout "verticalLayout" + name), appended
    // as a tab titled name.
    void addtoolbar(QWidget *widget, const QString &name);
    // "Rows: {}, Columns:{}".
    void updatelabel(qint64 rows, qint64 columns);
    // Folds the strip to its tab bar, or unfolds it when it stands at the tab bar's
    // height; the button shows what the next press does.
    void start_animation();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void tabInserted(int index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shares out the width beside the tab bar, which keeps its size hint: the sheet-size
    // label gives up room first, then the texts of the undo and redo buttons, then the
    // log bar (whose buttons go to its overflow menu).
    void fitCorners();
    void queueFit();
    bool fitQueued_ = false;
    bool fitting_ = false;
    // The sheet size shown, once updatelabel has run.
    std::optional<std::pair<qint64, qint64>> shownSize_;
    QPropertyAnimation *animation_;
    // The unfolded height, taken at the first press.
    std::optional<int> toggleDEFAULT_;
};

// A tab bar 30 pixels high. No window installs it: the strip keeps Qt's own tab bar.
class ToolTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ToolTabBar(QWidget *parent = nullptr);
};

} // namespace velmora
