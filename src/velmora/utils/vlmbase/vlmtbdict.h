#pragma once
// The workbook (velmora.utils.vlmbase.vlmtbdict): VlmTbModel, an insertion-ordered set
// of named sheets (VlmArray) with one current sheet, the program version it was made
// with, and the item bookkeeping of every project item (analysis log, window record).
//
// - Sheet names follow the identifier rule "^[a-zA-Z_][a-zA-Z0-9_]*$" (isLegalName):
//   they become HDF5 keys, CSV file names, MATLAB variable and worksheet names. Names
//   the workbook generates come from its own sequence "Sheet1", "Sheet2", ... that only
//   advances; a proposal that is not legal or already taken is replaced by the next
//   free generated name.
// - Adding operations answer SheetName{ok, name}: the flag and the name under which
//   the sheet was stored, which undo commands keep to delete that sheet again.
// - Stores: savevlmtable writes the single-workbook file ".vlmtb", savefolderstore one
//   workbook into an open folder table store; both with Blosc (blosclz, level 9). The
//   frame encoding (dtypes, missing values, row and column labels kept exactly) is
//   described in docs/file-formats.md; writeframe/readframe and readstoredsheet are the
//   pieces the store readers of the project and of the import use.
// - Exports: Excel (one worksheet per sheet), CSV (one file per sheet), MATLAB (one
//   compressed variable per sheet).
//
// The workbook lives on one thread at a time; nothing is locked.
#include "frame/dataframe.h"
#include "frame/excel.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

namespace h5 {
class File;
class Group;
} // namespace h5

// Whether a text is a legal sheet or item name: an ASCII letter or "_", then ASCII
// letters, digits and "_". The empty text is not legal, nor one with a line end.
bool isLegalName(const QString &name);
// ValueError "<what> '<name>' is not a legal name: ..." unless the name is legal.
void checkLegalName(const QString &name, const QString &what);

// (flag, name under which the sheet was stored); (false, nothing) when nothing was added.
using SheetName = SheetResult<QString>;

// Worksheet names Excel accepts for the given sheet names, in order: characters
// Excel refuses ([]:*?/\) and a leading or trailing apostrophe become "_", names are
// cut to 31 characters, and a name taken already (without regard to case) ends in
// "~1", "~2", ... instead.
QStringList excelSheetNames(const QStringList &names);

class VlmTbModel : public VLMDict<VlmArray> {
public:
    // An empty workbook: no sheet, no current sheet, the running version.
    VlmTbModel();
    // Initial entries (sheet name to sheet) become the first entries in order.
    explicit VlmTbModel(std::vector<std::pair<QString, VlmArray>> entries);
    VlmTbModel(VlmTbModel &&) = default;
    VlmTbModel &operator=(VlmTbModel &&) = default;
    VlmTbModel(const VlmTbModel &) = delete;
    VlmTbModel &operator=(const VlmTbModel &) = delete;

    // Name of the current sheet; absent until a sheet is made current.
    std::optional<QString> currentdataindex;
    // The sequence of generated sheet names ("Sheet1", "Sheet2", ...); never rewound.
    geneItem nextsheetname{Value(QStringLiteral("Sheet"))};
    // The program version the workbook was made with.
    QString version;

    // ---- accessors of the current sheet ----
    // Every one but datalist raises AttributeError while no sheet is current and
    // KeyError when currentdataindex names no sheet. Lists are new; frames are the
    // sheet's own.
    QStringList datalist() const { return keys(); }
    VlmArray &viewdf();
    const VlmArray &viewdf() const;
    // Stores the sheet under currentdataindex, in place of that entry (a new name goes
    // last; ValueError when that name is not legal). The sheet's own name is kept.
    void setViewdf(VlmArray sheet);
    frame::DataFrame viewdata() const;
    frame::DataFrame viewhtinfo() const;
    frame::DataFrame viewdatainfos() const;
    // The current sheet's header setter (the table itself, relabelled).
    void setViewdatainfos(const frame::DataFrame &newinfo);
    QStringList columns() const;
    QStringList header() const { return columns(); }
    std::vector<frame::Scalar> indexs() const;
    std::vector<frame::Scalar> dataindex() const;
    QStringList dtypes() const;
    QStringList xylabel() const;
    QStringList nameinfo() const;
    QStringList unitinfo() const;

