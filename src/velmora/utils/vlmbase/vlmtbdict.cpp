/*
 * Keeps a workbook of named sheets with one current sheet, derives new sheets from it, and writes
 * the sheets to HDF5 stores, Excel, CSV and MATLAB files. Operations that make a sheet end in
 * addsheet, which settles a free name, inserts the sheet and makes it current. Names proposed for
 * derived sheets are built from currentName, so they must be formed before the new sheet goes in.
 * Stores nest: a sheet is written as frames, a frame as labels and columns, and the read functions
 * check each stored part against the frame's recorded shape. Saves and exports check the sheet
 * names before they write.
 */
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/matfile.h"
#include "core/pyformat.h"
#include "frame/column.h"
#include "frame/index.h"
#include "frame/ndarray.h"
#include "frame/reshape.h"
#include "h5/h5.h"
#include "velmora/_version.h"

#include <QFile>
#include <QSet>
#include <QRegularExpression>

#include <matio.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace velmora {

using frame::Column;
using frame::ColumnPtr;
using frame::DataFrame;
using frame::FrameInput;
using frame::Index;
using frame::NDArray;
using frame::Scalar;

// ---- names ---------------------------------------------------------------------------

// The whole text, with no final line feed let through: a sheet name is also an HDF5
// key, part of a file name and a MATLAB variable name, which a line feed cannot be.
bool isLegalName(const QString &name)
{
    // \z matches at the very end of the text, while $ would also match before a final line feed
    // and let "abc\n" pass. The rule is static, so the pattern is built on the first call and
    // kept.
    static const QRegularExpression rule(QStringLiteral("\\A[a-zA-Z_][a-zA-Z0-9_]*\\z"));
    return rule.match(name).hasMatch();
}

// what opens the message, so it should name the kind of name being checked, as "sheet name" does
// in the calls below.
void checkLegalName(const QString &name, const QString &what)
{
    if (!isLegalName(name))
        throw ValueError(QStringLiteral("%1 %2 is not a legal name: it must begin with a letter or \"_\" "
                                        "and hold only letters, digits and \"_\"")
                             .arg(what, pyQuote(name)));
}

// ---- construction and accessors ------------------------------------------------------

VlmTbModel::VlmTbModel() : version(get_versions()) {}

// The names are not checked in this body, and no current sheet is set here. A bad name among the
// entries is reported by checkSheetNames when the workbook is saved or exported.
VlmTbModel::VlmTbModel(std::vector<std::pair<QString, VlmArray>> entries)
    : VLMDict<VlmArray>(std::move(entries)), version(get_versions())
{
}

// Returns a reference into currentdataindex itself, so it must not be kept across updateViewsheet
// or a reset. It proves that a name is set, not that a sheet of that name exists; that is left to
// at().
const QString &VlmTbModel::currentName() const
{
    if (!currentdataindex)
        throw AttributeError("the workbook has no current sheet: currentdataindex is not set");
    return *currentdataindex;
}

VlmArray &VlmTbModel::viewdf() { return at(currentName()); }
const VlmArray &VlmTbModel::viewdf() const { return at(currentName()); }

void VlmTbModel::setViewdf(VlmArray sheet)
{
    const QString &name = currentName();
    // A name that is not yet a sheet becomes one here, so it must be a usable name.
    if (!contains(name)) checkLegalName(name, QStringLiteral("sheet name"));
    insert(name, std::move(sheet));
}

DataFrame VlmTbModel::viewdata() const { return viewdf().data(); }
DataFrame VlmTbModel::viewhtinfo() const { return viewdf().htinfo(); }
// Reads the same header table as viewhtinfo; setViewdatainfos below is the matching write on the
// current sheet.
DataFrame VlmTbModel::viewdatainfos() const { return at(currentName()).htinfo(); }
void VlmTbModel::setViewdatainfos(const DataFrame &newinfo) { at(currentName()).setHtinfo(newinfo); }
QStringList VlmTbModel::columns() const { return viewdf().columns(); }
std::vector<Scalar> VlmTbModel::indexs() const { return viewdf().index(); }
std::vector<Scalar> VlmTbModel::dataindex() const { return viewdf().dataindex(); }
QStringList VlmTbModel::dtypes() const { return viewdf().dtypes(); }
QStringList VlmTbModel::xylabel() const { return viewdf().xylabel(); }
QStringList VlmTbModel::nameinfo() const { return viewdf().names(); }
QStringList VlmTbModel::unitinfo() const { return viewdf().units(); }

// ---- naming and management -----------------------------------------------------------

QString VlmTbModel::newsheetname(const std::optional<QString> &prename)
{
    // A proposed name is used when it is legal and free; otherwise it is dropped, not altered.
    // "2theta" (a leading digit) and a name already in the workbook both give way to the next
    // generated name. Each next() moves the generator on, so asking for a name changes the
    // workbook's state even if no sheet is added under it.
    QString candidate = prename && isLegalName(*prename) ? *prename : nextsheetname.next();
    while (contains(candidate))
        candidate = nextsheetname.next();
    return candidate;
}

QString VlmTbModel::yeildsheetname(const QString &basename) const
{
    // Unlike newsheetname this leaves the generator alone and does not check that basename is
    // legal. With "a" and "a_0" both taken, "a" becomes "a_0" and then "a_0_0".
    QString name = basename;
    while (contains(name))
        name += QStringLiteral("_0");
    return name;
}

SheetName VlmTbModel::addsheet(const std::optional<QString> &sheetname, VlmArray newdf)
{
    // The final name can differ from the proposed one, so callers must use the name in the
    // returned pair. As it is free in the workbook, the insert below does not replace a sheet. The
    // sheet gets its own copy of the name before it is moved into the map.
    const QString name = newsheetname(sheetname);
    newdf.setSheetname(name);
    insert(name, std::move(newdf));
    updateViewsheet(name);
    return {true, name};
}

bool VlmTbModel::updateViewsheet(const QString &sheetname)
{
    // The name is stored without looking it up; a name that is no sheet shows itself later, when
    // viewdf is used.
    currentdataindex = sheetname;
    return true;
}

bool VlmTbModel::deletesheet(const QString &sheetname)
{
    // The sheet goes first, so that empty() and first() below speak of the sheets that remain.
    // Deleting a sheet that is not current leaves the current one as it was.
    remove(sheetname);
    if (currentdataindex && *currentdataindex == sheetname) {
        if (empty())
            currentdataindex.reset();   // the last sheet went: no sheet is current
        else
            updateViewsheet(first().first);
    }
    return true;
}

bool VlmTbModel::updatesheetname(const QString &oldname, const QString &newname)
{
    // A sheet called "result" can be renamed when its "model" entry is "customized"; otherwise the
    // rename is declined with false, not an error. The entry is looked up for "result" alone, so
    // other sheets need not have one.
    if (oldname == QLatin1String("result")
        && at(oldname).attrinfo().at(QStringLiteral("model")) != Value(QStringLiteral("customized")))
        return false;
    VlmArray &sheet = at(oldname);
    // The new name becomes a store key and a file name; it must not hide another sheet.
    checkLegalName(newname, QStringLiteral("sheet name"));
    // Renaming a sheet to its own name is let through and runs the same steps. The checks stand
    // before the move below, so a refused name leaves the workbook as it was.
    if (newname != oldname && contains(newname))
        throw ValueError(QStringLiteral("sheet name %1 is already taken").arg(pyQuote(newname)));
    // The sheet is taken out into a local first, because the reference from at() ends with
    // remove(). The removal must come before the insert for the case where both names are equal:
    // the other way round, it would delete the renamed sheet.
    VlmArray moved = std::move(sheet);
    remove(oldname);
    VlmArray &stored = insert(newname, std::move(moved));
    stored.setSheetname(newname);
    updateViewsheet(newname);
    return true;
}

