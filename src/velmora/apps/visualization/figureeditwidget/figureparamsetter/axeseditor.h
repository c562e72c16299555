#pragma once
// The axes editor (velmora.apps.visualization.figureeditwidget.figureparamsetter.
// axeseditor): shows and edits one axes record of the figure setup model. The face tab
// edits the title, the spines shown and the grid; one tab per axis (x, y and, for 3-D
// axes, z) edits the label, its place and pad, the limits, the tick side, the tick
// direction, length and width and the tick-label rotation. The editor works on its own
// deep copy of the record (axesconfig); a tab whose part the record does not hold is
// disabled and never filled or read. readsetting returns a new record built from the
// stored parts with the controls' values put over them, so the settings the editor has
// no control for travel unchanged. It never touches a figure.
#include "core/record.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace velmora::figureeditwidget {

class AxesEdit : public QWidget {
    Q_OBJECT
public:
    explicit AxesEdit(const Record &axesconfig, const QString &obname = QString(), QWidget *parent = nullptr);

    // Fills the enabled tabs from axesconfig, in the order face, x, y, z. KeyError
    // naming the first key that is missing; the tabs before it stay filled.
    void writesetting();
    // A new record of the enabled tabs' parts; ValueError for a limit that is not a number.
    Record readsetting() const;

    // One axis tab's controls (object names "xlabeledit", "xlimmin", ... per letter).
    struct AxisPage {
        QChar letter;
        QWidget *page = nullptr;
        QLineEdit *labeledit = nullptr;
        QComboBox *labelloc = nullptr;
        QDoubleSpinBox *lpad = nullptr;
        QLineEdit *limmin = nullptr, *limmax = nullptr;
        QPushButton *reverse = nullptr;
        QComboBox *tickpos = nullptr, *tickstyle = nullptr;
        QDoubleSpinBox *ticklength = nullptr, *tickwidth = nullptr;
        QSpinBox *tldeg = nullptr;
    };

    Record axesconfig;
    bool hasface = false, hasxaxis = false, hasyaxis = false, haszaxis = false;
    QTabWidget *tabWidget = nullptr;
    QLineEdit *axtitleEdit = nullptr;
    QCheckBox *checkBox_spleft = nullptr, *checkBox_spBottom = nullptr, *checkBox_spRight = nullptr,
              *checkBox_spTop = nullptr;
    QCheckBox *gridshow = nullptr;
    AxisPage xpage, ypage, zpage;

private:
    QWidget *buildFace();
    void buildAxis(AxisPage &p, QChar letter);
    void writefaceparm(const Record &f);
    Record readfaceparm() const;
    void writeaxisparm(const AxisPage &p, const Record &r);
    Record readaxisparm(const AxisPage &p) const;
};

} // namespace velmora::figureeditwidget
