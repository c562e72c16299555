#pragma once
// The data sheet: VlmArray (one table sheet) and VlmSeriers (one column of a sheet with
// its header column), plus the name generators iter_all_strings and geneItem.
//
// Conventions (see docs/frame.md):
//  - properties are getter x() and setter setX(...) pairs (data()/setData(), htinfo()/
//    setHtinfo(), names()/setNames(), ...); operations keep their own lower-case names
//    (setxylabel is the operation that writes plot roles through column objects,
//    setXylabel the setter of the Label row);
//  - results of sheet operations are a SheetResult: ok flag and an optional payload;
//  - VlmArray is a plain movable object (deepcopy() copies it); its values frame and
//    header table are frame::DataFrame handles, its attribute dictionary a shared Record.
#include "core/ndarray.h"
#include "core/record.h"
#include "frame/dataframe.h"
#include "frame/excel.h"
#include "frame/groupby.h"
#include "frame/stats.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

// Lazy sequence of spreadsheet column letters A, B, ..., Z, AA, AB, ...: exactly `num`
// names (none when num <= 0), each made on request from the previous one.
class iter_all_strings {
public:
    explicit iter_all_strings(qint64 num);
    // The next name, or nothing once `num` names have been given.
    std::optional<QString> next();
    // All remaining names.
    QStringList toList();

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;
        iterator() = default;
        explicit iterator(iter_all_strings *seq) : seq_(seq) { advance(); }
        const QString &operator*() const { return current_; }
        iterator &operator++() { advance(); return *this; }
        bool operator==(const iterator &o) const { return seq_ == o.seq_; }
    private:
        void advance();
        iter_all_strings *seq_ = nullptr;
        QString current_;
    };
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    qint64 num_;
    qint64 given_ = 0;
    QString letters_;
};

// Endless sequence of numbered names: the text of `item` followed by 1, 2, 3, ...
// ("Folder1", "Folder2", ... by default).
class geneItem {
public:
    explicit geneItem(const Value &item = Value(QStringLiteral("Folder")));
    QString next();

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = const QString &;
        iterator() = default;
        explicit iterator(geneItem *seq) : seq_(seq) { current_ = seq_->next(); }
        const QString &operator*() const { return current_; }
        iterator &operator++() { current_ = seq_->next(); return *this; }
        bool operator==(const iterator &) const { return false; }   // never ends
    private:
        geneItem *seq_ = nullptr;
        QString current_;
    };
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    QString stem_;
    qint64 number_ = 1;
};

// (success flag, payload) of a sheet operation; `payload` is empty for (True, None)
// and (False, None).
template <class T = std::monostate>
struct SheetResult {
    bool ok = false;
    std::optional<T> payload;
    bool operator==(const SheetResult &o) const = default;
};
using Done = SheetResult<>;

// Optional fit results that the producer of a result sheet attaches (null: None): any
// value, or a two-dimensional array of doubles, the fitted traces of an event analysis
// (one row per sample of the analysed range: time in ms, current, fitted levels). The
// array is kept as one block (a list of rows would cost a record per sample); copies
// share it, and it is never written: take copy() to change values. An array may also
// be given by the way to make it (later()), and is then made by its first reader. A
// matrix reads as the list of its rows where the value is compared or printed; the
// Value members other than those hidden here see no value in it.
class FitData : public Value {
public:
    FitData() = default;
    FitData(const Value &v) : Value(v) {}
    FitData(Value &&v) : Value(std::move(v)) {}
    // ValueError for an array that is not two-dimensional.
    explicit FitData(const NdArray &matrix);
    FitData &operator=(const Value &v);
    FitData &operator=(Value &&v);

    bool isMatrix() const { return matrix_.has_value() || later_ != nullptr; }
    // The float64 rows x columns array; TypeError when the fit data holds none.
    const NdArray &matrix() const;