// ---- new and derived sheets ----------------------------------------------------------

namespace {

// The header of new empty sheets: "newCol1".., "None", "", "float64" per column.
NDArray emptyHeader(int cols)
{
    // One vector per header row, in the order names, plot roles, units, types. With cols 0 the
    // four rows are empty.
    std::vector<Scalar> names, labels, units, types;
    for (int j = 0; j < cols; ++j) {
        names.emplace_back(QStringLiteral("newCol%1").arg(j + 1));
        labels.emplace_back(QStringLiteral("None"));
        units.emplace_back(QString());
        types.emplace_back(QStringLiteral("float64"));
    }
    return NDArray::textRows({names, labels, units, types}, 20);
}

NDArray nanValues(int rows, int cols)
{
    // Tested before the casts below, which would turn -1 into a huge unsigned count. Zero rows or
    // columns are allowed.
    if (rows < 0 || cols < 0)
        throw ValueError("negative dimensions are not allowed");
    // Each factor is widened before the product: 100000 rows by 50000 columns are 5000000000
    // cells, more than a 32-bit int holds.
    return NDArray::matrix(rows, cols, std::vector<double>(size_t(rows) * size_t(cols), std::nan("")));
}

} // namespace

SheetName VlmTbModel::newtable(const std::optional<QString> &sheetname) { return addnewsheet(sheetname); }

SheetName VlmTbModel::addnewsheet(const std::optional<QString> &sheetname, int cols, int rows)
{
    // This method takes cols before rows, while nanValues takes rows before cols; swapping them
    // compiles and gives a transposed sheet.
    NDArray values = nanValues(rows, cols);
    VlmArray sheet(values, emptyHeader(cols));
    return addsheet(sheetname, std::move(sheet));
}

SheetName VlmTbModel::newsheetwithdata(const FrameInput &data, const FrameInput &htinfo,
                                       const std::optional<QString> &sheetname)
{
    VlmArray sheet(data, htinfo);
    return addsheet(sheetname, std::move(sheet));
}

// The common end of most derivations: a result that failed or carries no sheet adds nothing and
// leaves the current sheet in place. The proposed name still passes through newsheetname, so one
// that is not legal is replaced by a generated name.
SheetName VlmTbModel::addderived(const QString &proposedname, SheetResult<VlmArray> result)
{
    if (!result.ok || !result.payload) return {false, std::nullopt};
    return addsheet(proposedname, std::move(*result.payload));
}

SheetName VlmTbModel::datalookup(const Value &exper)
{
    // The text that selects the rows becomes part of the proposed name, so a value of another type
    // is refused before the lookup runs.
    if (!exper.isText())
        throw TypeError(QStringLiteral("can only concatenate str (not \"%1\") to str").arg(QLatin1String(exper.typeName())));
    // With "Sheet1" current and "a > 3" as the expression, the proposal is "Sheet1_a > 3". It
    // holds spaces and a sign, so it is not legal and the sheet gets a generated name.
    const QString proposed = currentName() + u'_' + exper.toString();
    return addderived(proposed, viewdf().datalookup(exper));
}

// Takes a lookup already made. The name comes from the sheet that is current at this call, so the
// sheet that was searched should still be the current one.
SheetName VlmTbModel::datalookup(const Value &exper, SheetResult<VlmArray> found)
{
    if (!exper.isText())
        throw TypeError(QStringLiteral("can only concatenate str (not \"%1\") to str").arg(QLatin1String(exper.typeName())));
    return addderived(currentName() + u'_' + exper.toString(), std::move(found));
}

SheetName VlmTbModel::valuecounts(int colindex) { return valuecounts(colindex, viewdf().valuecounts(colindex)); }

SheetName VlmTbModel::valuecounts(int colindex, SheetResult<VlmArray> result)
{
    // A failed count returns before mapindextocol is asked about the column index.
    if (!result.ok) return {false, std::nullopt};
    // If mapindextocol gives "a" for a column of "Sheet1", the proposal is "Sheet1_cola_counts".
    const QString proposed = QStringLiteral("%1_col%2_counts").arg(currentName(), viewdf().mapindextocol(colindex));
    return addderived(proposed, std::move(result));
}

SheetName VlmTbModel::pivottable(const QStringList &values, const QStringList &index, const QStringList &columns,
                                 frame::Agg aggfunc)
{
    return pivottable(viewdf().pivottable(values, index, columns, aggfunc));
}

SheetName VlmTbModel::pivottable(SheetResult<VlmArray> made)
{
    // A second pivot of "Sheet1" finds "Sheet1_pivot" taken and gets a generated name, as
    // newsheetname adds no suffix.
    return addderived(currentName() + QStringLiteral("_pivot"), std::move(made));
}

SheetName VlmTbModel::unpivottable(const std::optional<QStringList> &id_vars, const std::optional<QStringList> &value_vars,
                                   const std::optional<QString> &var_name, const QString &value_name,
                                   const Value &col_level, bool ignore_index)
{
    SheetResult<VlmArray> result = viewdf().unpivottable(id_vars, value_vars, var_name, value_name, col_level, ignore_index);
    return addderived(currentName() + QStringLiteral("_unpivot"), std::move(result));
}

SheetName VlmTbModel::mergetime(double value)
{
    // The derived sheet brings its own name in the payload, so this does not go through addderived
    // and repeats its test for a failed or empty result.
    SheetResult<DerivedSheet> result = viewdf().mergetime(value);
    if (!result.ok || !result.payload) return {false, std::nullopt};
    return addsheet(result.payload->name, std::move(result.payload->sheet));
}

// ---- concatenation and merge ------------------------------------------------------------

namespace {

// The header of a combined sheet: the frame's labels as names, "None" as plot roles, no
// units, the type names; texts of at most 20 characters.
NDArray plainHeader(const DataFrame &df)
{
    // The type names listed once: listed anew for each column, the side-by-side join of
    // two sheets of 4000 columns each took 2.5 s.
    const QStringList dtypes = df.dtypes();
    // The rows have the order used in emptyHeader. Labels are turned into text by str(), so
    // numbered columns get their numbers as names.
    std::vector<Scalar> names, labels, units, types;
    for (std::int64_t j = 0; j < df.cols(); ++j) {
        names.emplace_back(df.columns().at(j).str());
        labels.emplace_back(QStringLiteral("None"));
        units.emplace_back(QString());
        types.emplace_back(dtypes.at(j));
    }
    return NDArray::textRows({names, labels, units, types}, 20);
}

// Copies of the values frames of the named sheets, labelled by long name when colindex
// is "Name". Shallow copies share the arrays (for operations that only read them).
std::vector<DataFrame> sheetCopies(const VlmTbModel &book, const QStringList &sheets, const Value &colindex,
                                   bool deep = true)
{
    // The copies come in the order of the list, and a sheet listed twice gives two frames. The
    // relabelling loop relies on this: copies[k] belongs to sheets[k]. A colindex other than the
    // text "Name" keeps the frames' own labels.
    std::vector<DataFrame> copies;
    for (const QString &name : sheets) copies.push_back(book.at(name).data().copy(deep));
    if (colindex == Value(QStringLiteral("Name")))
        for (size_t k = 0; k < copies.size(); ++k) copies[k].setColumns(Index(book.at(sheets[qsizetype(k)]).names()));
    return copies;
}

} // namespace

