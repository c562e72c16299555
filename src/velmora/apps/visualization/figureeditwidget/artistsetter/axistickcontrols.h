#pragma once
// The controls of one axis in the marginal-axes and two-axis editors, with what they
// share: the label, limits, tick marks, the major and minor tick locators with their
// count and base fields, the formatter with its format, unit and maximum fields, and
// the tick labels. write() shows an axis' keys of a record (the key letter stands for
// '@' in the key patterns), read() gives the 31 keys back; the update* handlers keep
// the fields enabled as the chosen locator or formatter needs them. Also the small
// helpers both editors read and write records with. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h"

#include "core/record.h"

#include <QStringList>

#include <array>
#include <optional>
#include <utility>

#include <exception>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

struct AxisTickControls {
    QChar letter;   // of the record keys
    // Whether write() enables the locator and formatter lists before it looks at the
    // names, and whether it does so for the minor list after a log locator too.
    bool enablesLists = false;
    bool enablesMinorAfterLog = false;
    // Whether a log locator's count and base that cannot be shown are passed over.
    bool passesOverLogValues = false;
    // Names that fix the ticks: write() disables their list and its fields.
    QStringList fixedLocators{QStringLiteral("StrCategoryLocator")};
    QStringList fixedFormatters{QStringLiteral("StrCategoryFormatter")};
    QStringList formatter, logformatter;

    QLineEdit *labeledit = nullptr;
    QComboBox *labelloc = nullptr;
    QStringList labellocValues;
    QDoubleSpinBox *lpad = nullptr;
    Fontlayout *lfont = nullptr;
    ColorLayout *lcolor = nullptr;
    QDoubleSpinBox *limmin = nullptr, *limmax = nullptr;
    QComboBox *tickpos = nullptr, *tickstyle = nullptr;
    QStringList tickposValues;
    QDoubleSpinBox *ticklength = nullptr, *tickwidth = nullptr, *tickspad = nullptr;
    ColorLayout *tcolor = nullptr;
    QComboBox *majorlocator = nullptr;
    QSpinBox *locatorNum = nullptr, *locatorBase = nullptr;
    QComboBox *minorlocator = nullptr;   // none on a marginal axes
    QSpinBox *mlNum = nullptr, *mlBase = nullptr;
    QComboBox *tformatter = nullptr;
    QLineEdit *tlfmt = nullptr, *tlunit = nullptr;
    QSpinBox *tlvmax = nullptr;
    Fontlayout *tlfont = nullptr;
    ColorLayout *tlcolor = nullptr;
    QSpinBox *tldeg = nullptr;

    // The limits as write() filled the boxes, (what the box shows, the exact limit), each
    // while the limit lies in its box's range: the boxes show four decimals, and a limit
    // left as shown is read back exact (limits of currents in amperes came back 0.0).
    std::array<std::optional<std::pair<double, double>>, 2> limExact;

    QString key(const char *pattern) const;
    // Every key read without default: KeyError for a missing one, the controls set
    // before keep their values.
    void write(const Record &r);
    Record read() const;
    // Swaps the two limits, each exact limit going with its value.
    void reverseLimits();
    // The major list refills the formatters (and the minor list, where there is one).
    void updatemajor();
    void updateminor();
    void updatefmt();
};

// The spine rows of a frame tab, the sides left, bottom, right, top: "<side>Vis",
// "<side>loc" (a position type and an amount) each, and one width and colour shown from
// "leftwidth" and "leftcolor" and read into all four sides' keys.
struct SpineRows {
    std::array<QCheckBox *, 4> vis;
    std::array<QComboBox *, 4> postype;
    std::array<QDoubleSpinBox *, 4> possite;
    QDoubleSpinBox *width;
    ColorLayout *color;

    void write(const Record &r) const;
    void read(Record &out) const;
};

// The grid rows of a frame tab: "gridshow", "gridlw", "gridls" (a line-style code) and
// "gridlc".
struct GridRows {
    QCheckBox *show;
    QDoubleSpinBox *lw;
    QComboBox *ls;
    ColorLayout *color;

    void write(const Record &r) const;
    void read(Record &out) const;
};

// The legend and grid rows of a frame tab: "lengedShow", "lengedloc" (an index of the
// twelve places; any other value is a place of its own, shown as the last entry and
// read back as it was held), "lgframeon", the "_lg" font, "lgcolor", "lgncol", then the
// grid rows.
struct LegendGridRows {
    QCheckBox *show;
    QComboBox *loc;
    QCheckBox *frameon;
    Fontlayout *font;
    ColorLayout *color;
    QSpinBox *ncol;
    GridRows grid;

    void write(const Record &r) const;
    // held: the record shown, for a place of its own (KeyError without one).
    void read(Record &out, const Record *held) const;
};

// (line-style codes, their labels), matched by position.
std::pair<QStringList, QStringList> gridLineStyles();
// The position of a line-style code; ValueError for another value.
int gridStyleIndex(const Value &code);
void setInt(QSpinBox *box, const Value &v, const QString &key);
// TypeError for no sequence, IndexError for fewer than two items.
const List &pairOf(const Value &v, const QString &key);
const Record &recordOf(const Value &v, const QString &key);
// The four font keys with a suffix ("fontname_<suffix>", ...).
void initFont(Fontlayout *f, const Record &r, const QString &suffix);
void putFont(Record &out, const QString &suffix, const Fontlayout *f);
// Says settings that cannot be read in a warning box over the editor (its title
// translated in the editor's context).
void warnUnreadable(QWidget *editor, const char *context, const std::exception &e);


} // namespace velmora::figureeditwidget
