#pragma once
// The colour-mesh editor (PCMEditor) of the colour-mapped elements ("quadmesh",
// "colormesh", "heatmesh", "surface3d"), on the form ui/artistui/pcmeditor.ui, and the
// colour block it shares with the contour-set and density-scatter editors
// (ColourMapControls).
//
// The colour block edits the 31 keys of a colour-mapped record: legend, cmap {name,
// lut}, clim, alpha, norm {normtype, value} and the colour bar (ylocator, ylctvalue,
// color_yt, length_yt, width_yt, pad_yt, yfmt, yfmtvalue, the tick-label font and
// colour, barvis, location, pad, fraction, aspect, ylabel, blloc, the label font and
// colour, pad_yl). The locator and formatter boxes hold the engine's class names; a
// locator change refills the formatters that suit it, and only the fields the chosen
// locator and formatter take are enabled. "StrCategoryLocator" is never offered: a
// record holding it (or "StrCategoryFormatter") disables its box for good.
// GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_pcmeditor.h"

#include <QIcon>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

// The picture of a colour map's entry in a colour-map list: the resources' own, or else
// the map drawn as a strip, its start on the left.
QIcon stripOf(const QString &name, QSize size);
// A colour-map list wide enough to show a name of a few letters beside its strips.
void showNamesBesideStrips(QComboBox *box);

// The colour-bar locator chosen in `locator`: the formatters it goes with in `formatter`
// (the log formatters alone after a log locator), and its number and base fields enabled
// as far as it takes them.
void showLocatorChoice(QComboBox *locator, QComboBox *formatter, QWidget *number, QWidget *base,
                       const QStringList &formatters, const QStringList &logformatters);
// The field the colour-bar formatter `name` takes enabled, the others not; a name outside
// `known` changes nothing.
void showFormatterChoice(const QString &name, const QStringList &known, QWidget *fmt, QWidget *unit, QWidget *vmax);

// The form widgets of the colour block; the three forms give them the same names.
struct ColourMapWidgets {
    QLineEdit *legend, *normlineEdit, *barfmt, *barunit, *baryl;
    QComboBox *comboBox_cmap, *barlocator, *barformatter, *barpos, *barlabelpos;
    QSpinBox *lut, *barlocatorNum, *barlocatorBase, *barvmax;
    QDoubleSpinBox *clim_min, *clim_max, *coloralpha, *barticklength, *bartickwidth, *bartickspad, *barspacing,
        *barfraction, *baraspect, *barlabelpad;
    QCheckBox *barvis;
    QPushButton *norm_pbt;
    QGridLayout *tickGrid, *tickLabelGrid;

    // The widgets of a form by their names; the legend edit and the two grids that
    // take the tick and tick-label buttons are named by each form its own way.
    template <class Form>
    static ColourMapWidgets of(Form &f, QLineEdit *legend, QGridLayout *tickGrid, QGridLayout *tickLabelGrid)
    {
        return {legend,           f.normlineEdit,  f.barfmt,       f.barunit,       f.baryl,        f.comboBox_cmap,
                f.barlocator,     f.barformatter,  f.barpos,       f.barlabelpos,   f.lut,          f.barlocatorNum,
                f.barlocatorBase, f.barvmax,       f.clim_min,     f.clim_max,      f.coloralpha,   f.barticklength,
                f.bartickwidth,   f.bartickspad,   f.barspacing,   f.barfraction,   f.baraspect,    f.barlabelpad,
                f.barvis,         f.norm_pbt,      tickGrid,       tickLabelGrid};
    }
};

class ColourMapControls : public ColourMapWidgets {
public:
    // Puts the tick colour, tick-label font and colour buttons into the grids the form
    // leaves empty, makes the label's font and colour buttons (the editor places them)
    // and connects the normalisation button. With fill it then fills the boxes and
    // connects them (fillBoxes, connectBoxes); an editor that fills them itself passes
    // false and calls the two in its own order.
    ColourMapControls(const ColourMapWidgets &w, QWidget *editor, bool fill = true);
    // The colour maps sorted by their upper-case names with their strips, the locators
    // but "StrCategoryLocator", the formatters and then the log formatters; each box
    // shows its first item.
    void fillBoxes();
    // The locator and formatter boxes' changes to updatebarlocator and
    // updatebarformatter (after the filling, so that it runs no update).
    void connectBoxes();

    static const QStringList &locator();
    static const QStringList &formatter();
    static const QStringList &logformatter();

    // The 31 keys of the record into the controls; KeyError at the first missing key
    // (the controls before it keep their new values). A text no box holds leaves that
    // box as it was. The norm follows the colour map, or, given afterAlpha (the
    // density scatter's marker rows), the opacity and what afterAlpha loads.
    void write(const Record &parm, const std::function<void()> &afterAlpha = {});
    // The 31 keys as the controls show them, norm the normparm record itself (not a copy).
    // A colour limit left as write showed it is the exact one it was filled with (the
    // boxes show four decimals within their range).
    Record read() const;

    // The formatters that suit the locator shown, and its fields.
    void updatebarlocator();
    // The field the formatter shown takes.
    void updatebarformatter();
    // Opens the normalisation chooser on normparm; an accepted record replaces it.
    void getnormparm();

    ColorLayout *bartickcolor, *ytcolor, *ylcolor;
    Fontlayout *ytfont, *ylfont;
    // The contour editor's load runs updatebarlocator once more after the locator's
    // fields, so the stored formatter is chosen from the list of the stored locator even
    // when the locator shown was that one already; the colour-mesh and density-scatter
    // editors refill the formatters only on a change of locator.
    bool refreshAfterLocator = false;
    // After write the very record under "norm" of the record shown (the element keeps
    // it as a shared record, so editor, settings and element hold one record), until
    // the chooser or an assignment replaces it with a new one.
    HeldRecord normparm;

private:
    QWidget *editor_;
    // The limits as write filled the boxes: (what each box shows, the exact limit).
    std::pair<double, double> climShown_{0, 0}, climExact_{0, 0};
};

class PCMEditor : public ArtistEditor, public Ui_pcmedit {
    Q_OBJECT
public:
    explicit PCMEditor(const Record &pcmconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    std::unique_ptr<ColourMapControls> colourmap;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