// concatenated() is const and does the costly part; addconcatenated() alone changes the workbook.
// A caller can therefore run the first apart from the second, as with merged() and addmerged().
SheetName VlmTbModel::concattable(const Record &parm) { return addconcatenated(parm, concatenated(parm)); }

SheetName VlmTbModel::addconcatenated(const Record &parm, VlmArray sheet)
{
    // The list is joined with "_" right after the prefix: sheets "a" and "b" propose
    // "concateda_b".
    const QStringList sheetlist = parm.at(QStringLiteral("sheetlist")).asStringList();
    return addsheet(QStringLiteral("concated") + sheetlist.join(u'_'), std::move(sheet));
}

VlmArray VlmTbModel::concatenated(const Record &parm) const
{
    const QStringList sheetlist = parm.at(QStringLiteral("sheetlist")).asStringList();
    std::vector<DataFrame> copies = sheetCopies(*this, sheetlist, parm.at(QStringLiteral("colindex")));
    // Zero stacks the sheets' rows; a value that does not equal 0 puts the sheets side by side.
    const bool alongRows = parm.at(QStringLiteral("axis")) == Value(0);
    const Value join = parm.at(QStringLiteral("join"));
    frame::ConcatOptions options;
    options.axis = alongRows ? frame::Axis::Rows : frame::Axis::Columns;
    options.join = frame::joinHowFromName(join.isText() ? join.toString() : QString());
    options.ignore_index = parm.at(QStringLiteral("ignore_index")).truthy();
    const Value keysValue = parm.at(QStringLiteral("keys"));
    if (copies.empty()) throw ValueError("No objects to concatenate");

    // Keys tell the sheets apart in the result. Given keys are used in either direction; without
    // them a side-by-side join takes the sheet names, and a stacking of rows goes without keys. A
    // count below the number of sheets is refused, while surplus keys pass the test below.
    std::vector<Scalar> keys;
    if (!keysValue.isNull()) {
        for (const Value &k : keysValue.toList()) keys.push_back(Scalar::fromValue(k));
    } else if (!alongRows) {
        for (const QString &name : sheetlist) keys.emplace_back(name);
    }
    // Fewer keys than sheets would leave the sheets without a key out of the result.
    if ((!keysValue.isNull() || !alongRows) && keys.size() < copies.size())
        throw ValueError(QStringLiteral("%1 keys for %2 sheets: every sheet needs a key").arg(keys.size()).arg(copies.size()));
    if (!keysValue.isNull() || !alongRows) options.keys = keys;

    DataFrame result = frame::concat(copies, options);
    if (alongRows) {
        // The key and the row's number within its sheet (or the new row number) become
        // leading columns.
        if (!keysValue.isNull()) result.reset_index(false, frame::inplace);
    } else if (!options.ignore_index) {
        // Joined side by side, a column is labelled by a key and its old label. The levels become
        // one text: key "A" and label "x" give "A_x". With ignore_index set this step is skipped
        // and the labels stay as concat() made them.
        std::vector<Scalar> flat;
        for (std::int64_t j = 0; j < result.cols(); ++j) {
            QStringList parts;
            for (const Scalar &level : result.columns().tupleAt(j)) {
                // A level that is not text stops the join. The position reported counts from 0, so
                // a numbered column under a text key is item 1.
                if (!level.isText())
                    throw TypeError(QStringLiteral("sequence item %1: expected str instance, %2 found")
                                        .arg(parts.size()).arg(QLatin1String(level.typeName())));
                parts << level.toText();
            }
            flat.emplace_back(parts.join(u'_'));
        }
        result.setColumns(Index(flat));
    }
    // The header is built last, from the finished frame, so its names match the flattened labels
    // and any columns that reset_index added.
    return VlmArray(result, plainHeader(result));
}

SheetName VlmTbModel::mergetable(const Record &parm) { return addmerged(parm, merged(parm)); }

SheetName VlmTbModel::addmerged(const Record &parm, VlmArray sheet)
{
    // Sheets "a" and "b" propose "mergeded_a_b". If that name is taken, newsheetname supplies
    // another.
    const QString left = parm.at(QStringLiteral("left")).asString();
    const QString right = parm.at(QStringLiteral("right")).asString();
    return addsheet(QStringLiteral("mergeded_%1_%2").arg(left, right), std::move(sheet));
}

VlmArray VlmTbModel::merged(const Record &parm) const
{
    const QString left = parm.at(QStringLiteral("left")).asString();
    const QString right = parm.at(QStringLiteral("right")).asString();
    // The merge builds every column of its result anew and never writes into its inputs.
    const std::vector<DataFrame> copies = sheetCopies(*this, {left, right}, parm.at(QStringLiteral("colindex")), false);
    // Every other entry is a keyword of the frame merge.
    Record kwargs;
    // "left", "right" and "colindex" are used up here, so they are held back from mergeOptions.
    // The other entries go on unchanged, and what they may be is for mergeOptions to decide.
    for (const auto &[key, value] : parm)
        if (key != QLatin1String("left") && key != QLatin1String("right") && key != QLatin1String("colindex"))
            kwargs.insert(key, value);
    // copies[0] is the left sheet and copies[1] the right one, from the order of the list above.
    // Exchanging them changes the meaning of a one-sided merge.
    const DataFrame result = frame::merge(copies[0], copies[1], frame::mergeOptions(kwargs));
    return VlmArray(result, plainHeader(result));
}

// ---- the frame encoding ----------------------------------------------------------------
//
// A frame is a group: attributes "frame" (format number), "shape" [rows, cols] and
// "dtypes" (pandas' type name per column); child "index" and "columns" (labels) and one
// child "c<j>" per column. See docs/file-formats.md.

