#pragma once
// The settings dialog of the distribution figure
// (velmora.apps.visualization.figureeditwidget.artistsetter.statdispconfig), "Displot
// Editer" on its form (statdispeditor.ui). It is handed {"baseparm": initial choices,
// "datalist": [labels shown, column keys]} (the last pair "None"/null: no column) and
// returns, on OK, the keyword set of the distribution plot:
//   x, y, hue, row, col (the label shown, null for "None"), kind, rug, color,
//   hue_norm ({"normtype", "value"}, checked to build a normaliser), palette,
//   log_scale; with kind "hist" bins and stat (and kde when exactly one of x and y is
//   a column); with kind "kde" cumulative and fill.
// Construction is strict: a missing key, or a column key the keys do not hold, raises
// KeyError and no dialog is made. GUI thread only; the dialog is modal.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/record.h"

#include "ui_statdispeditor.h"

#include <QDialog>
#include <QPixmap>
#include <QSize>

#include <memory>
#include <optional>
#include <utility>

namespace velmora::figureeditwidget {

class SNSDISEditer : public QDialog, public Ui_snsdispedit {
    Q_OBJECT
public:
    // parent is not the dialog's owner: the dialog is a window of its own.
    SNSDISEditer(QWidget *parent, const Record &dispsetting);
    // The same on settings held with the caller (the dialog only reads them).
    SNSDISEditer(QWidget *parent, std::shared_ptr<Record> dispsetting);

    SharedRecord settingparm;
    List datalist;
    // The hue normalisation: after writebaseparmsetting the very "hue_norm" record of
    // the held settings' "baseparm" (the figure keeps it as a shared record, so dialog
    // and settings hold one record; a plain one is held as a shared copy), until the
    // chooser replaces it with a new one.
    Value normparm;
    Record hist_kdelineparm, kdelineparm;
    ColorLayout *color = nullptr;

    // The twelve palettes offered, in the list's order.
    static QStringList cmaplist();
    // A new default line record (11 keys).
    static Record linebaseparm();
    static List hatchstyle();
    static std::pair<QStringList, QStringList> linestyle();

    void updateunivariate();
    void writebaseparmsetting();
    // The column key of a label shown; KeyError for a label not offered.
    Value getcolumn(const QString &index) const;
    Record readsetting() const;
    bool isunivariate() const;
    void updatebinwidth();
    void getnormparm();
    void gethist_kdelineparm();
    void getkdelineparm();
    void applytoall();
    // Runs the dialog: the keyword set on OK, nothing otherwise.
    std::optional<Record> getValue();

signals:
    void applyall(const QString &name, const velmora::Record &setting);

private:
    void _initcontrol();
    // The position of a column key among the keys; KeyError when it is not there.
    int positionOf(const Value &key) const;
};

// The labels of a [labels, keys] pair as texts; TypeError when it is not such a pair.
QStringList columnListLabels(const List &lists);
// The key at the first position of a label; KeyError when it is not offered.
Value columnListKey(const List &lists, const QString &label);
// The column chosen in a box: its text, or null for "None".
Value columnText(const QComboBox *box);
// The entry of a settings record; KeyError naming the key when it is missing.
const Value &requiredEntry(const Record &r, const char *key);
// Runs the normalisation chooser on the record (the default one when it is null);
// a record chosen replaces it, as a new shared record, and its type is shown.
void choosenormparm(Value &normparm, QLineEdit *shown);
// The twelve palettes of the statistical settings dialogs, filled into a box with
// their swatches.
void fillPaletteBox(QComboBox *box);
// A palette's swatch: its colours side by side in equal blocks, left to right.
// Transparent for a colour map that is not a listed one; an unknown name is
// get_cmap's ValueError.
QPixmap paletteSwatch(const QString &name, QSize size);

} // namespace velmora::figureeditwidget
