#pragma once
// The two-axis editor (velmora.apps.visualization.figureeditwidget.artistsetter.
// axesconfig) on the form twoaxiseditor.ui: the settings of one 2-D axes in one flat
// record, the frame (title, face, aspect, spines, legend, grid) and the x and y axes
// (label, limits, ticks, major and minor locators, formatter, tick labels).
//
// writesetting shows the held record; every key is read without default, so a missing
// key ends the fill there (KeyError) and the controls filled before keep their values.
// Only a log locator's count and base that cannot be shown are passed over. readsetting
// returns a new record of 100 keys (38 of the frame, 31 per axis); "Apply to all axes"
// emits it with applyall. Lists whose items are settings show them translated and are
// read by position, so the record holds the figure's own words. The z-axis tab and the
// common font row are on the form but never read. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axistickcontrols.h"

#include "core/record.h"

#include "ui_twoaxiseditor.h"

#include <QWidget>

#include <array>
#include <utility>

namespace velmora::figureeditwidget::axesconfig {

class AxesEdit : public QWidget, public Ui_TwoAxisEditorForm {
    Q_OBJECT
public:
    // axesconfig: the axes record, or null (then writesetting refuses).
    explicit AxesEdit(const Value &axesconfig);

    // TypeError for held settings that are no record.
    void writesetting();
    Record readsetting() const;
    // Emits applyall(readsetting()); settings that cannot be read are said in a
    // warning box and nothing is emitted. Returns whether it was emitted.
    bool applytoall();
    void reverseXlim();
    void reverseYlim();

    static std::pair<QStringList, QStringList> linestyle();

    void updatextmajor();
    void updatextminor();
    void updatexfmt();
    void updateytmajor();
    void updateytminor();
    void updateyfmt();

    Value axesconfig;
    QStringList locator, formatter, logformatter;

    Fontlayout *titlefont = nullptr, *lgfont = nullptr, *xlfont = nullptr, *xtlfont = nullptr, *ylfont = nullptr,
               *ytlfont = nullptr, *allfont = nullptr;
    ColorLayout *titlecolor = nullptr, *axfc = nullptr, *splinecolor = nullptr, *lgcolor = nullptr, *gridcolor = nullptr,
                *xlcolor = nullptr, *xtcolor = nullptr, *xtlcolor = nullptr, *ylcolor = nullptr, *ytcolor = nullptr,
                *ytlcolor = nullptr;

signals:
    void applyall(const velmora::Record &parm);

private:
    SpineRows spineRows() const;
    LegendGridRows legendGrid() const;
    void buildAxis(AxisTickControls &a, QChar letter, QFormLayout *form, QGridLayout *tickGrid);

    AxisTickControls x_, y_;
};

} // namespace velmora::figureeditwidget::axesconfig