namespace {

// writeframe stores this number and readframe demands the same one, so raising it makes readframe
// refuse frames already stored unless it learns to take both.
constexpr qint64 kFrameFormat = 1;

h5::Filters storeFilters() { return h5::Filters::blosc(9, true, h5::Filters::BloscCompressor::BloscLZ); }

template <class V, class T = typename V::value_type>
void putArray(const h5::Group &g, const QString &name, const V &v)
{
    // HDF5 allows no chunk of length 0, and filters need chunked storage, so an empty array is
    // written contiguous and without a filter. The stored type follows the vector's element type
    // and must be the one getArray is asked for on reading.
    const h5::Shape shape{v.size()};
    if (v.empty())
        g.createDataset(name, h5::dtypeOf<T>(), shape, h5::Storage::contiguous());
    else
        g.createDataset<T>(name, v.data(), shape, h5::Storage::chunked(storeFilters()));
}

// Being noreturn, it can close a branch or a whole function, such as getColumn, without a return
// value after it.
[[noreturn]] void badFrame(const h5::Group &g, const QString &why)
{
    throw FormatError(QStringLiteral("%1 in \"%2\" is not a stored frame: %3").arg(g.path(), g.fileName(), why));
}

template <class T>
std::vector<T> getArray(const h5::Group &g, const QString &name, h5::DType type, std::uint64_t n)
{
    // The node must be there, hold exactly the expected type and be a single row of n values
    // before anything is read. No conversion takes place. Callers index the result up to n without
    // testing its length again, so these checks carry their loops.
    if (!g.exists(name) || g.kind(name) != h5::NodeKind::Dataset) badFrame(g, QStringLiteral("no array \"%1\"").arg(name));
    const h5::Dataset d = g.dataset(name);
    if (d.dtype() != type) badFrame(g, QStringLiteral("\"%1\" holds %2").arg(name, QLatin1String(h5::dtypeName(d.dtype()))));
    if (d.rank() != 1 || d.size() != n)
        badFrame(g, QStringLiteral("\"%1\" holds %2 values, not %3").arg(name).arg(d.size()).arg(n));
    return d.read<T>();
}

// Cell kinds of object columns.
enum : std::uint8_t { kNone = 0, kBool, kInt, kFloat, kText, kTimestamp };

// Scalars of any kinds: "kind" per cell, "int" (bools, ints, timestamps), "float",
// and "text" holding only the text cells in order.
void putScalars(const h5::Group &parent, const QString &name, const std::vector<Scalar> &cells)
{
    const h5::Group g = parent.createGroup(name);
    // The kind numbers go into the file, so the enum's values must keep their meaning: a new kind
    // belongs at the end. The cells 1.5, "a", missing, 7 are stored as kind 3, 4, 0, 2, int 0, 0,
    // 0, 7, float 1.5, 0, 0, 0 and the single text "a".
    std::vector<std::uint8_t> kinds(cells.size(), kNone);
    std::vector<std::int64_t> ints(cells.size(), 0);
    std::vector<double> floats(cells.size(), 0.0);
    QStringList texts;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Scalar &c = cells[i];
        switch (c.kind()) {
        case Scalar::Kind::None: break;
        case Scalar::Kind::Bool: kinds[i] = kBool; ints[i] = c.toBool() ? 1 : 0; break;
        // Integers have an array of their own instead of sharing the float one, since a double
        // cannot hold each 64-bit integer exactly. Timestamps go there too, as nanosecond counts.
        case Scalar::Kind::Int: kinds[i] = kInt; ints[i] = c.toInt(); break;
        case Scalar::Kind::Float: kinds[i] = kFloat; floats[i] = c.toDouble(); break;
        case Scalar::Kind::Text: kinds[i] = kText; texts << c.toText(); break;
        case Scalar::Kind::Timestamp: kinds[i] = kTimestamp; ints[i] = c.timestampNs(); break;
        }
    }
    putArray(g, QStringLiteral("kind"), kinds);
    putArray(g, QStringLiteral("int"), ints);
    putArray(g, QStringLiteral("float"), floats);
    g.createTextArray(QStringLiteral("text"), texts);
}

std::vector<Scalar> getScalars(const h5::Group &parent, const QString &name, std::uint64_t n)
{
    if (!parent.exists(name) || parent.kind(name) != h5::NodeKind::Group)
        badFrame(parent, QStringLiteral("no cells \"%1\"").arg(name));
    const h5::Group g = parent.group(name);
    // The three arrays must each hold n cells, so one index serves them in the loop below. The
    // text array has its own length, which is known to fit only when the loop is done.
    const auto kinds = getArray<std::uint8_t>(g, QStringLiteral("kind"), h5::DType::UInt8, n);
    const auto ints = getArray<std::int64_t>(g, QStringLiteral("int"), h5::DType::Int64, n);
    const auto floats = getArray<double>(g, QStringLiteral("float"), h5::DType::Float64, n);
    if (!g.exists(QStringLiteral("text"))) badFrame(g, QStringLiteral("no texts"));
    const QStringList texts = g.dataset(QStringLiteral("text")).readTexts();
    std::vector<Scalar> out;
    out.reserve(size_t(n));
    // Position of the next unread text. It moves on at text cells alone, which is how the shorter
    // text array is matched to the cells again.
    qsizetype t = 0;
    for (size_t i = 0; i < size_t(n); ++i) {
        switch (kinds[i]) {
        case kNone: out.emplace_back(); break;
        // The comparison gives a bool, so the cell comes back as a truth value; ints[i] by itself
        // would make it an integer.
        case kBool: out.emplace_back(ints[i] != 0); break;
        case kInt: out.emplace_back(ints[i]); break;
        case kFloat: out.emplace_back(floats[i]); break;
        case kText:
            if (t >= texts.size()) badFrame(g, QStringLiteral("fewer texts than text cells"));
            out.emplace_back(texts.at(t++));
            break;
        case kTimestamp: out.emplace_back(Scalar::timestamp(ints[i])); break;
        default: badFrame(g, QStringLiteral("unknown cell kind %1").arg(kinds[i]));
        }
    }
    // Texts left over mean that the kinds and the texts do not belong together, so the cells are
    // refused although each of them could be read.
    if (t != texts.size()) badFrame(g, QStringLiteral("more texts than text cells"));
    return out;
}

void putColumn(const h5::Group &parent, const QString &name, const Column &c)
{
    using frame::DType;
    // Int64 and Datetime columns are both stored as plain 64-bit integers, and nothing in the
    // array tells them apart. The type name kept beside them, in the "dtypes" attribute of the
    // frame or its labels, decides how they are read.
    switch (c.dtype()) {
    case DType::Float64: putArray(parent, name, c.f64()); break;
    case DType::Float32: putArray(parent, name, c.f32()); break;
    case DType::Int64: putArray(parent, name, c.i64()); break;
    case DType::Bool: putArray(parent, name, c.b()); break;
    case DType::Datetime: putArray(parent, name, c.ns()); break;
    case DType::Object: putScalars(parent, name, c.obj()); break;
    case DType::Category: {
        const h5::Group g = parent.createGroup(name);
        // A category column is a group: one code per row, and the table of distinct values once.
        // With the table "a", "b", the rows "b", "a", "b" have the codes 1, 0, 1.
        putArray(g, QStringLiteral("codes"), c.cat().codes);
        putScalars(g, QStringLiteral("categories"), c.cat().categories->values);
        g.attrs().writeBool(QStringLiteral("ordered"), c.cat().categories->ordered);
        break;
    }
    }
}