    // An array made when it is first read. fill(first, last, out) writes the rows
    // [first, last) one after the other into out (cols values a row); it is called on
    // disjoint ranges from several threads at once. Copies share the array and its
    // making: it is made once, by the first reader (the others wait for it), and the
    // fill is dropped once it is made. prepare, when given, runs once on the reader's
    // thread before the first fill (what every fill reads, made then). ValueError for
    // no columns.
    using RowFill = std::function<void(std::size_t first, std::size_t last, double *out)>;
    static FitData later(std::size_t rows, std::size_t cols, RowFill fill, std::function<void()> prepare = {});
    // False while an array given by later() is not made yet.
    bool isMade() const;
    // The shape without making the array; TypeError when the fit data holds none.
    std::pair<std::size_t, std::size_t> matrixShape() const;
    // Makes the array now (nothing to do when made or not an array). progress receives
    // the share made in percent (0 to 99) between slices and, returning false, stops the
    // making: the array is then left unmade and make() returns false.
    bool make(const std::function<bool(int)> &progress = {}) const;
    // The columns of the array, each on its own, from the array or, while it is not
    // made, from its fill a block of rows at a time (the array stays unmade).
    // TypeError when the fit data holds no array.
    std::vector<std::vector<double>> columns() const;
    // The fit data as a float64 rows x columns array: the matrix itself, or made from
    // a list of rows or a 1-D array (fitdataRows' rules: one single-value row per number).
    // TypeError for null or for values that are not numbers, ValueError for rows of
    // unequal length.
    NdArray toMatrix() const;
    // The list of rows of a matrix (numeric arrays), the value itself otherwise.
    Value asValue() const;

    bool isNull() const { return !isMatrix() && Value::isNull(); }
    bool truthy() const;
    const char *typeName() const;
    QString repr() const;

    friend bool operator==(const FitData &a, const FitData &b);
    friend bool operator==(const FitData &a, const Value &b);

private:
    struct Later;
    std::optional<NdArray> matrix_;
    std::shared_ptr<Later> later_;
};

class VlmArray;

class VlmSeriers {
public:
    // Null values and header: an empty column without header entries.
    VlmSeriers();
    // A Series given is used itself (shared); a list or array becomes a new Series
    // labelled 0..n-1; nothing gives an empty one.
    VlmSeriers(const frame::ColumnInput &data, const frame::ColumnInput &htinfo = {});

    qint64 shape() const;
    frame::Series data() const;
    void setData(const frame::ColumnInput &newdata);   // keeps the old name and the header
    frame::NDArray values() const;
    frame::NDArray htinfo() const;   // the four header entries in position order

    // Header entries by position (0 long name, 1 plot role, 2 unit), in their text form;
    // IndexError when the header has no such entry.
    QString longname() const;
    void setLongname(const frame::Scalar &newname);
    QString xylabel() const;
    void setXylabel(const frame::Scalar &newxylabel);
    QString unit() const;
    void setUnit(const frame::Scalar &newunit);
    // "{}/{}" of long name and unit, or the long name when the unit is the empty text.
    QString label() const;
    // pandas' type name of the values ("float64", "object", ...).
    QString dtype() const;

    // Removes the missing values in place (the values keep their row labels).
    void dropna();
    // Largest/smallest value; a missing value makes the result missing; ValueError when
    // there are no values.
    frame::Scalar max() const;
    frame::Scalar min() const;
    QString repr() const;

    // A column object whose values and header are its own.
    VlmSeriers deepcopy() const;
    // The header Series itself (shared with the sheet for a column handed out by the
    // subscript).
    frame::Series headerSeries() const { return htinfo_; }

private:
    frame::Scalar headerEntry(int pos) const;
    void setHeaderEntry(int pos, const frame::Scalar &v);
    frame::Series data_;
    frame::Series htinfo_;
};

// A sheet derived from another with the name its producer gives it (the receiver's
// sheet name, "_" and a suffix).
struct DerivedSheet;
// The least-squares fit's payload: the positions of the three new columns (last first)
// and the fit's summary report as HTML.
struct OlsFitResult {
    std::vector<int> positions;
    QString report;
};

class VlmArray {
public:
    // data: a frame, an array, rows, a mapping, a series or nothing; htinfo: a header
    // source (four rows Name, Label, Unit, dtype); attrinfo: a record of attributes
    // (any other value is ignored). A header source that does not fit is replaced by
    // the empty-built header table without a word; data the frame constructor refuses
    // raises ValueError.
    explicit VlmArray(const frame::FrameInput &data = {}, const frame::FrameInput &htinfo = {},
                      const Value &attrinfo = Value());
    VlmArray(VlmArray &&) noexcept = default;
    VlmArray &operator=(VlmArray &&) noexcept = default;
    VlmArray(const VlmArray &) = delete;
    VlmArray &operator=(const VlmArray &) = delete;

