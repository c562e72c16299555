/*
 * Builds in-memory table books for a file name, one function per file kind. Both pass each frame
 * through one helper, which moves the column labels into a header table and puts letters in their
 * place, then add the result to a new book. The CSV path takes its cells from the file; the Excel
 * path takes only the number of worksheets from it and fills each sheet with generated numbers.
 */
#include "velmora/widget/tablewidget/tablefiles.h"

#include "core/errors.h"
#include "tabular/excel.h"
#include "tabular/table.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <random>
#include <vector>

namespace velmora {

namespace {

VlmArray lettered(frame::DataFrame frame)
{
    const std::int64_t n = frame.cols();
    const QStringList letters = iter_all_strings(n).toList();
    std::vector<frame::Scalar> nameRow, labelRow, unitRow, typeRow;
    for (std::int64_t j = 0; j < n; ++j) {
        // The labels must be read here, before setColumns below overwrites them with letters;
        // afterwards the name row is their only copy.
        nameRow.emplace_back(frame.columns().at(j).str());
        labelRow.emplace_back(QStringLiteral("None"));
        unitRow.emplace_back(QString());
        typeRow.emplace_back(frame::dtypeName(frame.dtypeAt(j)));
    }
    frame.setColumns(frame::Index(letters));
    return VlmArray(frame, frame::NDArray::textRows({nameRow, labelRow, unitRow, typeRow}, 20));
}

// 10000 x 5 standard normal numbers, columns "a" to "e".
frame::DataFrame sampleFrame(std::mt19937_64 &engine)
{
    std::normal_distribution<double> normal;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (const char *label : {"a", "b", "c", "d", "e"}) {
        std::vector<double> values(10000);
        for (double &v : values) v = normal(engine);
        columns.emplace_back(frame::Scalar(QString::fromLatin1(label)), frame::ColumnInput(frame::Column::float64(std::move(values))));
    }
    return frame::DataFrame::fromColumns(columns);
}

} // namespace

std::shared_ptr<VlmTbModel> readexcel(const QString &filename)
{
    const QStringList worksheets = tabular::openWorkbook(filename)->sheetNames();
    auto book = std::make_shared<VlmTbModel>();
    // One engine serves the whole loop, so its state carries on from sheet to sheet instead of
    // restarting the same sequence.
    std::mt19937_64 engine{std::random_device{}()};
    for (qsizetype i = 0; i < worksheets.size(); ++i) book->addsheet(QStringLiteral("sheet1"), lettered(sampleFrame(engine)));
    return book;
}

std::shared_ptr<VlmTbModel> readcsv(const QString &filename)
{
    tabular::TextOptions options;
    options.comment.clear();   // read_csv knows no comment lines unless asked
    const frame::DataFrame table = tabular::readTextFile(filename, options);
    if (table.cols() == 0) throw ValueError(QStringLiteral("No columns to parse from file"));
    // Columns without rows give a null pointer, not an empty book, so a caller must test the
    // result; a table without columns has already thrown above.
    if (table.rows() == 0) return nullptr;
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("sheet1"), lettered(table));
    return book;
}

} // namespace velmora
