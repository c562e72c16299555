#pragma once
// The frame of the curve-fit window (module curvefitpanel): CurveFitPanel, the dialog
// that carries the form Ui_CurveFitLayout, the three model-kind buttons that pick the
// model page and the model kind (modeltype), the list of fit methods, the embedded
// plot with its navigation bar and context menu (the figure as SVG text or as a
// 600-dpi bitmap on the clipboard, and the subclass's "Copy fit result parm"), and
// the formula label MathTextLabel on the built-in model page. A figure copy of the
// menu that fails is logged and shown in a warning box; the clipboard keeps what it
// held.
//
// The frame fits nothing and reads no data: its subclass NonlinearFitting
// (curvefitentry.h) builds the models, runs the fits and draws into the plot. The
// window is non-modal and deletes itself when closed. GUI thread only.
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "ui_curvefitlayout.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QMenu;
class QAction;
class QAbstractButton;

namespace velmora {

// The method names of the method selector, lmfit's names, in their order; the
// window starts on "least_squares" (index 1).
const QStringList &listmethods();

// A formula typeset by the figure engine's math text, sized to exactly the formula.
class MathTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit MathTextLabel(QWidget *parent = nullptr);
    ~MathTextLabel() override;
    // Shows the formula (math-text syntax without "$") and fixes the widget's size to
    // the drawn text. ValueError for a formula the math-text parser rejects: the
    // previous formula is gone then and the size stays.
    void settext(const QString &mathText);

private:
    std::unique_ptr<plot::Figure> figure_;
    plot::FigureCanvas *canvas_ = nullptr;
};

class CurveFitPanel : public QDialog, public Ui_CurveFitLayout {
    Q_OBJECT
public:
    explicit CurveFitPanel(QWidget *parent = nullptr);
    ~CurveFitPanel() override;

    QButtonGroup *buttonGroup = nullptr;
    // "buildinmodel", "multimodel" or "customedmodel"; changed only by the buttons.
    QString modeltype = QStringLiteral("buildinmodel");
    std::unique_ptr<plot::Figure> figure;
    plot::FigureCanvas *canvas = nullptr;
    plot::NavigationToolbar *toolbar = nullptr;
    plot::Axes *ax = nullptr;
    MathTextLabel *mathText = nullptr;
    // The newest context menu and its actions.
    QMenu *figmenu = nullptr;
    QAction *menucopytToAI = nullptr;
    QAction *menucopytTofig = nullptr;
    QAction *menucopyParm = nullptr;

    // A model-kind button was clicked: its page, and the model kind of its id; the
    // expression page also unchecks "Auto Parms" so its start values can be set.
    void changefitmodel(QAbstractButton *button);

protected:
    // A switch of the interface language: the form's texts (the window's title, its
    // status and its Fit button keep theirs), then retranslate().
    void changeEvent(QEvent *event) override;
    // The texts the window sets beside its form's.
    virtual void retranslate() {}

public:
    // Builds the canvas menu and runs it at the mouse; execMenu false only builds it.
    void figcustomMenu(bool execMenu = true);
    // The figure as SVG text on the clipboard.
    void copytoAi();
    // The figure as a 600-dpi TIFF image on the clipboard.
    void copyasbitmap();
    // The fit parameter table on the clipboard: the subclass's.
    virtual void copyresult() {}

    // The Gaussian formula the label starts with.
    static const QString initialFormula;
};

} // namespace velmora