ColumnPtr getColumn(const h5::Group &parent, const QString &name, frame::DType type, std::uint64_t n)
{
    using frame::DType;
    switch (type) {
    case DType::Float64: return Column::float64(getArray<double>(parent, name, h5::DType::Float64, n));
    case DType::Float32: return Column::float32(getArray<float>(parent, name, h5::DType::Float32, n));
    case DType::Int64: return Column::int64(getArray<std::int64_t>(parent, name, h5::DType::Int64, n));
    case DType::Bool: {
        // Truth values are stored as bytes. A byte other than 0 or 1 is refused here, before the
        // column is made from them.
        auto v = getArray<std::uint8_t>(parent, name, h5::DType::UInt8, n);
        for (std::uint8_t &b : v)
            if (b > 1) badFrame(parent, QStringLiteral("\"%1\" holds a truth value other than 0 and 1").arg(name));
        return Column::boolean(std::move(v));
    }
    case DType::Datetime: return Column::datetime(getArray<std::int64_t>(parent, name, h5::DType::Int64, n));
    case DType::Object: return Column::object(getScalars(parent, name, n));
    case DType::Category: {
        if (!parent.exists(name) || parent.kind(name) != h5::NodeKind::Group)
            badFrame(parent, QStringLiteral("no categories \"%1\"").arg(name));
        const h5::Group g = parent.group(name);
        auto codes = getArray<std::int32_t>(g, QStringLiteral("codes"), h5::DType::Int32, n);
        // The number of categories is not recorded by itself; it is read from the length of the
        // "kind" array, which has one entry per category. getScalars then holds the other arrays
        // to that length.
        const h5::Dataset cats = g.group(QStringLiteral("categories")).dataset(QStringLiteral("kind"));
        auto table = std::make_shared<frame::Categories>();
        table->values = getScalars(g, QStringLiteral("categories"), cats.size());
        table->ordered = g.attrs().readBool(QStringLiteral("ordered"));
        // Codes index the table, so they are checked before the column is built. With three
        // categories -1 to 2 are accepted; -1 points at no entry and is the mark pandas uses for a
        // missing value.
        for (std::int32_t code : codes)
            if (code < -1 || code >= std::int32_t(table->values.size()))
                badFrame(g, QStringLiteral("a category code outside the categories"));
        return Column::category(std::move(codes), std::move(table));
    }
    }
    // Reached for a type that the switch has no case for; each case above returns or raises an
    // error.
    badFrame(parent, QStringLiteral("unknown column type"));
}

frame::DType dtypeNamed(const h5::Group &g, const QString &name)
{
    // The two lists are matched by position, so a new type must be added at the same place in
    // both, and given a case in putColumn and getColumn. The texts must be those that dtypes() and
    // dtypeName() give, since these are what is stored.
    static const QStringList names{QStringLiteral("float64"), QStringLiteral("float32"), QStringLiteral("int64"),
                                   QStringLiteral("bool"), QStringLiteral("object"), QStringLiteral("datetime64[ns]"),
                                   QStringLiteral("category")};
    static const frame::DType types[] = {frame::DType::Float64, frame::DType::Float32, frame::DType::Int64,
                                         frame::DType::Bool, frame::DType::Object, frame::DType::Datetime,
                                         frame::DType::Category};
    const qsizetype i = names.indexOf(name);
    if (i < 0) badFrame(g, QStringLiteral("unknown column type \"%1\"").arg(name));
    return types[i];
}

// Labels: the range form as three numbers, or one column per level, with the name.
void putLabels(const h5::Group &parent, const QString &name, const Index &ix)
{
    const h5::Group g = parent.createGroup(name);
    const auto a = g.attrs();
    a.writeInt(QStringLiteral("size"), ix.size());
    // The name is stored as a list of one cell, so it keeps its kind: missing, text or number.
    putScalars(g, QStringLiteral("name"), {ix.name()});
    if (ix.isRange()) {
        a.writeText(QStringLiteral("form"), QStringLiteral("range"));
        // The range is recovered from its first two labels: 10, 12, 14 give start 10 and step 2. A
        // single label has no second one to measure from and gets step 1; an empty range gets
        // start 0 and step 1.
        const std::int64_t start = ix.size() > 0 ? ix.at(0).toInt() : 0;
        const std::int64_t step = ix.size() > 1 ? ix.at(1).toInt() - start : 1;
        a.writeInt(QStringLiteral("start"), start);
        a.writeInt(QStringLiteral("step"), step);
        return;
    }
    a.writeText(QStringLiteral("form"), QStringLiteral("labels"));
    const int levels = ix.nlevels();
    QStringList types;
    // Labels of one level keep their column type. With several levels each is taken out of the
    // tuples and stored as cells of any kind, hence the type "object" for each.
    if (levels == 1) {
        const ColumnPtr labels = ix.values();
        types << labels->dtypeName();
        putColumn(g, QStringLiteral("level0"), *labels);
    } else {
        for (int k = 0; k < levels; ++k) {
            std::vector<Scalar> level;
            level.reserve(size_t(ix.size()));
            for (std::int64_t i = 0; i < ix.size(); ++i) level.push_back(ix.tupleAt(i)[size_t(k)]);
            types << QStringLiteral("object");
            putScalars(g, QStringLiteral("level%1").arg(k), level);
        }
    }
    // The length of this list also tells getLabels how many levels there are.
    a.writeTexts(QStringLiteral("dtypes"), types);
}

Index getLabels(const h5::Group &parent, const QString &name)
{
    if (!parent.exists(name) || parent.kind(name) != h5::NodeKind::Group)
        badFrame(parent, QStringLiteral("no labels \"%1\"").arg(name));
    const h5::Group g = parent.group(name);
    const auto a = g.attrs();
    const qint64 size = a.readInt(QStringLiteral("size"));
    if (size < 0) badFrame(g, QStringLiteral("a negative number of labels"));
    const std::vector<Scalar> labelName = getScalars(g, QStringLiteral("name"), 1);
    const QString form = a.readText(QStringLiteral("form"));
    Index ix;
    if (form == QLatin1String("range")) {
        const qint64 start = a.readInt(QStringLiteral("start"));
        const qint64 step = a.readInt(QStringLiteral("step"));
        // A step of 0 would describe no proper range, so it is refused before the range is made.
        if (step == 0) badFrame(g, QStringLiteral("a label range with step 0"));
        // The end lies one step beyond the last label: start 10, step 2 and size 3 give the end 16
        // and the labels 10, 12, 14. The length is compared afterwards, in case the stored numbers
        // do not yield the stored size.
        ix = Index::range(start, start + step * size, step);
        if (ix.size() != size) badFrame(g, QStringLiteral("a label range of the wrong length"));
    } else if (form == QLatin1String("labels")) {
        const QStringList types = a.readTexts(QStringLiteral("dtypes"));
        if (types.isEmpty()) badFrame(g, QStringLiteral("labels without levels"));
        if (types.size() == 1) {
            ix = Index(getColumn(g, QStringLiteral("level0"), dtypeNamed(g, types.at(0)), std::uint64_t(size)));
        } else {
            // Starts with one empty tuple per label. The levels are then read in order and each
            // appends its value, so position k of a tuple is level k.
            std::vector<std::vector<Scalar>> tuples{size_t(size)};
            for (int k = 0; k < types.size(); ++k) {
                const ColumnPtr level = getColumn(g, QStringLiteral("level%1").arg(k), dtypeNamed(g, types.at(k)),
                                                  std::uint64_t(size));
                for (qint64 i = 0; i < size; ++i) tuples[size_t(i)].push_back(level->at(i));
            }
            ix = Index::fromTuples(tuples);
        }
    } else {
        badFrame(g, QStringLiteral("unknown label form \"%1\"").arg(form));
    }
    // The name is set last, because both forms above assign a new index to ix.
    ix.setName(labelName.front());
    return ix;
}

} // namespace

void writeframe(const h5::Group &parent, const QString &key, const DataFrame &df)
{
    const h5::Group g = parent.requireGroup(key);
    const auto a = g.attrs();
    a.writeInt(QStringLiteral("frame"), kFrameFormat);
    a.writeArray<std::int64_t>(QStringLiteral("shape"), std::vector<std::int64_t>{df.rows(), df.cols()});
    a.writeTexts(QStringLiteral("dtypes"), df.dtypes());
    putLabels(g, QStringLiteral("index"), df.index());
    putLabels(g, QStringLiteral("columns"), df.columns());
    // Columns are stored under their position, not their label: labels can repeat, be numbers or
    // hold a "/", none of which would serve as an HDF5 name. The labels themselves are in the
    // "columns" group.
    for (std::int64_t j = 0; j < df.cols(); ++j)
        putColumn(g, QStringLiteral("c%1").arg(j), *df.columnAt(j));
}

