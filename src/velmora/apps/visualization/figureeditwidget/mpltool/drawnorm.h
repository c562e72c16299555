#pragma once
// Colour normalisations (velmora.apps.visualization.figureeditwidget.mpltool.drawnorm).
//
// A normalisation travels as the record normparm {"normtype": kind, "value": keyword
// arguments of that kind}. basenormalize() lists the seven kinds in their order with
// the engine's normaliser for each; makenorm() builds the normaliser of a record.
//
// Uniformdrawnorm is the chooser "Cmap Normalization" on its form (drawnormedit.h): it
// opens on a copy of a record, lists the seven kinds and enables the fields of the
// current kind only; getValue() hands back a new record on OK (the caller's is never
// changed):
//   Normalize, LogNorm  {"vmax", "vmin"}          PowerNorm     {"vmax", "vmin", "gamma"}
//   SymLogNorm   {"vmax", "vmin", "linthresh": 1}  TwoSlopeNorm  {"vmax", "vmin", "vcenter"}
//   CenteredNorm {"vcenter", "halfrange"}         BoundaryNorm  {"ncolors", "boundaries"}
// A kind outside the seven comes back with an empty "value". A boundaries text that is
// not a comma-separated list of finite numbers gets the message "Please check the
// normrange set" and keeps the chooser open. The number boxes show and take a value in
// its shortest text (NumberSpinBox: a lower limit of 0.0003 shows 0.0003 and can be
// typed so), and a box left as shown gives back the record's value. GUI thread only.
#include "core/record.h"
#include "plot/colors.h"

#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawnormedit.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::figureeditwidget {

using NormFactory = std::function<std::unique_ptr<plot::Normalize>(const Record &kwargs)>;

// The seven kinds by name, in the order of the chooser's list.
const std::vector<std::pair<QString, NormFactory>> &basenormalize();
QStringList normkinds();

// The normaliser of a record: the kind named exactly by "normtype", constructed with
// the entries of "value". KeyError for a missing key or an unknown kind; the engine's
// TypeError or ValueError for arguments the kind does not take or refuses.
std::unique_ptr<plot::Normalize> makenorm(const Record &normparm);

// Opens the chooser on a record and runs it: the new record on OK, nothing otherwise.
// A record the chooser cannot show (its limits left to the data, as the engine takes
// them) is said in a message over parent and gives nothing; the click that opened it
// ended the program.
std::optional<Record> choosenorm(const Record &normparm, QWidget *parent = nullptr);

class Uniformdrawnorm : public QDialog, public drawnormedit::Ui_Dialog {
    Q_OBJECT
public:
    // KeyError when the record lacks "normtype" or a value its kind shows.
    explicit Uniformdrawnorm(const Record &normparm, QWidget *parent = nullptr);

    void disenableall();
    void initui();
    void updatui();
    // A new record from the fields; nothing (after the message) for an unreadable
    // boundaries text.
    std::optional<Record> getparm();
    // Runs the chooser: the new record on OK, nothing otherwise.
    std::optional<Record> getValue();
    // OK with an unreadable boundaries text says so and stays open.
    void accept() override;

    // The chooser's own copy; "normtype" follows the kind picked.
    Record normparm;

private:
    // The boundaries typed, or nothing when a piece is not a finite number.
    std::optional<List> boundaries() const;
    void alertRange();
};

} // namespace velmora::figureeditwidget