    // ---- naming and management ----
    // The name a sheet gets: prename when it is legal and free, else the next free
    // generated name (every draw consumed).
    QString newsheetname(const std::optional<QString> &prename = std::nullopt);
    // basename with "_0" appended until no sheet bears it; no draw, no legality test.
    QString yeildsheetname(const QString &basename) const;
    // Stores the sheet last under newsheetname(sheetname), sets its own name, makes it
    // current; always (true, name).
    SheetName addsheet(const std::optional<QString> &sheetname, VlmArray newdf);
    // Makes a name current (no check that a sheet bears it); true.
    bool updateViewsheet(const QString &sheetname);
    // Removes a sheet (KeyError when absent); the first remaining sheet becomes current
    // when the removed one was current. true.
    bool deletesheet(const QString &sheetname);
    // Renames a sheet: it goes last under the new name and becomes current. false for
    // an analysis' "result" sheet (model not "customized"). KeyError for an absent
    // oldname; ValueError for a new name that is not legal or that another sheet bears.
    bool updatesheetname(const QString &oldname, const QString &newname);

    // ---- new and derived sheets ----
    // 50 x 2 NaN values, names "newCol1", "newCol2", labels "None", no units, float64.
    SheetName newtable(const std::optional<QString> &sheetname = std::nullopt);
    SheetName addnewsheet(const std::optional<QString> &sheetname = std::nullopt, int cols = 2, int rows = 50);
    SheetName newsheetwithdata(const frame::FrameInput &data, const frame::FrameInput &htinfo = {},
                               const std::optional<QString> &sheetname = std::nullopt);
    // Sheets derived from the current sheet, added under a proposed name that then goes
    // through the naming rules: (false, nothing) and no change when the sheet's
    // operation reports failure. The query's proposal is the current name, "_" and the
    // expression (TypeError, before anything runs, when it is not a text).
    SheetName datalookup(const Value &exper);
    // The same, from the query of the current sheet worked out already
    // (VlmArray::datalookup, on a worker for a long sheet).
    SheetName datalookup(const Value &exper, SheetResult<VlmArray> found);
    // "<current>_col<letter>_counts".
    SheetName valuecounts(int colindex);
    // The same, from the counts of the current sheet's column worked out already
    // (VlmArray::valuecounts, on a worker for a long column).
    SheetName valuecounts(int colindex, SheetResult<VlmArray> counted);
    // "<current>_pivot"; fields are long names.
    SheetName pivottable(const QStringList &values, const QStringList &index, const QStringList &columns,
                         frame::Agg aggfunc);
    // The same, from the pivot of the current sheet worked out already
    // (VlmArray::pivottable, on a worker for a long sheet).
    SheetName pivottable(SheetResult<VlmArray> made);
    // "<current>_unpivot".
    SheetName unpivottable(const std::optional<QStringList> &id_vars = std::nullopt,
                           const std::optional<QStringList> &value_vars = std::nullopt,
                           const std::optional<QString> &var_name = std::nullopt,
                           const QString &value_name = QStringLiteral("value"), const Value &col_level = Value(),
                           bool ignore_index = true);
    // The name the sheet's time merge gives ("<sheet>_timesum"); its errors pass on.
    SheetName mergetime(double value);