DataFrame readframe(const h5::Group &parent, const QString &key)
{
    const h5::Group g = parent.group(key);
    const auto a = g.attrs();
    // The format is settled before anything else is read, so a group of another kind or format is
    // reported as such and not as a missing part.
    if (!a.contains(QStringLiteral("frame"))) badFrame(g, QStringLiteral("no frame format"));
    if (a.readInt(QStringLiteral("frame")) != kFrameFormat)
        badFrame(g, QStringLiteral("frame format %1 is not known").arg(a.readInt(QStringLiteral("frame"))));
    const auto shape = a.readArray<std::int64_t>(QStringLiteral("shape"));
    // Negative sizes are refused here because the casts further down would turn them into huge
    // unsigned ones.
    if (shape.size() != 2 || shape[0] < 0 || shape[1] < 0) badFrame(g, QStringLiteral("a bad shape"));
    const QStringList types = a.readTexts(QStringLiteral("dtypes"));
    if (types.size() != shape[1]) badFrame(g, QStringLiteral("one type per column is needed"));
    const Index index = getLabels(g, QStringLiteral("index"));
    const Index columns = getLabels(g, QStringLiteral("columns"));
    if (index.size() != shape[0] || columns.size() != shape[1])
        badFrame(g, QStringLiteral("labels that do not fit the shape"));
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols;
    cols.reserve(size_t(shape[1]));
    // The columns first get their numbers as labels, which are distinct. The stored labels, which
    // can repeat or have several levels, replace them once the frame is built.
    for (std::int64_t j = 0; j < shape[1]; ++j)
        cols.emplace_back(Scalar(j), getColumn(g, QStringLiteral("c%1").arg(j), dtypeNamed(g, types.at(j)),
                                               std::uint64_t(shape[0])));
    DataFrame df = DataFrame::fromColumns(cols, index);
    df.setColumns(columns);
    return df;
}

// ---- sheets in stores ------------------------------------------------------------------

std::vector<std::vector<double>> fitdataRows(const FitData &fitdata)
{
    const NdArray m = fitdata.toMatrix();
    const std::size_t rows = m.shape()[0], cols = m.shape()[1];
    // v points into m, so m must stay alive while the rows are copied. The array lies row after
    // row: in a 2 x 3 array, row 1 is the elements 3 to 5.
    const double *v = m.data<double>();
    std::vector<std::vector<double>> out;
    out.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) out.emplace_back(v + r * cols, v + (r + 1) * cols);
    return out;
}

namespace {

// The fit data as the frame stored under "fitdata": one float64 column per column of
// the array, default labels.
DataFrame fitdataFrame(const FitData &fitdata)
{
    // An array is read by its columns, so one left to be made is not made for this.
    const FitData m = fitdata.isMatrix() ? fitdata : FitData(fitdata.toMatrix());
    // Fit data without rows is stored as a 0 x 0 frame, so its number of columns is not kept.
    if (m.matrixShape().first == 0) return DataFrame::fromArray(NDArray::matrix(0, 0, {}));
    std::vector<std::vector<double>> cols = m.columns();
    std::vector<std::pair<Scalar, frame::ColumnInput>> columns;
    columns.reserve(cols.size());
    for (std::size_t j = 0; j < cols.size(); ++j)
        columns.emplace_back(Scalar(std::int64_t(j)), frame::ColumnInput(std::move(cols[j])));
    return DataFrame::fromColumns(columns);
}

// The attribute of a "fitdata" group that says the fit data was a list of arrays (one
// a row), so that it is read back as such: without it, a merged result's list came back
// as one matrix after the project was saved and opened again. Stores without it read as
// before.
const QString kFitShape = QStringLiteral("vlmfitshape");
// Reading compares the whole text, so a changed wording would make lists already stored come back
// as a matrix.
const QString kListOfArrays = QStringLiteral("list of arrays");

bool isListOfArrays(const FitData &fitdata)
{
    // An empty list, and one in which a row is not an array, get no mark and are read back as a
    // matrix.
    if (fitdata.isMatrix() || !fitdata.isList() || fitdata.toList().empty())
        return false;
    for (const Value &row : fitdata.toList())
        if (!row.isArray())
            return false;
    return true;
}

} // namespace

void writestoredsheet(const h5::Group &parent, const QString &key, const VlmArray &sheet)
{
    // key can be a path: savefolderstore passes the workbook's name, "/" and the sheet's name.
    const h5::Group g = parent.requireGroup(key);
    // Fit data is checked first, so a sheet that cannot be stored leaves nothing behind.
    std::optional<DataFrame> fit;
    if (!sheet.fitdata.isNull()) fit = fitdataFrame(sheet.fitdata);
    writeframe(g, QStringLiteral("df"), sheet.data());
    writeframe(g, QStringLiteral("dfinfo"), sheet.htinfo());
    // The sheet's information record hangs on the "df" group, so it can be written only after
    // writeframe has made that group. The shape mark on "fitdata" below depends on the same order.
    g.group(QStringLiteral("df")).attrs().write(QStringLiteral("metadata"), Value(sheet.attrinfo()));
    if (fit) {
        writeframe(g, QStringLiteral("fitdata"), *fit);
        if (isListOfArrays(sheet.fitdata))
            g.group(QStringLiteral("fitdata")).attrs().writeText(kFitShape, kListOfArrays);
    }
}

VlmArray readstoredsheet(const h5::Group &sheetgroup)
{
    // The values and their metadata must be readable, and an error here goes to the caller. The
    // header table below is the one part whose errors are caught.
    const DataFrame values = readframe(sheetgroup, QStringLiteral("df"));
    const Record metadata = sheetgroup.group(QStringLiteral("df")).attrs().readRecord(QStringLiteral("metadata"));
    std::optional<DataFrame> header;
    try {
        header = readframe(sheetgroup, QStringLiteral("dfinfo"));
    } catch (const Error &) {
        // A missing or unreadable header table: the sheet builds its default one.
    }
    VlmArray sheet(values, header ? FrameInput(*header) : FrameInput());
    sheet.setAttrinfo(metadata);
    if (sheetgroup.exists(QStringLiteral("fitdata")) && sheetgroup.kind(QStringLiteral("fitdata")) == h5::NodeKind::Group) {
        const DataFrame fit = readframe(sheetgroup, QStringLiteral("fitdata"));
        const std::size_t rows = std::size_t(fit.rows()), cols = std::size_t(fit.cols());
        std::vector<double> flat(rows * cols);
        for (std::size_t j = 0; j < cols; ++j) {
            const std::vector<double> c = fit.columnAt(std::int64_t(j))->toDoubles();
            // The frame is read by columns but the array is laid out by rows: in a 2 x 3 array,
            // row 1 of column 2 goes to 1 * 3 + 2 = 5.
            for (std::size_t r = 0; r < rows; ++r) flat[r * cols + j] = c[r];
        }
        const h5::Attributes attrs = sheetgroup.group(QStringLiteral("fitdata")).attrs();
        // Both the attribute and its text must match; otherwise the numbers become one matrix. The
        // list form cuts the same flat numbers into one array per row.
        if (attrs.contains(kFitShape) && attrs.readText(kFitShape) == kListOfArrays) {
            List list;
            list.reserve(rows);
            for (std::size_t r = 0; r < rows; ++r)
                list.emplace_back(NumArray(flat.begin() + std::ptrdiff_t(r * cols), flat.begin() + std::ptrdiff_t((r + 1) * cols)));
            sheet.fitdata = Value(std::move(list));
        } else {
            sheet.fitdata = FitData(NdArray::fromVector(std::move(flat), NdArray::Shape{rows, cols}));
        }
    }
    return sheet;
}

