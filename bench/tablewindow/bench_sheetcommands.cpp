// Every undo command of the table window's sheet and sheet-edit steps on one large
// sheet of R rows (default 10^7) x 8 mixed columns (float64 A, C (with gaps), E, G;
// int64 B, D; texts F of 50 labels and H of distinct "row-group" texts, both held
// compactly as a reader makes them): the time of the first run (the push that runs the
// step and refreshes the views), of its undo and of its redo, and the resident memory
// the step holds once redone. Each step is undone after its row, so every row starts
// from the same sheet.
//
//     QT_QPA_PLATFORM=offscreen [BENCH_VECTORS=1] [BENCH_PAUSE=seconds] bench_sheetcommands [rows] [step name ...]
#include "frame/textstore.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

double residentMB()
{
    // The first field of statm is the total size and the second the resident part, both in pages,
    // so the first is read just to reach the second. If the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // Takes a page as 4096 bytes: 25600 resident pages give 100 MB.
    return double(resident) * 4096.0 / 1048576.0;
}

// Feeds the texts to the builder in row order and keeps an int32 code per row, then joins the
// finished table and the codes into one column.
frame::ColumnPtr compactTexts(qint64 rows, const std::function<std::string(qint64)> &text)
{
    frame::TextBlockBuilder builder;
    builder.expect(size_t(rows));
    // The slots have no defined content until written, so the loop below must fill each of them.
    frame::Array<std::int32_t> codes = frame::Array<std::int32_t>::unwritten(size_t(rows));
    for (qint64 r = 0; r < rows; ++r) codes[size_t(r)] = builder.add(text(r));
    std::vector<frame::TextStore::Block> blocks;
    // The block is finished after the last add, and the table made from it is const, so no text
    // can join it later.
    blocks.push_back(builder.finish());
    auto table = std::make_shared<const frame::TextStore::Table>(std::move(blocks));
    return frame::Column::compactTexts(frame::TextStore(table, std::move(codes)));
}

VlmArray mixedSheet(qint64 rows)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    auto floats = [&](int c, bool gaps) {
        // In an array of the frame library's own, as a reader leaves a column, or (with
        // BENCH_VECTORS set) in a vector that the column adopts, as computed columns are.
        frame::Array<double> v = frame::Array<double>::unwritten(static_cast<size_t>(rows));
        // Any value of the variable counts, even an empty one. The vector takes the place of the
        // unwritten array before the loop fills it.
        if (std::getenv("BENCH_VECTORS")) v = std::vector<double>(static_cast<size_t>(rows));
        // Gaps fall on rows 7, 1007, 2007 and so on, 10,000 of them in 10^7 rows and none in the
        // five-row sheet. At the default size 7919 shares no factor with the row count, so a
        // column without gaps holds each of 0, 0.5, 1.0 ... once, out of order, and a sort meets
        // no ties.
        for (qint64 r = 0; r < rows; ++r) v[size_t(r)] = (gaps && r % 1000 == 7) ? NAN : double((r * 7919 + c) % rows) * 0.5;
        return frame::ColumnInput(frame::Column::float64(std::move(v)));
    };
    auto ints = [&](int c) {
        frame::Array<std::int64_t> v = frame::Array<std::int64_t>::unwritten(static_cast<size_t>(rows));
        if (std::getenv("BENCH_VECTORS")) v = std::vector<std::int64_t>(static_cast<size_t>(rows));
        // Values stay within 0 to 99999 and repeat in a long sheet: row 1 of B is (104729 + 1) %
        // 100000 = 4730.
        for (qint64 r = 0; r < rows; ++r) v[size_t(r)] = (r * 104729 + c) % 100000;
        return frame::ColumnInput(frame::Column::int64(std::move(v)));
    };
    // The number passed is the column's position; as an offset it keeps columns of the same type
    // from being equal.
    columns.emplace_back(frame::Scalar("A"), floats(0, false));
    columns.emplace_back(frame::Scalar("B"), ints(1));
    columns.emplace_back(frame::Scalar("C"), floats(2, true));
    columns.emplace_back(frame::Scalar("D"), ints(3));
    columns.emplace_back(frame::Scalar("E"), floats(4, false));
    // Fifty labels repeated down the sheet, which gives the value count and the text query
    // something to group and match.
    columns.emplace_back(frame::Scalar("F"), frame::ColumnInput(compactTexts(rows, [](qint64 r) { return "label" + std::to_string(r % 50); })));
    columns.emplace_back(frame::Scalar("G"), floats(6, false));
    // The row number makes each text distinct, and its single dash is where the split step cuts:
    // row 12 holds "12-5".
    columns.emplace_back(frame::Scalar("H"),
                         frame::ColumnInput(compactTexts(rows, [](qint64 r) { return std::to_string(r) + "-" + std::to_string(r % 7); })));
    return VlmArray(frame::DataFrame::fromColumns(columns));
}