    // A sheet with its own copies of the frames, the attributes and the fit data.
    VlmArray deepcopy() const;

    // Public field: fit results of the producer (null for None).
    FitData fitdata;

    QString sheetname() const { return name_; }
    void setSheetname(const QString &name) { name_ = name; }

    std::vector<frame::Scalar> builddf(const frame::FrameInput &data);
    void buildemptyht(const std::optional<std::vector<frame::Scalar>> &cols = std::nullopt);
    void buildht(const frame::FrameInput &htinfo);
    void islegalht() const;

    // Values frame (AttributeError when the sheet has none).
    bool hasData() const { return dfdata_.has_value(); }
    frame::DataFrame data() const;
    void setData(const frame::DataFrame &newdf);
    frame::NDArray values() const;
    // Header table (AttributeError when the sheet has none).
    bool hasHtinfo() const { return headerinfo_.has_value(); }
    frame::DataFrame htinfo() const;
    void setHtinfo(const frame::DataFrame &newht);
    // The attribute dictionary itself; setAttrinfo merges (dict.update).
    Record &attrinfo() { return *attrinfo_; }
    const Record &attrinfo() const { return *attrinfo_; }
    void setAttrinfo(const Record &newattrinfo);
    std::shared_ptr<Record> attrinfoPtr() const { return attrinfo_; }

    std::pair<qint64, qint64> shape() const;
    QStringList columns() const;
    void setColumns(const QStringList &col);
    qint64 colcount() const;
    qint64 rowcount() const;
    std::vector<frame::Scalar> index() const;
    std::vector<frame::Scalar> dataindex() const;
    QStringList dtypes() const;

    // Header rows. A single value goes into every column; a list must have one entry
    // per column (ValueError otherwise, the row unchanged).
    QStringList xylabel() const;
    void setXylabel(const frame::Scalar &newlabel);
    void setXylabel(const QStringList &newlabel);
    QStringList names() const;
    void setNames(const frame::Scalar &names);
    void setNames(const QStringList &names);
    QStringList units() const;
    void setUnits(const frame::Scalar &units);
    void setUnits(const QStringList &units);

    void setxylabel(const QStringList &keys, const QString &items);
    void setxylabel(const QStringList &keys, const QStringList &items);

    frame::Scalar max() const;
    frame::Scalar min() const;
    int mapcoltoindex(const QString &col) const;
    QString mapindextocol(int index) const;
    QString mapindextoname(int index) const;
    QString mapindextotype(int index) const;
    QString mapcoltoname(const QString &col) const;
    QString mapnamettocol(const QString &name) const;

    // The subscript with a letter: a column object sharing the sheet's values and header
    // column; nothing when the text is not a column letter.
    std::optional<VlmSeriers> operator[](const QString &item) const;
    // The subscript with a list: a sub-sheet of those columns sharing the attributes.
    VlmArray subscript(const QStringList &item) const;
    VlmArray getitem(const QStringList &item, bool copy = true) const;
    VlmArray getitem(const QString &item, bool copy = true) const;   // one letter per character
    // One column (IndexError for an unknown letter): with dropna its missing values
    // left out (row labels kept), with copy its values and header its own.
    VlmSeriers getcolitem(const QString &item, bool copy = true, bool dropna = true) const;
    QString repr() const;

    void resetfitdata() { fitdata = Value(); }
    void resetcolumns();
    Done resetindex();

    // The worksheet is named after the sheet unless a name is given.
    void to_excel(frame::ExcelWriter &writer, bool index = false, const QString &worksheet = QString()) const;
    void to_csv(const QString &filename, bool index = false) const;