// ---- stores ----------------------------------------------------------------------------

void VlmTbModel::checkSheetNames() const
{
    for (const auto &[name, sheet] : *this)
        checkLegalName(name, QStringLiteral("sheet name"));
}

QString VlmTbModel::savevlmtable(const QString &fileobj) const
{
    // Names are checked before the file aside is opened, so an illegal one costs no writing.
    checkSheetNames();
    // Written aside and renamed over the old file: a failed save keeps the old one.
    AtomicFile out(fileobj);
    {
        h5::File store = h5::File::create(out.path(), fileobj);
        const auto a = store.attrs();
        a.writeText(QStringLiteral("vlmlog"), vlmlog);
        a.writeText(QStringLiteral("version"), version);
        // Records the sheets in the workbook's order, which the groups alone would not show, since
        // HDF5 lists them by name unless told otherwise.
        a.writeTexts(QStringLiteral("sheetlist"), datalist());
        for (const QString &name : datalist())
            writestoredsheet(store.root(), name, at(name));
        // The store is closed before the commit, so the file is complete when it takes the place
        // of the old one. An exception before commit() leaves the target as it was.
        store.close();
    }
    out.commit();
    return fileobj;
}

h5::File &VlmTbModel::savefolderstore(h5::File &store, const QString &tablename) const
{
    // The workbook's group is one component of the store's keys.
    if (tablename.isEmpty() || tablename.contains(u'/') || tablename == QLatin1String(".")
        || tablename == QLatin1String(".."))
        throw ValueError(QStringLiteral("table name %1 cannot name a group of the store").arg(pyQuote(tablename)));
    // This writes into a store that the caller opened and that stays open. There is no file aside
    // here, so the checks on the names come before the first group is made.
    checkSheetNames();
    const h5::Group root = store.root();
    for (const QString &name : datalist())
        writestoredsheet(root, tablename + u'/' + name, at(name));
    // Asked for again after the loop, so that a workbook without sheets still gets its group and
    // an empty sheet list. Unlike savevlmtable, no version is written here.
    const h5::Group g = root.requireGroup(tablename);
    g.attrs().writeText(QStringLiteral("vlmlog"), vlmlog);
    g.attrs().writeTexts(QStringLiteral("sheetlist"), datalist());
    return store;
}

// ---- exports ---------------------------------------------------------------------------

QStringList excelSheetNames(const QStringList &names)
{
    // Excel allows a worksheet name of at most 31 characters. The result has one name per input in
    // the same order, which to_excel relies on when it pairs them by position.
    constexpr qsizetype kMaxLength = 31;
    QStringList out;
    QSet<QString> taken;   // Excel compares worksheet names without case
    for (const QString &name : names) {
        QString n = name;
        for (QChar &c : n)
            if (QStringLiteral("[]:*?/\\").contains(c)) c = u'_';
        // Excel refuses an apostrophe at either end of a worksheet name but takes it inside, so
        // just the ends are replaced.
        if (n.startsWith(u'\'')) n[0] = u'_';
        if (n.endsWith(u'\'')) n[n.size() - 1] = u'_';
        // "History" is reserved by Excel in any case of letters, and a worksheet needs some name,
        // so both cases get a "_".
        if (n.isEmpty() || n.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) n += QStringLiteral("_");
        n.truncate(kMaxLength);
        // The suffix replaces the tail when room is short: a second name with the same first 31
        // characters keeps 29 of them and ends in "~1". Each turn works on the last attempt, so
        // suffixes can add up: "Data", "data", "DATA" become "Data", "data~1", "DATA~1~2".
        for (int k = 1; taken.contains(n.toLower()); ++k) {
            const QString suffix = QStringLiteral("~%1").arg(k);
            n = n.left(kMaxLength - suffix.size()) + suffix;
        }
        taken.insert(n.toLower());
        out << n;
    }
    return out;
}

void VlmTbModel::to_excel(frame::ExcelWriter &writer, bool index) const
{
    checkSheetNames();
    const QStringList names = datalist();
    const QStringList worksheets = excelSheetNames(names);
    for (qsizetype k = 0; k < names.size(); ++k)
        at(names[k]).to_excel(writer, index, worksheets[k]);
}

