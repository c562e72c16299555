#pragma once
// The axes editor (velmora.apps.visualization.figureeditwidget.figureparamsetter.
// axeseditor) on the form axiseditor.ui: shows and edits one axes record of the figure
// setup model. The Frame tab edits the title, face colour, aspect, spines, legend and
// grid; one tab per axis (x, y and, for 3-D axes, z) the label, limits, tick side and
// marks, the major and minor tick locators with their parameters, the tick formatter
// with its parameters and the tick labels. Locators and formatters are the figure
// engine's, named by their class names.
//
// The editor works on its own deep copy of the record (axesconfig); a tab whose part
// the record does not hold (missing or null) is disabled and never filled or read.
// writesetting fills the enabled tabs from axesconfig (a host may merge entries into
// it or replace it first); readsetting returns a new record of the enabled parts,
// built from the controls alone: 38 face keys and 31 keys per axis (plus the fixed
// ticks for a fixed locator). Fillers read every key without default: a missing key
// ends the fill there (KeyError), the controls filled before keep their values.
//
// Lists whose items are settings (aspect, spine positions, label places, tick sides
// and directions, legend places, grid styles, the function formatters) show their
// items translated and are read by position, so the record always holds the figure's
// own words. The editor never touches a figure. GUI thread only.
#include "core/record.h"

#include "ui_axiseditor.h"

#include <QWidget>

#include <array>
#include <optional>
#include <utility>

namespace velmora::figureeditwidget {

class ColorLayout;
class Fontlayout;

class AxesEdit : public QWidget, public Ui_AxesEditorForm {
    Q_OBJECT
public:
    explicit AxesEdit(const Record &axesconfig, const QString &obname = QString(), QWidget *parent = nullptr);

    void writesetting();
    // ValueError for a limit, locator base or scale factor that is no number.
    Record readsetting() const;
    // How much wider the editor must be for its pages to show every limit whole (0
    // when they do). The limit fields grow with their text, so that a limit such as
    // -0.15000000000000002 is never shown cut; a host widens itself by this much.
    int missingWidth() const;
    // Emits applyall(object name, readsetting()); a record that cannot be read is said
    // in a warning box and nothing is emitted. Returns whether it was emitted.
    bool applytoall();

    void writefaceparm(const Record &faceparm);
    Record readfaceparm() const;
    void writexaxisparm(const Record &xaxisparm);
    void writeyaxisparm(const Record &yaxisparm);
    void writezaxisparm(const Record &zaxisparm);
    Record readxaxisparm() const;
    Record readyaxisparm() const;
    Record readzaxisparm() const;

    // (line-style codes, their labels), matched by position.
    static std::pair<QStringList, QStringList> linestyle();

    // The tick controls' handlers (also run by the lists' change of entry).
    void updatextmajor();
    void updatextminor();
    void updatexfmt();
    void updatexfuncediter();
    void reverseXlim();
    void updateytmajor();
    void updateytminor();
    void updateyfmt();
    void updateyfuncediter();
    void reverseYlim();
    void updateztmajor();
    void updateztminor();
    void updatezfmt();
    void updatezfuncediter();
    void reverseZlim();

    Record axesconfig;
    bool hasface = false, hasxaxis = false, hasyaxis = false, haszaxis = false;
    QStringList locator, formatter, logformatter;

    // Colour and font rows; those of a part the record lacks are not made (null).
    Fontlayout *titlefont = nullptr, *lgfont = nullptr;
    ColorLayout *titlecolor = nullptr, *axfc = nullptr, *splinecolor = nullptr, *lgcolor = nullptr,
                *gridcolor = nullptr;
    Fontlayout *xlfont = nullptr, *xtlfont = nullptr, *ylfont = nullptr, *ytlfont = nullptr, *zlfont = nullptr,
               *ztlfont = nullptr;
    ColorLayout *xlcolor = nullptr, *xtcolor = nullptr, *xtlcolor = nullptr, *ylcolor = nullptr, *ytcolor = nullptr,
                *ytlcolor = nullptr, *zlcolor = nullptr, *ztcolor = nullptr, *ztlcolor = nullptr;
    // The common font row: placed, never read.
    Fontlayout *allfont = nullptr;

    // The values behind the lists read by position.
    static const QStringList &aspectValues();
    static const QStringList &spinePositionValues();
    static const QStringList &tickDirectionValues();

signals:
    void applyall(const QString &obname, const velmora::Record &parm);
    void readsignal(const QString &obname, const velmora::Record &parm);

protected:
    // An open editor follows a switch of the interface language: the form's texts and
    // the lists' items anew, what the fields hold kept.
    void changeEvent(QEvent *event) override;

private:
    // One axis tab's controls; the x, y and z tabs differ only where flags say so.
    struct AxisTab {
        QChar letter;
        bool isX = false;
        QString pageSuffix;   // of the formatter pages: "", "_y", "_z"
        QLineEdit *labeledit;
        QComboBox *labelloc;
        QStringList labellocValues;
        QDoubleSpinBox *lpad;
        Fontlayout **lfont;
        ColorLayout **lcolor;
        QLineEdit *limmin, *limmax;
        QComboBox *tickpos, *tickstyle;
        QStringList tickposValues;
        QDoubleSpinBox *ticklength, *tickwidth, *tickspad;
        ColorLayout **tcolor;
        QComboBox *majorlocator, *minorlocator, *tformatter;
        QTabWidget *locatorStack, *formatterStack;
        QSpinBox *linenumticks;
        QLineEdit *multiplebase;
        QSpinBox *maxnbins;
        QCheckBox *maxinteger;
        QSpinBox *logbase, *lognumticks, *symbase;
        QDoubleSpinBox *symlinthresh;
        QSpinBox *symnumticks, *fixnbins, *mlNum, *mlBase;
        // The symlog threshold as last filled: what the box showed, and the record's value.
        std::optional<double> linthreshShown, linthreshExact;
        // A log locator's count the record leaves to the axis ("auto"), while the box
        // shows it so.
        std::optional<Value> lognumticksKept;
        QLineEdit *tlfmt, *tlunit, *tlsep;
        QSpinBox *tlxmax, *tldecimals;
        // A percent formatter's decimals the record leaves to the formatter (none): what
        // the box showed when filled, read back as none while it shows that.
        std::optional<int> decimalsLeftShown;
        QComboBox *func;
        QLineEdit *funcparm;
        Fontlayout **tlfont;
        ColorLayout **tlcolor;
        QSpinBox *tldeg;
        QString key(const char *pattern) const;
    };
    AxisTab &tab(int i) { return tabs_[size_t(i)]; }
    void buildAxisTab(int i, bool present, QFormLayout *form, QGridLayout *tickGrid);
    void writeaxis(AxisTab &t, const Record &r);
    Record readaxis(const AxisTab &t) const;
    void updatemajor(AxisTab &t);
    void updateminor(AxisTab &t);
    void updatefmt(AxisTab &t);
    void updatefuncediter(AxisTab &t);
    void reverselim(AxisTab &t);

    std::array<AxisTab, 3> tabs_;
};

} // namespace velmora::figureeditwidget
