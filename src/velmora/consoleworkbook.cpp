/*
 * Builds the object through which console code drives one workbook: a table of named members, each
 * a small function that captures the shared model. A call reads its arguments by position, runs
 * the matching VlmTbModel operation and wraps the outcome as a console value with the small
 * converters at the top. Members that alter the sheets also run the changed callback, through a
 * wrapper or by hand, and do so after the model call has returned. An argument or model error
 * leaves the function as an exception, so the callback is not reached.
 */
#include "velmora/consoleworkbook.h"

#include "core/errors.h"
#include "core/meminfo.h"
#include "core/pyformat.h"
#include "frame/excel.h"
#include "frame/groupby.h"

#include <QLocale>

#include <limits>

namespace velmora {

namespace {

using A = const ConsoleArguments &;

// A text list as a Python list in the same order; an empty one gives an empty list, not None.
ConsoleValue texts(const QStringList &list)
{
    std::vector<ConsoleValue> items;
    for (const QString &t : list)
        items.push_back(ConsoleValue::text(t));
    return ConsoleValue::list(std::move(items));
}

// One cell or label as the console value of its own kind. A missing value becomes the default
// ConsoleValue, which stands for None throughout these members.
ConsoleValue scalar(const frame::Scalar &s)
{
    using Kind = frame::Scalar::Kind;
    switch (s.kind()) {
    case Kind::None: return ConsoleValue();
    case Kind::Bool: return ConsoleValue::boolean(s.toBool());
    case Kind::Int: return ConsoleValue::integer(s.toInt());
    case Kind::Float: return ConsoleValue::number(s.toDouble());
    case Kind::Text: return ConsoleValue::text(s.toText());
    // A timestamp goes out in its text form, so console code that needs a date has to parse it
    // again.
    case Kind::Timestamp: return ConsoleValue::text(s.str());
    }
    // Reached only by a kind that the switch does not list. The switch has no default case, so a
    // compiler can warn when a kind is added to the enumeration and not handled here.
    return ConsoleValue();
}

// Converts element by element, so a list of row labels may mix integers, texts and None.
ConsoleValue scalars(const std::vector<frame::Scalar> &list)
{
    std::vector<ConsoleValue> items;
    for (const frame::Scalar &s : list)
        items.push_back(scalar(s));
    return ConsoleValue::list(std::move(items));
}

// (flag, name) as Python's tuple; the name None when nothing was added.
ConsoleValue sheetName(const SheetName &added)
{
    // The payload is tested before it is read, because a result may carry the flag without a name:
    // an added sheet gives for example (True, 'Sheet2'), none added gives a tuple that ends in
    // None.
    return ConsoleValue::tuple(
        {ConsoleValue::boolean(added.ok), added.payload ? ConsoleValue::text(*added.payload) : ConsoleValue()});
}

// A count or position that the workbook takes as an int.
int smallInt(A a, int i, const QString &name)
{
    // Read at 64 bits so that the range is tested before narrowing. 2147483647 passes, 2147483648
    // raises the error that names the argument; a bare cast of 4294967298 would have turned into
    // 2.
    const qint64 n = a.integer(i);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw ValueError(QStringLiteral("%1 is out of range: %2").arg(name).arg(n));
    return int(n);
}

// Only None takes the fallback; a False that was passed is kept as False.
bool optionalBool(A a, int i, bool fallback) { return a.isNone(i) ? fallback : a.boolean(i); }

// The cells of a new sheet are made twice on the way (the values, then the sheet's
// columns): more than the system has free is refused before anything is made, where a
// count typed too large took the memory until the system ended the program, and the
// project with it.
void roomForCells(int rows, int cols)
{
    // 16 bytes a cell is two copies of 8 bytes. The product is formed in double because it can
    // exceed an int: 100000 rows by 100000 columns are 10^10 cells, a need of 1.6 x 10^11 bytes.
    const double need = 16.0 * double(rows) * double(cols);
    const double free = availableMemory();
    // A negative amount of free memory switches the check off. Counts of zero or less are let
    // through to the model; without the sign tests two negative counts would multiply to a
    // positive need and raise a misleading memory error.
    if (rows > 0 && cols > 0 && free >= 0 && need > free) {
        throw ValueError(QStringLiteral("a new sheet of %1 rows and %2 columns needs more memory than is free (%3)")
                             .arg(rows)
                             .arg(cols)
                             .arg(QLocale::c().formattedDataSize(qint64(free), 1, QLocale::DataSizeSIFormat)));
    }
}

// The sheet that a frame from the console makes: its values, the header the sheet
// builds for them.
VlmArray sheetOf(const frame::DataFrame &data) { return VlmArray(data); }

} // namespace

// The members hold the shared pointer by value, so the workbook lives at least as long as the
// returned object. The callback is copied into the members and called without a test for
// emptiness, so a callable must be passed: an empty one would throw after the sheets had already
// been changed.
ConsoleValue consoleWorkbook(const std::shared_ptr<VlmTbModel> &book, std::function<void(bool sheetsChanged)> changed)
{
    // The last field tells a method (false) from an attribute (true). The required count covers
    // the leading parameters; the ones after it may be left out.
    const auto method = [](const QString &name, QStringList parameters, int required, std::function<ConsoleValue(A)> call) {
        return ConsoleMember{name, ConsoleFunction{std::move(parameters), required, std::move(call)}, false};
    };
    // Stores the getter, not a value: nothing is read from the workbook while the member table is
    // built, and a read of the attribute sees the workbook as it is then.
    const auto property = [](const QString &name, std::function<ConsoleValue()> get) {
        return ConsoleMember{name, ConsoleFunction{{}, 0, [get = std::move(get)](A) { return get(); }}, true};
    };
    // An attribute that can be assigned: set takes the arguments of the value.
    const auto assignable = [](const QString &name, std::function<ConsoleValue()> get, std::function<void(A)> set) {
        // The getter is the same as for a plain property; the setter is a second function with one
        // required argument. It does not run the callback itself, so a set function that changes
        // the sheet has to.
        return ConsoleMember{name, ConsoleFunction{{}, 0, [get = std::move(get)](A) { return get(); }}, true,
                             ConsoleFunction{{QStringLiteral("value")}, 1, [set = std::move(set)](A a) {
                                                 set(a);
                                                 return ConsoleValue();
                                             }}};
    };
    // A method that changes the sheets: the window showing the workbook follows.
    const auto changing = [method, changed](const QString &name, QStringList parameters, int required,
                                            std::function<ConsoleValue(A)> call) {
        // The callback runs between the call and the return, so the window already follows the
        // change when the console gets its result. A call that throws skips it. The flag inside
        // the result is not looked at: a False that comes back also notifies.
        return method(name, std::move(parameters), required, [call = std::move(call), changed](A a) {
            ConsoleValue result = call(a);
            changed(true);
            return result;
        });
    };
    // For operations that answer with a flag and a sheet name: the call's SheetName is turned into
    // the Python tuple, then passes through the notifying wrapper above.
    const auto sheetResult = [changing](const QString &name, QStringList parameters, int required,
                                        std::function<SheetName(A)> call) {
        return changing(name, std::move(parameters), required, [call = std::move(call)](A a) { return sheetName(call(a)); });
    };
    const QString sheet = QStringLiteral("sheetname");
    const QString index = QStringLiteral("index");
    // A name's place in a member's parameter list is the number its function reads it by:
    // newsheetwithdata has data at 0, htinfo at 1 and sheetname at 2. Reordering a list means
    // renumbering the reads in its function.
    return ConsoleValue::bound(
        QStringLiteral("VlmTbModel"),
        {
            // ---- the mapping of sheets ----
            method(QStringLiteral("__getitem__"), {sheet}, 1, [book](A a) { return ConsoleValue::frame(book->at(a.text(0)).data()); }),
            method(QStringLiteral("__len__"), {}, 0, [book](A) { return ConsoleValue::integer(book->size()); }),
            method(QStringLiteral("__iter__"), {}, 0, [book](A) { return texts(book->keys()); }),
            method(QStringLiteral("__contains__"), {sheet}, 1,
                   [book](A a) {
                       // A test such as 5 in book answers False, as a Python dict would. Only the
                       // TypeError is caught; an error of another kind still reaches the console.
                       try {
                           return ConsoleValue::boolean(book->contains(a.text(0)));
                       } catch (const TypeError &) {
                           return ConsoleValue::boolean(false);   // no sheet is named by other than a text
                       }
                   }),
            method(QStringLiteral("keys"), {}, 0, [book](A) { return texts(book->keys()); }),

            // ---- the current sheet ----
            property(QStringLiteral("datalist"), [book] { return texts(book->datalist()); }),
            property(QStringLiteral("currentdataindex"),
                     [book] { return book->currentdataindex ? ConsoleValue::text(*book->currentdataindex) : ConsoleValue(); }),
            // A sheet goes in and out as its values frame.
            assignable(
                QStringLiteral("viewdf"), [book] { return ConsoleValue::frame(book->viewdf().data()); },
                [book, changed](A a) {
                    // Converted first, so that a value that is no frame raises before the model is
                    // touched.
                    VlmArray replacement = sheetOf(a.frame(0));
                    (void)book->viewdf();   // no current sheet: the error, before anything changes
                    // The new sheet takes over the current sheet's name, since a frame brings none
                    // with it. Reading the optional here relies on the call above having raised
                    // when there is no current sheet.
                    replacement.setSheetname(*book->currentdataindex);
                    book->setViewdf(std::move(replacement));
                    changed(true);
                }),
            property(QStringLiteral("viewdata"), [book] { return ConsoleValue::frame(book->viewdata()); }),
            property(QStringLiteral("viewhtinfo"), [book] { return ConsoleValue::frame(book->viewhtinfo()); }),
            assignable(
                QStringLiteral("viewdatainfos"), [book] { return ConsoleValue::frame(book->viewdatainfos()); },
                [book, changed](A a) {
                    const frame::DataFrame header = a.frame(0);
                    // Raises when no sheet is current, which also covers the read of the current
                    // name in the message below. The reference is used only up to the replacement
                    // of the header table.
                    const VlmArray &current = book->viewdf();
                    if (header.rows() != 4)
                        throw ValueError(QStringLiteral("the header table needs the four rows Name, Label, Unit and dtype, "
                                                        "not %1 rows")
                                             .arg(header.rows()));
                    // One header column per column of values, or the header table and the
                    // values of the sheet no longer line up.
                    if (header.cols() != current.colcount())
                        throw ValueError(QStringLiteral("the header table has %1 columns, the sheet %2 has %3")
                                             .arg(header.cols())
                                             .arg(pyQuote(*book->currentdataindex))
                                             .arg(current.colcount()));
                    // Reached only after both shape tests, so a refused table leaves the sheet as
                    // it was. A sheet of three columns takes a table of exactly 4 rows by 3
                    // columns.
                    book->setViewdatainfos(header);
                    changed(true);
                }),
            property(QStringLiteral("columns"), [book] { return texts(book->columns()); }),
            property(QStringLiteral("header"), [book] { return texts(book->header()); }),
            property(QStringLiteral("indexs"), [book] { return scalars(book->indexs()); }),
            property(QStringLiteral("dataindex"), [book] { return scalars(book->dataindex()); }),
            property(QStringLiteral("dtypes"), [book] { return texts(book->dtypes()); }),
            property(QStringLiteral("xylabel"), [book] { return texts(book->xylabel()); }),
            property(QStringLiteral("nameinfo"), [book] { return texts(book->nameinfo()); }),
            property(QStringLiteral("unitinfo"), [book] { return texts(book->unitinfo()); }),

            // ---- the item ----
            property(QStringLiteral("vlmlog"), [book] { return ConsoleValue::text(book->vlmlog); }),
            property(QStringLiteral("version"), [book] { return ConsoleValue::text(book->version); }),
            property(QStringLiteral("viewed"), [book] { return ConsoleValue::boolean(book->viewed()); }),
            method(QStringLiteral("appendlog"), {QStringLiteral("newstr")}, 1,
                   [book](A a) {
                       // The log belongs to no sheet, so this is a plain method and the callback
                       // stays silent.
                       book->appendlog(a.text(0));
                       return ConsoleValue();
                   }),
            method(QStringLiteral("clearlog"), {}, 0,
                   [book](A) {
                       book->clearlog();
                       return ConsoleValue();
                   }),

            // ---- naming and managing sheets ----
            method(QStringLiteral("newsheetname"), {QStringLiteral("prename")}, 0,
                   [book](A a) { return ConsoleValue::text(book->newsheetname(a.optionalText(0))); }),
            method(QStringLiteral("yeildsheetname"), {QStringLiteral("basename")}, 1,
                   [book](A a) { return ConsoleValue::text(book->yeildsheetname(a.text(0))); }),
            sheetResult(QStringLiteral("addsheet"), {sheet, QStringLiteral("newdf")}, 2,
                        [book](A a) {
                            // The name may be None but has to be written out, as both parameters
                            // are required: addsheet(None, df).
                            const std::optional<QString> name = a.optionalText(0);
                            return book->addsheet(name, sheetOf(a.frame(1)));
                        }),
            method(QStringLiteral("updateViewsheet"), {sheet}, 1,
                   [book, changed](A a) {
                       // Only a sheet can be made current: a name of none would leave every
                       // reader of the current sheet failing.
                       const QString name = a.text(0);
                       (void)book->at(name);
                       // Registered as a plain method because the notifying wrapper would report
                       // true, and here no sheet was added, removed or replaced.
                       book->updateViewsheet(name);
                       changed(false);
                       return ConsoleValue::boolean(true);
                   }),
            changing(QStringLiteral("deletesheet"), {sheet}, 1,
                     [book](A a) {
                         // The name is looked up before the count is tested, so a mistyped name in
                         // a workbook of one sheet gets the error about the name, not the one
                         // about the last sheet.
                         const QString name = a.text(0);
                         (void)book->at(name);
                         // The window and the item table show a workbook by its sheets; one
                         // without any has nothing to show (the window deletes none but
                         // while others remain).
                         if (book->size() == 1)
                             throw ValueError(
                                 QStringLiteral("%1 is the last sheet of the workbook, which keeps at least one").arg(pyQuote(name)));
                         return ConsoleValue::boolean(book->deletesheet(name));
                     }),
            changing(QStringLiteral("updatesheetname"), {QStringLiteral("oldname"), QStringLiteral("newname")}, 2,
                     [book](A a) {
                         // Arguments are read into locals, here and in the members below, because
                         // C++ leaves open the order in which the arguments of a call are
                         // evaluated. This way the first bad argument, from the left, is the one
                         // reported.
                         const QString oldname = a.text(0), newname = a.text(1);
                         return ConsoleValue::boolean(book->updatesheetname(oldname, newname));
                     }),

            // ---- new and derived sheets ----
            sheetResult(QStringLiteral("newtable"), {sheet}, 0, [book](A a) { return book->newtable(a.optionalText(0)); }),
            sheetResult(QStringLiteral("addnewsheet"), {sheet, QStringLiteral("cols"), QStringLiteral("rows")}, 0,
                        [book](A a) {
                            const std::optional<QString> name = a.optionalText(0);
                            // None for a count takes the default, so addnewsheet() makes 2 columns
                            // and 50 rows, for which the memory check asks 16 x 50 x 2 = 1600
                            // bytes.
                            const int cols = a.isNone(1) ? 2 : smallInt(a, 1, QStringLiteral("cols"));
                            const int rows = a.isNone(2) ? 50 : smallInt(a, 2, QStringLiteral("rows"));
                            // Mind the order: this check takes rows first, the model's addnewsheet
                            // takes columns first. Both are ints, so a swap would compile.
                            roomForCells(rows, cols);
                            return book->addnewsheet(name, cols, rows);
                        }),
            sheetResult(QStringLiteral("newsheetwithdata"), {QStringLiteral("data"), QStringLiteral("htinfo"), sheet}, 1,
                        [book](A a) {
                            const frame::DataFrame data = a.frame(0);
                            // None is kept apart from a given frame, and reaches the model as an
                            // empty FrameInput.
                            const std::optional<frame::DataFrame> htinfo =
                                a.isNone(1) ? std::nullopt : std::optional<frame::DataFrame>(a.frame(1));
                            const std::optional<QString> name = a.optionalText(2);
                            return book->newsheetwithdata(data, htinfo ? frame::FrameInput(*htinfo) : frame::FrameInput(), name);
                        }),
            sheetResult(QStringLiteral("datalookup"), {QStringLiteral("exper")}, 1,
                        [book](A a) { return book->datalookup(a.value(0)); }),
            sheetResult(QStringLiteral("valuecounts"), {QStringLiteral("colindex")}, 1,
                        [book](A a) { return book->valuecounts(smallInt(a, 0, QStringLiteral("colindex"))); }),
            sheetResult(QStringLiteral("pivottable"),
                        {QStringLiteral("values"), index, QStringLiteral("columns"), QStringLiteral("aggfunc")}, 4,
                        [book](A a) {
                            // The second list comes from the parameter called index and is passed
                            // on as the rows of the pivot.
                            const QStringList values = a.texts(0), rows = a.texts(1), columns = a.texts(2);
                            return book->pivottable(values, rows, columns, frame::aggFromName(a.text(3)));
                        }),
            sheetResult(QStringLiteral("unpivottable"),
                        {QStringLiteral("id_vars"), QStringLiteral("value_vars"), QStringLiteral("var_name"),
                         QStringLiteral("value_name"), QStringLiteral("col_level"), QStringLiteral("ignore_index")},
                        0,
                        [book](A a) {
                            // None stays an empty optional, which the model can tell from an empty
                            // list. As no parameter is required, unpivottable() alone is a valid
                            // call.
                            const std::optional<QStringList> idVars = a.optionalTexts(0), valueVars = a.optionalTexts(1);
                            const std::optional<QString> varName = a.optionalText(2);
                            const QString valueName = a.optionalText(3).value_or(QStringLiteral("value"));
                            const Value colLevel = a.value(4);
                            // Left out or None means True here, while the index switches of the
                            // file writers fall back to False.
                            const bool ignoreIndex = optionalBool(a, 5, true);
                            return book->unpivottable(idVars, valueVars, varName, valueName, colLevel, ignoreIndex);
                        }),
            sheetResult(QStringLiteral("mergetime"), {QStringLiteral("value")}, 1,
                        [book](A a) { return book->mergetime(a.number(0)); }),

            // ---- concatenation and merge ----
            sheetResult(QStringLiteral("concattable"), {QStringLiteral("parm")}, 1,
                        [book](A a) { return book->concattable(a.record(0)); }),
            sheetResult(QStringLiteral("mergetable"), {QStringLiteral("parm")}, 1,
                        [book](A a) { return book->mergetable(a.record(0)); }),

            // ---- files ----
            method(QStringLiteral("savevlmtable"), {QStringLiteral("fileobj")}, 1,
                   [book](A a) { return ConsoleValue::text(book->savevlmtable(a.text(0))); }),
            // The console has no Excel writer of the program's to hand over: the file's
            // path, and the writer is opened and closed here.
            method(QStringLiteral("to_excel"), {QStringLiteral("writer"), index}, 1,
                   [book](A a) {
                       const QString path = a.text(0);
                       // Both arguments are read before the writer is made, so a bad index value
                       // raises before any file is opened. The fallback is False, where pandas'
                       // own to_excel has True.
                       const bool withIndex = optionalBool(a, 1, false);
                       frame::ExcelWriter writer(path);
                       book->to_excel(writer, withIndex);
                       // Closed explicitly on the normal path. When the export throws, this line
                       // is skipped and the writer is left to its destructor.
                       writer.close();
                       return ConsoleValue();
                   }),
            method(QStringLiteral("to_csv"), {QStringLiteral("basename"), index}, 1,
                   [book](A a) {
                       const QString basename = a.text(0);
                       // Same fallback as in to_excel: index counts as False unless it is given.
                       book->to_csv(basename, optionalBool(a, 1, false));
                       return ConsoleValue();
                   }),
            method(QStringLiteral("to_mat"), {QStringLiteral("filename")}, 1,
                   [book](A a) {
                       // Writing out changes no sheet, so no callback runs. The result is None,
                       // unlike savevlmtable, which hands back the text it gets from the model.
                       book->to_mat(a.text(0));
                       return ConsoleValue();
                   }),
        });
}

} // namespace velmora