    // ---- concatenation and merge ----
    // Joins the sheets of parm["sheetlist"] (in that order) along the rows (axis 0) or
    // side by side, as pandas' concat with join ("inner"/"outer"), ignore_index and keys;
    // columns matched by long name when colindex is "Name", else by letter. The new
    // sheet, "concated" + the names joined by "_", gets a plain header (names, "None",
    // no units, types). KeyError for a missing key or sheet; ValueError for fewer keys
    // than sheets, a join other than the two, and labels that cannot be aligned
    // (repeated labels where the frames differ). The source sheets are not changed.
    SheetName concattable(const Record &parm);
    // The sheet concattable adds, made from the sheets without adding it (it only reads
    // the workbook), and the adding of a sheet so made under concattable's name.
    VlmArray concatenated(const Record &parm) const;
    SheetName addconcatenated(const Record &parm, VlmArray sheet);
    // Joins the sheets parm["left"] and parm["right"] as pandas' merge with the record's
    // other entries as its keywords (how, on, left_on, right_on, left_index,
    // right_index, sort, indicator, suffixes: see frame::mergeOptions); key labels are
    // long names when colindex is "Name", else letters. The new sheet,
    // "mergeded_<left>_<right>", gets a plain header. KeyError for a missing key or
    // sheet; the merge's own errors pass on. The source sheets are not changed.
    SheetName mergetable(const Record &parm);
    // The sheet mergetable adds, made from the two sheets without adding it (it only
    // reads the workbook), and the adding of a sheet so made under mergetable's name.
    VlmArray merged(const Record &parm) const;
    SheetName addmerged(const Record &parm, VlmArray sheet);

    // ---- stores ----
    // Writes the ".vlmtb" file (replacing any file at the path) and returns the path.
    QString savevlmtable(const QString &fileobj) const;
    // Writes the workbook under tablename into an open, writable folder table store and
    // returns the store, still open. A workbook without sheets is an empty group with
    // its log and an empty sheet list.
    h5::File &savefolderstore(h5::File &store, const QString &tablename) const;

    // ---- exports ----
    // One worksheet per sheet, in workbook order, long names as the header row; each
    // named after its sheet as far as Excel allows (excelSheetNames).
    void to_excel(frame::ExcelWriter &writer, bool index = false) const;
    // One file per sheet: basename + "_" + sheet name + ".csv".
    void to_csv(const QString &basename, bool index = false) const;
    // One compressed MATLAB variable per sheet holding its values.
    void to_mat(const QString &filename) const;

private:
    SheetName addderived(const QString &proposedname, SheetResult<VlmArray> result);
    void checkSheetNames() const;
    const QString &currentName() const;
};

// ---- the frame encoding of the workbook stores ----

// Writes a frame as the group `key` (a path below parent; missing groups are made) with
// Blosc level 9; IOError when the key is taken.
void writeframe(const h5::Group &parent, const QString &key, const frame::DataFrame &df);
// Reads a frame written by writeframe. FormatError for a group that holds no such
// frame or whose parts disagree; IOError when the key is missing.
frame::DataFrame readframe(const h5::Group &parent, const QString &key);

// Writes one sheet's members below parent under key: "df" (values) with the attribute
// "metadata" (the attribute dictionary), "dfinfo" (header table) and, with fit data,
// "fitdata". TypeError for fit data that is not numbers (a 2-D array, a 1-D array or a
// list of rows).
void writestoredsheet(const h5::Group &parent, const QString &key, const VlmArray &sheet);
// The sheet stored in a sheet group: values and metadata (required), the header table
// (a missing or unreadable one gives the default header), the fit data when the group
// has a child "fitdata" (back as a two-dimensional array, FitData::matrix()).
VlmArray readstoredsheet(const h5::Group &sheetgroup);

// Fit data as rows: a 2-D array gives its rows, a 1-D array or list of numbers one
// single-value row per element, a list of rows (arrays or lists of numbers) stays rows. TypeError for other
// values, ValueError for rows of unequal length.
std::vector<std::vector<double>> fitdataRows(const FitData &fitdata);

} // namespace velmora
