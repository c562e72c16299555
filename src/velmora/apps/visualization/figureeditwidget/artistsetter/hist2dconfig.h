#pragma once
// The editors of the colour-mapped histogram records, both on the form
// ui/artistui/hist2deditor.ui ("hist2dedit"):
// - Hist2dEditor ("Hist2d"): legend, colour map and lookup-table size, normalisation,
//   colour limits, alpha, bins [x, y], range [[x min, x max], [y min, y max]],
//   density, and the colour bar;
// - FrameHstgEditer ("FrameHstg", "histmesh", framehstgconfig.h): the same with one bin
//   count and one range [min, max]; the y controls and "Applied to all" are hidden.
// HistColorbarEditor holds what both share: the colour-bar block (tick locator and
// formatter with their parameters, tick and tick-label look, placement, the bar
// label), the normalisation chooser behind "..." and the controls that follow the
// locator and formatter kinds. The editor keeps the record it was built on and the
// normalisation record shown (normparm); readsetting gives a new record of the 34
// keys ("clim" a pair (lower, upper), "norm" the normparm record itself, not a copy),
// writesetting raises KeyError at the first key missing. The range and colour
// limit boxes show a few decimals: a box left as shown gives back the exact value it
// was filled with (the data's exact range), one edited gives what it shows. GUI
// thread only.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_hist2deditor.h"

#include <map>
#include <utility>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class HistColorbarEditor : public ArtistEditor, public Ui_hist2dedit {
    Q_OBJECT
public:
    // The colour-map names offered, sorted without regard to case.
    static QStringList cmapnames();
    static QString cmapsortkey(const QString &name) { return name.toUpper(); }

    // Runs the normalisation chooser on normparm; an accepted record replaces it.
    // KeyError (nothing changed) while normparm holds no "normtype".
    void getnormparm();
    // The formatter list and the parameter boxes follow the locator kind chosen.
    void updatebarlocator();
    // The format, unit and upper-bound boxes follow the formatter kind chosen.
    void updatebarformatter();

    // After writesetting the very record under "norm" of the held settings (the
    // element keeps it as a shared record, so editor, settings and element hold one
    // record), until the chooser or an assignment replaces it with a new one.
    HeldRecord normparm;
    QStringList locator, formatter, logformatter;
    ColorLayout *bartickcolor = nullptr, *ytcolor = nullptr, *ylcolor = nullptr;
    Fontlayout *ytfont = nullptr, *ylfont = nullptr;

protected:
    HistColorbarEditor(const Record &config, QWidget *parent);
    // Entry i of a list value: TypeError for another value, IndexError past its end.
    static const Value &item(const Value &list, size_t i);
    void _initcontrol();
    // legend, cmap, norm, clim, alpha.
    void writehead();
    // density, then the colour-bar block.
    void writetail();
    // legend, cmap, clim, alpha.
    Record readhead() const;
    // density, the colour-bar block and norm, put after what `out` holds.
    Record readtail(Record out) const;
    // Fills a box with v and remembers v for as long as the box shows it.
    void showExact(QDoubleSpinBox *box, double v);
    // The value a box stands for: the exact one it was filled with while it still
    // shows that, else what it shows.
    double exactValue(const QDoubleSpinBox *box) const;

protected:
    void retranslate() override;

private:
    std::map<const QDoubleSpinBox *, std::pair<double, double>> exact_;   // box: (shown, exact)
    void writelocator();
    void writeformatter();
    Record locatorvalue() const;
    Record formattervalue() const;
};

class Hist2dEditor : public HistColorbarEditor {
    Q_OBJECT
public:
    explicit Hist2dEditor(const Record &hist2dconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;
};

} // namespace velmora::figureeditwidget
