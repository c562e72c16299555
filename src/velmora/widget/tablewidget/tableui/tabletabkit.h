#pragma once
// The table window's collapsible tool strip (velmora.widget.tablewidget.tableui.
// tabletabkit): ToolTabwidget, a tab widget whose pages are tool bars. Its right corner
// holds the sheet-size label, a tool bar for the log actions and the fold button; its
// left corner a tool bar for undo and redo. The fold button folds the strip to its bare
// tab bar (25 pixels) and unfolds it again, animated over 150 ms. The sheet-size label
// follows a switch of the interface language.
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include <optional>
#include <utility>

namespace velmora {

class ToolTabwidget : public QTabWidget {
    Q_OBJECT
public:
    explicit ToolTabwidget(QWidget *parent = nullptr);

    QLabel *sheetinfolabel;
    QToolBar *tabtoolbar;
    QToolBar *redotolbar;
    QPushButton *foldbutton;

    // Wraps widget in a page of its own, appended as a tab titled name.
    void addtoolbar(QWidget *widget, const QString &name);
    // "Rows: {}, Columns: {}".
    void updatelabel(qint64 rows, qint64 columns);
    // Folds or unfolds the strip.
    void start_animation();
    bool folded() const { return folded_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // The sheet size shown, once updatelabel has run.
    std::optional<std::pair<qint64, qint64>> shownSize_;
    QPropertyAnimation *animation_;
    int unfoldedHeight_ = -1;
    bool folded_ = false;
};

} // namespace velmora