// A row of the table: the name is printed and matched against the command line, and make builds a
// new command for the panel when the step's turn comes.
struct Step {
    const char *name;
    std::function<QUndoCommand *(VlmTablePanel *)> make;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    QStringList only;
    // A step name with spaces has to arrive as one quoted argument.
    for (int i = 2; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Sheet1"), mixedSheet(rows));
    // A second sheet, so that the book isn't left empty when the "delete sheet" step takes Sheet1
    // away.
    book->addsheet(QStringLiteral("Small"), mixedSheet(5));
    book->updateViewsheet(QStringLiteral("Sheet1"));
    VlmTablePanel panel(book, ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"), std::nullopt});
    panel.resize(900, 600);
    panel.show();
    QApplication::processEvents();

    using W = VlmTablePanel *;
    // Read when a step is made, from the sheet then in view; the "Data Eval" formula takes the
    // fifth name as its target and the first as its source.
    auto names = [](W w) { return w->currentsheet().names(); };
    const std::vector<Step> steps = {
        {"Edit Cell", [](W w) { return new Edittablevaluecommand(w, CellEdit{frame::Scalar(0.0), frame::Scalar(5.0), 1, 0, "data"}); }},
        {"Edit Cell (text)", [](W w) { return new Edittablevaluecommand(w, CellEdit{frame::Scalar(0.0), frame::Scalar("x"), 1, 0, "data"}); }},
        {"Data Eval", [names](W w) {
             return new Dataevalcommand(w, QStringLiteral("%1 = %2 * 2").arg(names(w)[4], names(w)[0]), 0);
         }},
        {"paste", [](W w) {
             // Floats for the int64 column B, while the next step pastes the same numbers into the
             // float64 column A; the pair shows what a difference in type costs.
             std::vector<std::pair<frame::Scalar, frame::ColumnInput>> c;
             c.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{7, 8}));
             return new Pastecommand(w, frame::DataFrame::fromColumns(c));
         }},
        {"paste (float)", [](W w) {
             std::vector<std::pair<frame::Scalar, frame::ColumnInput>> c;
             c.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{7, 8}));
             return new Pastecommand(w, frame::DataFrame::fromColumns(c));
         }},
        {"Find and replace", [](W w) {
             // At the default size A holds the multiples of 0.5 from 0 up, so just the 11 values
             // from 0 to 5.0 fail the condition, and nearly the whole column is replaced.
             return new SeekAndSwapcommand(w, Record{{"cols", Value(QStringList{"A"})}, {"type", Value("float")},
                                                     {"cond1", Value(Record{{"cond", Value(">")}, {"value", Value(5.0)}})},
                                                     {"newvalue", Value(0.0)}, {"replacetype", Value("cell")}});
         }},
        {"Normalization", [](W w) { return new StandNormcommand(w, {QStringLiteral("A")}, {QStringLiteral("Min-Max"), QStringLiteral("col")}); }},
        {"Delete 1 row", [](W w) { return new DeleteRowscommand(w, {3}); }},
        {"Delete 100 rows", [](W w) {
             std::vector<qint64> r;
             // Rows 0, 97, 194 up to 9603, spread out instead of one block; the sheet needs at
             // least 9604 rows to have them all.
             for (qint64 i = 0; i < 100; ++i) r.push_back(i * 97);
             return new DeleteRowscommand(w, r);
         }},
        {"Drop NaN rows", [](W w) { return new Deletenanrowscommand(w); }},
        {"Sort by column", [](W w) { return new Sortbycolumncommand(w, {QStringLiteral("A")}, false); }},
        {"Insert column", [](W w) { return new InsertColumncommand(w, 2); }},
        {"Split column", [](W w) { return new SplitColumncommand(w, 7, QStringLiteral("-")); }},
        {"Delete columns", [](W w) { return new DeleteColumnscommand(w, {1, 5}); }},
        {"Move columns", [](W w) {
             // The first list gives old positions in their new order and swaps the first two
             // columns; the names below must follow the same order.
             return new Movecolumncommand(w, {1, 0, 2, 3, 4, 5, 6, 7},
                                          {"B", "A", "C", "D", "E", "F", "G", "H"});
         }},
        {"Update Type", [](W w) { return new Updatetypecommand(w, 1, QStringLiteral("int64"), QStringLiteral("float64")); }},
        {"Set Type As", [](W w) { return new Settypeascommand(w, {QStringLiteral("A"), QStringLiteral("B")}, {0, 1}, QStringLiteral("object")); }},
        {"Update Label", [](W w) { return new Setaslabelcommand(w, QStringLiteral("X"), {QStringLiteral("A")}); }},
        {"Rename fields", [](W w) { return new RenameFieldscommand(w, Record{{"index", Value("letter")}}); }},
        {"Markovchain", [](W w) { return new MarkovChaincommand(w, QStringLiteral("A"), {1000.0, 5000.0}); }},
        {"OLS", [](W w) { return new SMOLScommand(w, {QStringLiteral("A"), QStringLiteral("B")}); }},
        {"new sheet", [](W w) { return new AddEmptysheetcommand(w); }},
        {"copy sheet", [](W w) { return new copysheet(w); }},
        {"sheet rename", [](W w) { return new Updatesheetnamecommand(w, QStringLiteral("Sheet1"), QStringLiteral("Renamed")); }},
        {"delete sheet", [](W w) { return new Deletesheetcommand(w, 0, QStringLiteral("Sheet1")); }},
        {"Date query", [](W w) { return new DataLookupcommand(w, QStringLiteral("A > 1000")); }},
        {"Date query (texts)", [](W w) { return new DataLookupcommand(w, QStringLiteral("F == 'label3' or H > '5'")); }},
        {"Value Count", [](W w) { return new ValueCountcommand(w, 5); }},
    };

    std::printf("%lld rows x 8 columns (4 float64, 2 int64, 2 texts)\n", static_cast<long long>(rows));
    std::printf("%-20s %9s %9s %9s %10s\n", "step", "do s", "undo s", "redo s", "held MB");
    auto seconds = [](Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); };
    for (const Step &step : steps) {
        // Names must match exactly, case included; with no names given, the whole table runs.
        if (!only.isEmpty() && !only.contains(QString::fromUtf8(step.name))) continue;
        // The undo stack deletes its commands here, before the memory reading, so that an earlier
        // step isn't kept alive into this row.
        panel.undoStack->clear();
        panel.sheetlistview->setselect(0);
        QApplication::processEvents();
        // Read after the pending events have been handled and before the command exists, so that
        // held covers the command as well.
        const double before = residentMB();
        auto a = Clock::now();
        const bool pushed = panel.pushCommand(step.make(&panel));
        // Events that the step queued, such as repaints, are handled inside the span and count
        // towards its time.
        QApplication::processEvents();
        const double done = seconds(a);
        // A refused step has nothing to undo or redo, so its row ends here without numbers.
        if (!pushed) {
            std::printf("%-20s not pushed\n", step.name);
            continue;
        }
        a = Clock::now();
        panel.undoStack->undo();
        QApplication::processEvents();
        const double undone = seconds(a);
        // BENCH_PAUSE=s: a user's pause between the undo and the redo (work the undo
        // left to a worker, such as letting go of the columns it took back, has ended).
        if (const char *pause = std::getenv("BENCH_PAUSE")) QThread::msleep(static_cast<unsigned long>(std::atof(pause) * 1000));
        // The clock starts again after the pause, which therefore stays out of the redo time.
        a = Clock::now();
        panel.undoStack->redo();
        QApplication::processEvents();
        const double redone = seconds(a);
        // Taken while the step is in force, so it counts the changed sheet along with what the
        // undo needs. One new float64 column of 10^7 rows adds about 76.3 MB. The figure is for
        // the whole process and can be negative if memory was given back meanwhile.
        const double held = residentMB() - before;
        // Untimed; it follows the memory reading because it takes back the state being measured.
        panel.undoStack->undo();
        QApplication::processEvents();
        std::printf("%-20s %9.3f %9.3f %9.3f %10.1f\n", step.name, done, undone, redone, held);
        // Sends the row out at once, so that finished rows can be read during a long run even when
        // the output goes to a file.
        std::fflush(stdout);
    }
    return 0;
}