    QString yeildname(const QString &basename) const;
    // The column of this letter converted to the type name as updatetype converts it, or
    // the error that stopped the conversion; the sheet is not changed, so that a long
    // column may be converted off the window's thread. KeyError for a letter the sheet
    // lacks.
    using TypeConversion = std::variant<frame::ColumnPtr, std::exception_ptr>;
    TypeConversion convertedcolumn(const QString &columnnamne, const QString &newtype) const;
    // Converts the column; `made`, when given, is its conversion made beforehand by
    // convertedcolumn on the sheet as it stands.
    Done updatetype(const QString &columnnamne, const QString &newtype, std::optional<TypeConversion> made = std::nullopt);
    Done renamefields(const QString &index = QStringLiteral("number"), const QString &prefix = QStringLiteral("newCol"),
                      const QString &suffix = QString());
    Done columndrag(const QStringList &newcolndex);
    Done autofilldate(const QStringList &columns, const std::optional<frame::NDArray> &filldata);
    Done replacedata(const QStringList &columns, const frame::NDArray &data);
    Done sort(const QStringList &column, bool order);
    Done sort(const QString &column, bool order);
    // Runs the long part of a step given to it, on a worker under a progress dialog (the
    // table window's); it reads the sheet and changes nothing.
    using Runner = std::function<void(const std::function<void()> &work)>;
    // sort with the sorted rows worked out through `runner` (which may throw, the sheet
    // unchanged), then put in place. With rowsFrom, and rows numbered 0 to n-1 before,
    // rowsFrom[k] is the position before the sort of the row now at k (empty otherwise).
    Done sort(const QStringList &column, bool order, const Runner &runner, std::vector<std::int64_t> *rowsFrom = nullptr);
    Done removeRows(const std::vector<frame::Scalar> &existrows);
    Done deletenanrows();
    Done removeColumns(const std::vector<int> &columnindex);
    SheetResult<int> insertColumn(int column, const std::optional<QString> &newcolname = std::nullopt,
                                  const frame::ColumnInput &data = {});

    // ---- paste, update and split --------------------------------------------------
    // Writes a block (column letters, row numbers) into the sheet, converting column
    // types; with combine the block's rows and columns the sheet lacks are added.
    // ValueError, with nothing changed, for a block that names columns the sheet lacks
    // when combine is false.
    Done pastedata(const frame::DataFrame &newdf, bool combine);
    // The values frame and header table such a paste gives, worked out without changing
    // the sheet (so that a long block may be pasted off the window's thread); the errors
    // of pastedata. pastedata with `made` puts them in place as they are.
    struct Pasted {
        frame::DataFrame values;
        frame::DataFrame header;
        bool combined = false;
    };
    Pasted pasted(const frame::DataFrame &newdf, bool combine) const;
    Done pastedata(Pasted made);
    // Takes a frame and a parameter and changes nothing.
    void updatedata(const frame::DataFrame &newdf, const Value &parm) const;
    // Splits the text column at `colindex` at `expr` (one character literally, longer
    // texts as a regular expression) into new columns right after it; (True, their
    // positions), or (False, None) when nothing splits (the failure logged).
    SheetResult<std::vector<int>> splitcolumn(int colindex, const QString &expr);
    // splitcolumn with the pieces cut through `runner`; a failure of the cut is told as
    // splitcolumn tells it, what else the runner throws passes on, the sheet unchanged.
    SheetResult<std::vector<int>> splitcolumn(int colindex, const QString &expr, const Runner &runner);

    // ---- evaluation and query -----------------------------------------------------
    // Runs the assignment(s) of `exper` on the values frame and keeps the header table
    // in step; (False, None) with the fault printed and logged, nothing changed, on
    // failure. TypeError (not caught) when exper is not a text.
    Done dataeval(const Value &exper);
    // A new sheet of the rows where the condition holds; (False, None) with the fault
    // logged on failure.
    SheetResult<VlmArray> datalookup(const Value &exper) const;

    // ---- find and replace ---------------------------------------------------------
    // Replaces values of the columns `cols` under the conditions of the record (keys
    // cols, type, cond1, cond2, bool, newvalue); false when a guarded step failed.
    // A failure changes nothing; a column widened to hold the new value gets its new
    // type in the header.
    // columns: the new columns of a numeric replacement or of a text replacement by
    // "regex", "=" or "!=" that seekandswapcolumns made for the same parm (a long sheet
    // has them made off the window's thread), put in place of working them out again.
    bool seekandswap(const Record &parm, const std::vector<frame::ColumnPtr> *columns = nullptr);
    // The new columns of a numeric replacement or of a text replacement by "regex", "="
    // or "!=", one for each column parm names, worked out without changing the sheet;
    // nothing for any other request, or once stop (looked at between the columns) is
    // set. Throws where seekandswap's own pass would fail (or report a failure). done
    // (when given) counts the columns made.
    std::optional<std::vector<frame::ColumnPtr>> seekandswapcolumns(const Record &parm, const std::atomic<bool> *stop = nullptr,
                                                                    std::atomic<std::int64_t> *done = nullptr) const;

