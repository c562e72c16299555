#pragma once
// The marginal-axes editor (velmora.apps.visualization.figureeditwidget.artistsetter.
// axesmarginalconfig) on the form axmargineditor.ui: the settings of a figure made of
// one main axes and two marginal histogram axes. Its settings are a list of three
// records: the main axes (Frame, Xaxis and Yaxis tabs: face colour, spines, legend,
// grid, both axes with their major and minor locators and formatter), the marginal X
// axes (the marginX tab: its frame, grid and y axis) and the marginal Y axes (the
// marginY tab: its frame, grid and x axis).
//
// writesetting shows the held settings; every key is read without default, so a
// missing key ends the fill there (KeyError) and the controls filled before keep their
// values. readsetting returns a new list of three new records (84, 50 and 50 keys);
// applytoall emits it with applyall. The locator and formatter lists keep their
// parameter fields enabled as the chosen locator or formatter needs them. Lists whose
// items are settings show them translated and are read by position, so the records
// hold the figure's own words. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axistickcontrols.h"

#include "core/record.h"

#include "ui_axmargineditor.h"

#include <QWidget>

#include <array>
#include <memory>
#include <utility>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class AxesmarginalEdit : public QWidget, public Ui_AxesMarginalEditerForm {
    Q_OBJECT
public:
    // axesconfig: the list of three records, or null (then writesetting refuses).
    explicit AxesmarginalEdit(const Value &axesconfig);
    // The same on settings held with the caller: what the caller changes in them the
    // next writesetting shows (the editor only reads them).
    explicit AxesmarginalEdit(std::shared_ptr<Value> axesconfig);

    // TypeError for held settings that are no list of three records.
    void writesetting();
    void writeaxsetting(const Record &axesconfig);
    void writeaxhistXsetting(const Record &axesconfig);
    void writeaxhistYsetting(const Record &axesconfig);
    List readsetting() const;
    Record readaxsetting() const;
    Record readaxXsetting() const;
    Record readaxYsetting() const;
    // Emits applyall(readsetting()). Settings that cannot be read raise to the caller
    // and nothing is emitted: the form has no button for it, whoever embeds the editor
    // calls it and hears why.
    void applytoall();

    static std::pair<QStringList, QStringList> linestyle();

    void updatextmajor();
    void updatextminor();
    void updatexfmt();
    void updateytmajor();
    void updateytminor();
    void updateyfmt();
    void updateaxhistXtmajor();
    void updateaxhistXfmt();
    void updateaxhistYmajor();
    void updateaxhistYfmt();

    std::shared_ptr<Value> axesconfig;   // never null
    QStringList locator, formatter, logformatter;

    Fontlayout *titlefont = nullptr, *lgfont = nullptr, *xlfont = nullptr, *xtlfont = nullptr, *ylfont = nullptr,
               *ytlfont = nullptr, *mxylfont = nullptr, *mxytlfont = nullptr, *myxlfont = nullptr, *myxtlfont = nullptr;
    ColorLayout *titlecolor = nullptr, *axfc = nullptr, *splinecolor = nullptr, *lgcolor = nullptr, *gridcolor = nullptr,
                *xlcolor = nullptr, *xtcolor = nullptr, *xtlcolor = nullptr, *ylcolor = nullptr, *ytcolor = nullptr,
                *ytlcolor = nullptr, *mxfccolor = nullptr, *mxsplinecolor = nullptr, *mxgridcolor = nullptr,
                *mxylcolor = nullptr, *mxytcolor = nullptr, *mxytlcolor = nullptr, *myfccolor = nullptr,
                *mysplinecolor = nullptr, *mygridcolor = nullptr, *myxlcolor = nullptr, *myxtcolor = nullptr,
                *myxtlcolor = nullptr;

signals:
    void applyall(const velmora::List &parm);

private:
    // The frame of a marginal axes.
    struct Margin {
        ColorLayout *fccolor, *splinecolor, *gridcolor;
        std::array<QCheckBox *, 4> vis;          // left, bottom, right, top
        std::array<QComboBox *, 4> postype;
        std::array<QDoubleSpinBox *, 4> possite;
        QDoubleSpinBox *spWidth, *gridlw;
        QCheckBox *gridshow;
        QComboBox *gridls;
        AxisTickControls axis;
    };
    void buildAxis(AxisTickControls &a, const QString &prefix, QChar letter, QFormLayout *form, QGridLayout *tickGrid,
                   int fontRow, int colorRow, int tlFontRow, int tlColorRow);
    void writemargin(Margin &m, const Record &r);
    Record readmargin(const Margin &m) const;
    LegendGridRows legendGrid() const;

    AxisTickControls x_, y_;
    Margin mx_, my_;
};

} // namespace velmora::figureeditwidget
