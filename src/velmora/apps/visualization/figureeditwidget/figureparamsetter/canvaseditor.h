#pragma once
// The canvas editor (velmora.apps.visualization.figureeditwidget.figureparamsetter.
// canvaseditor): shows and edits a figure's canvas record (figsize in cm, facecolor,
// autolayout, the six margins, the grid's height and width ratios, the alignment of
// the axis labels and the texts, fonts and colours of the super title and labels), and
// the cell delegate of its ratio tables. It reads the record it is given and never changes it;
// readsetting returns a new record.
#include "core/record.h"

#include <QItemDelegate>
#include <QWidget>

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableWidget;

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

class CanvasParamEditer : public QWidget {
    Q_OBJECT
public:
    CanvasParamEditer(const Record &figureparam, bool isgrid, QWidget *parent = nullptr);

    // Fills the widgets from the record; KeyError naming a missing key of the nine
    // always there (figsize ... wspace).
    void writesetting();
    Record readsetting() const;

    const Record &settingparm() const { return settingparm_; }
    bool isgrid() const { return isgrid_; }

    QDoubleSpinBox *figwidth = nullptr, *figheight = nullptr;
    ColorLayout *figfc = nullptr;
    QCheckBox *checkBox_2 = nullptr;   // autolayout
    QDoubleSpinBox *sub_top = nullptr, *sub_bottom = nullptr, *sub_left = nullptr, *sub_right = nullptr,
                   *sub_hspace = nullptr, *sub_wspace = nullptr;
    QLabel *label_19 = nullptr;
    QTableWidget *htb = nullptr, *wtb = nullptr;
    QCheckBox *checkBox_x = nullptr, *checkBox_y = nullptr;
    QWidget *widget = nullptr;   // the super texts (grid figures)
    QLineEdit *suptitleedit = nullptr, *supxedit = nullptr, *supyedit = nullptr;
    // The colour and font of each super text the figure has.
    ColorLayout *suptitlecolor = nullptr, *supxcolor = nullptr, *supycolor = nullptr;
    Fontlayout *suptitlefont = nullptr, *supxfont = nullptr, *supyfont = nullptr;

signals:
    void parmSignal(const velmora::Record &parm);

private:
    struct SuperRow {
        const char *key;
        QLineEdit *edit;
        Fontlayout *font;
        ColorLayout *color;
    };
    std::array<SuperRow, 3> superRows() const;
    void writeRatios(QTableWidget *table, QLabel *caption, const Value &ratios);
    Record settingparm_;
    bool isgrid_;
};

} // namespace velmora::figureeditwidget
