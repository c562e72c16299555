#pragma once
// The canvas editor (velmora.apps.visualization.figureeditwidget.figureparamsetter.
// canvaseditor): shows and edits a figure's canvas record (figsize in cm, facecolor,
// autolayout, the six margins, the grid's height and width ratios, the alignment of
// the axis labels and, for grid figures, the super title and the super x and y labels
// with their text, position, alignment, font and colour), and the cell delegate of its
// ratio tables. The widgets are those of the form figureparam.ui; the editor adds the
// face-colour row and one font row and one colour row per super text in the places the
// form leaves free. It reads the record it is given and never changes it; readsetting
// returns a new record. A super text the figure lacks is added by typing its text.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h"

#include "core/record.h"

#include "ui_figureparam.h"

#include <QItemDelegate>
#include <QWidget>

#include <array>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

// Ratio cells are edited in a spin box.
class DoubleDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit DoubleDelegate(QObject *parent = nullptr) : QItemDelegate(parent) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class CanvasParamEditer : public QWidget, public Ui_FigureParamForm {
    Q_OBJECT
public:
    CanvasParamEditer(const Record &figureparam, bool isgrid, QWidget *parent = nullptr);

    // Fills the widgets from the record; KeyError naming a missing key of the nine
    // always there (figsize ... wspace) or of a super text's six.
    void writesetting();
    // A new record; ValueError for a ratio cell that holds no number.
    Record readsetting() const;
    // Emit parmSignal with readsetting(); accept also closes, reject only closes.
    void apply();
    void accept();
    void reject();

    const Record &settingparm() const { return settingparm_; }
    bool isgrid() const { return isgrid_; }

    ColorLayout *figfc = nullptr;
    // The colour and font of each super text, under its column.
    ColorLayout *suptitlecolor = nullptr, *supxcolor = nullptr, *supycolor = nullptr;
    Fontlayout *suptitlefont = nullptr, *supxfont = nullptr, *supyfont = nullptr;

    // The alignment values, in the order of the form's alignment lists.
    static const QStringList &horizontalAlignments();
    static const QStringList &verticalAlignments();

signals:
    void parmSignal(const velmora::Record &parm);

protected:
    // An open editor follows a switch of the interface language; what its fields hold
    // stays.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColourFields();
    struct SuperColumn {
        const char *key;
        QLineEdit *edit;
        QDoubleSpinBox *x, *y;
        QComboBox *ha, *va;
        Fontlayout *font;
        ColorLayout *color;
    };
    std::array<SuperColumn, 3> superColumns() const;
    void writeRatios(QTableWidget *table, QLabel *caption, const Value &ratios);
    Record settingparm_;
    bool isgrid_;
    HeldNumbers numbers_;   // the size and margins as the figure holds them
};

} // namespace velmora::figureeditwidget