    // ---- counts, pivots and transpose ---------------------------------------------
    SheetResult<VlmArray> valuecounts(int colindex) const;
    // Fields are header names.
    SheetResult<VlmArray> pivottable(const QStringList &values, const QStringList &index, const QStringList &columns,
                                     frame::Agg aggfunc) const;
    SheetResult<VlmArray> unpivottable(const std::optional<QStringList> &id_vars = std::nullopt,
                                       const std::optional<QStringList> &value_vars = std::nullopt,
                                       const std::optional<QString> &var_name = std::nullopt,
                                       const QString &value_name = QStringLiteral("value"), const Value &col_level = Value(),
                                       bool ignore_index = true) const;
    // The grouping of the rows by the columns of the letters `by` (ValueError without
    // any, KeyError for a letter the sheet lacks).
    frame::GroupBy groupby(const std::optional<QStringList> &by = std::nullopt) const;
    // Transposes the sheet; with a runner the transposed values and header are worked out
    // through it (which may throw, the sheet unchanged), then put in place.
    Done transcope(const Runner &runner = {});

    // ---- statistics ---------------------------------------------------------------
    // Either may be followed and stopped from another thread through `progress`
    // (frame::Stopped once stopped).
    SheetResult<DerivedSheet> covariance(const frame::PairsProgress &progress = {}) const;
    // method: "pearson", "kendall" or "spearman".
    SheetResult<DerivedSheet> correlation(const QString &method, const frame::PairsProgress &progress = {}) const;

    // ---- Markov grouping and time merge -------------------------------------------
    // cutvalue is extended by the column's extremes and sorted in place, as the
    // caller's list.
    SheetResult<std::vector<int>> markovchaingroupby(const QString &bycolumn, std::vector<double> &cutvalue);
    SheetResult<DerivedSheet> mergetime(double value = 10) const;

    // ---- least-squares fit --------------------------------------------------------
    // column: the x and the y letter.
    // fit: the line olsline gave for the same columns (worked out off the window's
    // thread for a long sheet), used in place of fitting again.
    SheetResult<OlsFitResult> olsfit(const QStringList &column, const frame::OlsFit *fit = nullptr);
    // The least-squares line of the y letter on the x letter, leaving the sheet as it is.
    frame::OlsFit olsline(const QStringList &column) const;

private:
    frame::DataFrame &df();
    const frame::DataFrame &df() const;
    frame::DataFrame &ht();
    const frame::DataFrame &ht() const;
    void setHeaderRow(int row, const frame::Scalar &v);
    void setHeaderRow(int row, const QStringList &v);
    QStringList headerRow(int row) const;
    // The columns of the letters (IndexError naming the first unknown one), their
    // values and header copied or shared.
    VlmArray subsheet(const QStringList &item, bool copy = true) const;
    // Puts replaced columns (position, column) in place with the header's type row.
    void putColumns(const std::vector<std::pair<std::int64_t, frame::ColumnPtr>> &changed);

    // A new sheet made from a result frame and its Name row, with this sheet's
    // attributes merged in.
    VlmArray derived(const frame::DataFrame &result, const QStringList &names) const;
    // The values frame relabelled with the header names (a copy; the sheet keeps its
    // letters). ValueError when the header table has another column count.
    frame::DataFrame byNames() const;

    std::shared_ptr<Record> attrinfo_;
    std::optional<frame::DataFrame> dfdata_;
    std::optional<frame::DataFrame> headerinfo_;
    QString name_;
};

struct DerivedSheet {
    VlmArray sheet;
    QString name;
};

// The masks of the find-and-replace conditions (cond: the record with the keys cond,
// value and, for the text tests, case). querynumeric compares every cell of df with
// the value; querystr tests one column and gives nothing for a condition name without
// a mask.
frame::DataFrame querynumeric(const frame::DataFrame &df, const Record &cond);
std::optional<frame::Series> querystr(const frame::Series &pdser, const Record &cond);

} // namespace velmora