namespace {

// The file a path leads to (device and inode), nothing when there is none.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString &path)
{
    // stat follows symbolic links, so two paths that lead to one file give the same pair. A
    // failure of any kind counts as no file.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

} // namespace

void VlmTbModel::to_csv(const QString &basename, bool index) const
{
    checkSheetNames();
    // Sheet names that differ only by case name one file in a folder that does not tell
    // case apart (a USB stick, a Windows share): the later sheet replaced the earlier
    // one's file and the export reported success. A sheet whose file is one this export
    // wrote already is refused before anything replaces it.
    std::vector<std::pair<QString, std::pair<dev_t, ino_t>>> written;
    for (const QString &name : datalist()) {
        const QString path = basename + u'_' + name + QStringLiteral(".csv");
        // The test must come before the write, which would replace the earlier sheet's contents. A
        // file that was there before the export is not in the list and is replaced as usual.
        if (const auto id = fileIdentity(path))
            for (const auto &[earlier, earlierId] : written)
                if (earlierId == *id)
                    throw IOError(QStringLiteral("cannot write sheet %1 to \"%2\": in this folder it is the file of sheet "
                                                 "%3, written already (the folder does not tell upper from lower case)")
                                      .arg(pyQuote(name), path, pyQuote(earlier)));
        at(name).to_csv(path, index);
        // The identity is taken after the write, because a new file has none before it and a
        // replaced file may have changed its own.
        if (const auto id = fileIdentity(path)) written.emplace_back(name, *id);
    }
}

namespace {

struct MatVarDeleter {
    void operator()(matvar_t *v) const { Mat_VarFree(v); }
};
using MatVar = std::unique_ptr<matvar_t, MatVarDeleter>;

// A char row: UTF-8 bytes, one element per character, as SciPy and MATLAB read them.
MatVar charVar(const char *name, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // The length counts characters, not bytes or UTF-16 units: "µm" has the dimensions 1 x 2
    // although its UTF-8 form has three bytes. A character that needs two QChars counts once. An
    // empty text becomes a 0 x 0 array.
    const size_t chars = size_t(text.toUcs4().size());
    size_t dims[2] = {chars == 0 ? size_t(0) : size_t(1), chars};
    return MatVar(Mat_VarCreate(name, MAT_C_CHAR, MAT_T_UTF8, 2, dims, bytes.data(), 0));
}

template <class T>
MatVar numericVar(const char *name, matio_classes cls, matio_types type, size_t rows, size_t cols,
                  const std::vector<T> &columnMajor, int options = 0)
{
    // matio takes the data as a non-const pointer but copies it unless told not to by an option,
    // so passing a temporary vector is fine. The vector must hold rows * cols values, as matio
    // reads that many.
    size_t dims[2] = {rows, cols};
    return MatVar(Mat_VarCreate(name, cls, type, 2, dims, const_cast<T *>(columnMajor.data()), options));
}

// One cell of a mixed sheet: a number or truth value as a 1 x 1 array, a text as a
// char row, a timestamp as its text, a missing value as an empty array.
MatVar cellVar(const Scalar &v)
{
    // The elements get no name, since the cells of a MATLAB cell array are found by position.
    switch (v.kind()) {
    case Scalar::Kind::None: return numericVar<double>(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 0, 0, {});
    case Scalar::Kind::Bool:
        // A MATLAB logical is stored as an 8-bit integer with the logical flag; without the flag
        // it would load as a number.
        return numericVar<std::uint8_t>(nullptr, MAT_C_UINT8, MAT_T_UINT8, 1, 1, {std::uint8_t(v.toBool())},
                                        MAT_F_LOGICAL);
    // An integer stays a 64-bit integer, as SciPy writes a Python int: as a double, one
    // beyond 2^53 (a count, an index) came back changed.
    case Scalar::Kind::Int: return numericVar<std::int64_t>(nullptr, MAT_C_INT64, MAT_T_INT64, 1, 1, {v.toInt()});
    case Scalar::Kind::Float: return numericVar<double>(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 1, 1, {v.toDouble()});
    case Scalar::Kind::Text: return charVar(nullptr, v.toText());
    case Scalar::Kind::Timestamp: return charVar(nullptr, v.str());
    }
    return {};
}

template <class T, class Get>
std::vector<T> columnMajor(const NDArray &values, Get get)
{
    // An array of one dimension counts as a single column. MATLAB lays arrays out column after
    // column while the source lies row after row: in a 2 x 3 array, row 1 of column 0 moves from
    // position 3 to position 1.
    const size_t rows = size_t(values.rows()), cols = size_t(values.ndim() == 2 ? values.cols() : 1);
    std::vector<T> out(rows * cols);
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) out[c * rows + r] = get(r * cols + c);
    return out;
}

MatVar sheetVar(const QByteArray &name, const NDArray &values)
{
    const size_t rows = size_t(values.rows()), cols = size_t(values.ndim() == 2 ? values.cols() : 1);
    const frame::Column &flat = values.flat();
    // A sheet whose values share one numeric or truth type becomes a plain matrix of that type.
    // The others fall through to the cell array below, where each value is converted by itself.
    switch (values.dtype()) {
    case frame::DType::Float64:
        return numericVar(name.constData(), MAT_C_DOUBLE, MAT_T_DOUBLE, rows, cols,
                          columnMajor<double>(values, [&](size_t i) { return flat.f64()[i]; }));
    case frame::DType::Float32:
        return numericVar(name.constData(), MAT_C_SINGLE, MAT_T_SINGLE, rows, cols,
                          columnMajor<float>(values, [&](size_t i) { return flat.f32()[i]; }));
    case frame::DType::Int64:
        return numericVar(name.constData(), MAT_C_INT64, MAT_T_INT64, rows, cols,
                          columnMajor<std::int64_t>(values, [&](size_t i) { return flat.i64()[i]; }));
    case frame::DType::Bool:
        return numericVar(name.constData(), MAT_C_UINT8, MAT_T_UINT8, rows, cols,
                          columnMajor<std::uint8_t>(values, [&](size_t i) { return flat.b()[i]; }), MAT_F_LOGICAL);
    default: break;
    }
    // Texts, timestamps, categories and mixed columns: a cell array.
    size_t dims[2] = {rows, cols};
    MatVar cell(Mat_VarCreate(name.constData(), MAT_C_CELL, MAT_T_CELL, 2, dims, nullptr, 0));
    if (!cell) return cell;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            MatVar element = cellVar(flat.at(std::int64_t(r * cols + c)));
            // One element that cannot be made gives up the whole variable; cell frees those
            // already placed, and to_mat turns the empty result into an error.
            if (!element) return {};
            // The position is counted down the columns. release() hands the element over to the
            // cell array, which frees it along with itself; keeping it in element as well would
            // free it twice.
            Mat_VarSetCell(cell.get(), int(c * rows + r), element.release());
        }
    return cell;
}

// Whether a sheet's variable is written without compression. matio sizes a compressed
// char row by its characters, not by its UTF-8 bytes, so a variable holding a text
// beyond ASCII came out with sizes its contents overrun ("the file came out
// incomplete", and nothing exported); written plainly its sizes are right.
bool holdsWideText(const NDArray &values)
{
    switch (values.dtype()) {
    case frame::DType::Float64:
    case frame::DType::Float32:
    case frame::DType::Int64:
    case frame::DType::Bool: return false;
    default: break;
    }
    const frame::Column &flat = values.flat();
    for (std::int64_t i = 0; i < flat.size(); ++i) {
        const Scalar v = flat.at(i);
        if (v.kind() != Scalar::Kind::Text) continue;
        // 0x80 is the first value beyond ASCII. Both halves of a character stored as two QChars
        // lie above it, so such characters are found as well.
        for (const QChar c : v.toText())
            if (c.unicode() >= 0x80) return true;
    }
    return false;
}

} // namespace

void VlmTbModel::to_mat(const QString &filename) const
{
    checkSheetNames();
    // Written aside and renamed over the old file: a failed export keeps the old one.
    AtomicFile out(filename);
    const QByteArray path = QFile::encodeName(out.path());
    // Cleared so that the value read after closing comes from this export and not from an earlier
    // failure.
    errno = 0;
    std::unique_ptr<mat_t, int (*)(mat_t *)> mat(Mat_CreateVer(path.constData(), nullptr, MAT_FT_MAT5), Mat_Close);
    if (!mat) throw IOError(QStringLiteral("cannot write the MATLAB file \"%1\"").arg(filename));
    for (const QString &name : datalist()) {
        const QByteArray varname = name.toUtf8();
        // Only the values go into the file; column labels, the header table and the fit data are
        // not written.
        const NDArray values = at(name).values();
        MatVar var = sheetVar(varname, values);
        if (!var) throw IOError(QStringLiteral("cannot build the MATLAB variable %1 of \"%2\"").arg(pyQuote(name), filename));
        const matio_compression compression = holdsWideText(values) ? MAT_COMPRESSION_NONE : MAT_COMPRESSION_ZLIB;
        if (Mat_VarWrite(mat.get(), var.get(), compression) != 0)
            throw IOError(QStringLiteral("cannot write the MATLAB variable %1 into \"%2\"").arg(pyQuote(name), filename));
    }
    // Closed by hand, not by the pointer's deleter, because the result of closing must be looked
    // at: buffered data may fail to reach the disk only then. release() keeps the deleter from
    // closing a second time; it still serves the errors raised above.
    const bool closed = Mat_Close(mat.release()) == 0;
    // Saved at once, since the calls that follow can change errno.
    const int error = errno;
    // The file is examined only after a successful close, and must hold as many variables as there
    // are sheets. The commit comes after this test, so an incomplete file does not replace the old
    // one.
    if (!closed || !isWholeMatFile(out.path(), datalist().size()))
        throw IOError(QStringLiteral("cannot write the MATLAB file \"%1\": %2").arg(filename, matWriteFailure(out.path(), error)));
    out.commit();
}

} // namespace velmora
