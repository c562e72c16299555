#include "frame/excel.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/logging.h"
#include "frame/dataframe.h"
#include "frame/datetime.h"

#include <QDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <optional>

VELMORA_LOGGER("velmora.frame.excel")

namespace velmora::frame {

struct ExcelWriter::Impl {
    QString path;
    // The workbook is written aside and renamed over the old file at close(), so
    // that a failed or stopped write leaves the old file whole. Without a working
    // file (a folder that takes none) close() reports why.
    std::optional<AtomicFile> out;
    QString outError;
    int unwinding = 0;   // exceptions in flight when the writer was made
    QByteArray pathBytes;
    QByteArray tmpBytes;
    lxw_workbook *book = nullptr;
    lxw_format *headerFormat = nullptr;
    lxw_format *datetimeFormat = nullptr;
    lxw_format *headerDatetimeFormat = nullptr;   // datetime row labels
    QStringList sheets;
};

ExcelWriter::ExcelWriter(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    d_->unwinding = std::uncaught_exceptions();
    try {
        d_->out.emplace(path);
    } catch (const IOError &e) {
        d_->outError = e.message();
    }
    d_->pathBytes = QDir::toNativeSeparators(d_->out ? d_->out->path() : path).toUtf8();
    d_->tmpBytes = QDir::tempPath().toUtf8();
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;
    opts.tmpdir = d_->tmpBytes.data();
    opts.use_zip64 = LXW_TRUE;
    d_->book = workbook_new_opt(d_->pathBytes.constData(), &opts);
    if (!d_->book) throw IOError(QStringLiteral("cannot create the workbook %1").arg(path));
    d_->headerFormat = workbook_add_format(d_->book);
    format_set_bold(d_->headerFormat);
    format_set_border(d_->headerFormat, LXW_BORDER_THIN);
    format_set_align(d_->headerFormat, LXW_ALIGN_CENTER);
    format_set_align(d_->headerFormat, LXW_ALIGN_VERTICAL_TOP);
    d_->datetimeFormat = workbook_add_format(d_->book);
    format_set_num_format(d_->datetimeFormat, "YYYY-MM-DD HH:MM:SS");
    d_->headerDatetimeFormat = workbook_add_format(d_->book);
    format_set_bold(d_->headerDatetimeFormat);
    format_set_border(d_->headerDatetimeFormat, LXW_BORDER_THIN);
    format_set_align(d_->headerDatetimeFormat, LXW_ALIGN_CENTER);
    format_set_align(d_->headerDatetimeFormat, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(d_->headerDatetimeFormat, "YYYY-MM-DD HH:MM:SS");
}

ExcelWriter::~ExcelWriter()
{
    if (!d_->book) return;
    // Dropped while an error unwinds the writing: the old file stays as it was.
    if (std::uncaught_exceptions() > d_->unwinding) {
        lxw_workbook_free(d_->book);
        d_->book = nullptr;
        return;
    }
    try {
        close();
    } catch (const std::exception &e) {
        qCCritical(logger) << errorText(e);
    }
}

QString ExcelWriter::path() const { return d_->path; }
QStringList ExcelWriter::sheetNames() const { return d_->sheets; }
bool ExcelWriter::isOpen() const { return d_->book != nullptr; }
ExcelWriter::Impl &ExcelWriter::impl() { return *d_; }

void ExcelWriter::close()
{
    if (!d_->book) return;
    lxw_workbook *book = d_->book;
    d_->book = nullptr;
    if (!d_->out) {
        lxw_workbook_free(book);
        throw IOError(d_->outError);
    }
    errno = 0;
    const lxw_error err = workbook_close(book);
    const int error = errno;
    if (err != LXW_NO_ERROR) {
        d_->out->discard();
        // The library's words say which step failed; the system's say why (a full disk).
        QString why = QString::fromUtf8(lxw_strerror(err));
        if (error != 0 && (err == LXW_ERROR_ZIP_FILE_OPERATION || err == LXW_ERROR_ZIP_FILE_ADD
                           || err == LXW_ERROR_ZIP_CLOSE || err == LXW_ERROR_CREATING_XLSX_FILE
                           || err == LXW_ERROR_CREATING_TMPFILE))
            why = (why.endsWith(u'.') ? why.chopped(1) : why) + QStringLiteral(" (%1)").arg(qt_error_string(error));
        throw IOError(QStringLiteral("cannot write %1: %2").arg(d_->path, why));
    }
    d_->out->commit();
}

namespace {

void check(lxw_error err, const char *what)
{
    // Texts longer than Excel's cell limit (32767 characters) are cut before writing,
    // as the Python writer does.
    if (err != LXW_NO_ERROR)
        throw IOError(QStringLiteral("cannot write %1: %2").arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(err))));
}

void writeText(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QString &s, lxw_format *fmt)
{
    if (s.isEmpty()) {
        // pandas writes '' for missing and empty texts: a blank (styled blanks show).
        if (fmt) check(worksheet_write_blank(ws, r, c, fmt), "a cell");
        return;
    }
    // Characters the writer passes on raw would spoil the cell or the file: a NUL ends
    // the C text it takes (the cell came out cut short, "a\0b" as "a"), and U+FFFE and
    // U+FFFF are no XML characters (the worksheet could not be read at all). They get
    // Excel's own escape _xHHHH_, which Excel reads back as the character; the writer
    // escapes the other control characters that way itself. The writer counts an escape
    // as its seven characters against the cell's limit, so the text is cut to fit.
    constexpr qsizetype kLimit = 32767;
    const auto needsEscape = [](QChar c) { return c.unicode() == 0 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF; };
    QString text;
    if (std::none_of(s.begin(), s.end(), needsEscape)) {
        text = s.left(kLimit);
    } else {
        for (const QChar c : s) {
            const bool escape = needsEscape(c);
            if (text.size() + (escape ? 7 : 1) > kLimit) break;
            if (escape) text += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
            else text += c;
        }
    }
    QByteArray u = text.toUtf8();
    check(worksheet_write_string(ws, r, c, u.constData(), fmt), "a cell");
}

void writeNumber(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, double d, lxw_format *fmt)
{
    if (std::isnan(d)) {
        if (fmt) check(worksheet_write_blank(ws, r, c, fmt), "a cell");
        return;
    }
    if (std::isinf(d)) {
        writeText(ws, r, c, d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf"), fmt);
        return;
    }
    check(worksheet_write_number(ws, r, c, d, fmt), "a cell");
}

void writeTimestamp(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, std::int64_t ns, lxw_format *dtFmt, lxw_format *fmt)
{
    if (ns == NaT) {
        if (fmt) check(worksheet_write_blank(ws, r, c, fmt), "a cell");
        return;
    }
    const CivilTime t = fromNanoseconds(ns);
    if (t.year < 1900) {   // before Excel's epoch: written as text
        writeText(ws, r, c, timestampText(ns), fmt);
        return;
    }
    lxw_datetime dt{};
    dt.year = t.year;
    dt.month = t.month;
    dt.day = t.day;
    dt.hour = t.hour;
    dt.min = t.minute;
    dt.sec = double(t.second) + double(t.nanosecond) / 1e9;
    check(worksheet_write_datetime(ws, r, c, &dt, dtFmt), "a cell");
}

void writeScalar(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const Scalar &v, lxw_format *dtFmt, lxw_format *fmt)
{
    switch (v.kind()) {
    case Scalar::Kind::None: if (fmt) check(worksheet_write_blank(ws, r, c, fmt), "a cell"); break;
    case Scalar::Kind::Bool: check(worksheet_write_boolean(ws, r, c, v.toBool() ? 1 : 0, fmt), "a cell"); break;
    case Scalar::Kind::Int:
    case Scalar::Kind::Float: writeNumber(ws, r, c, v.toDouble(), fmt); break;
    case Scalar::Kind::Text: writeText(ws, r, c, v.toText(), fmt); break;
    case Scalar::Kind::Timestamp: writeTimestamp(ws, r, c, v.timestampNs(), dtFmt, fmt); break;
    }
}

void writeCell(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const Column &col, std::int64_t i, lxw_format *dtFmt,
               lxw_format *fmt)
{
    const size_t k = size_t(i);
    switch (col.dtype()) {
    case DType::Float64: writeNumber(ws, r, c, col.f64()[k], fmt); break;
    case DType::Float32: writeNumber(ws, r, c, double(col.f32()[k]), fmt); break;
    case DType::Int64: check(worksheet_write_number(ws, r, c, double(col.i64()[k]), fmt), "a cell"); break;
    case DType::Bool: check(worksheet_write_boolean(ws, r, c, col.b()[k] ? 1 : 0, fmt), "a cell"); break;
    case DType::Datetime: writeTimestamp(ws, r, c, col.ns()[k], dtFmt, fmt); break;
    default: writeScalar(ws, r, c, col.at(i), dtFmt, fmt); break;
    }
}

} // namespace

void DataFrame::to_excel(ExcelWriter &writer, const ExcelOptions &o) const
{
    ExcelWriter::Impl &w = writer.impl();
    if (!w.book) throw ValueError("I/O operation on closed file.");
    const std::int64_t nr = rows(), nc = cols();
    const std::int64_t needRows = nr + (o.header ? 1 : 0), needCols = nc + (o.index ? 1 : 0);
    if (needRows > LXW_ROW_MAX || needCols > LXW_COL_MAX)
        throw ValueError(QStringLiteral("This sheet is too large! Your sheet size is: %1, %2 Max sheet size is: %3, %4")
                             .arg(needRows).arg(needCols).arg(LXW_ROW_MAX).arg(LXW_COL_MAX));
    if (o.names && o.header && o.names->size() != nc)
        throw ValueError(QStringLiteral("Writing %1 cols but got %2 aliases").arg(nc).arg(o.names->size()));
    if (w.sheets.contains(o.sheetName))
        throw ValueError(QStringLiteral("Sheet '%1' already exists in this workbook.").arg(o.sheetName));
    const QByteArray name = o.sheetName.toUtf8();
    const lxw_error valid = workbook_validate_sheet_name(w.book, name.constData());
    if (valid != LXW_NO_ERROR)
        throw ValueError(QStringLiteral("Invalid Excel sheet name '%1': %2").arg(o.sheetName, QString::fromUtf8(lxw_strerror(valid))));
    lxw_worksheet *ws = workbook_add_worksheet(w.book, name.constData());
    if (!ws) throw ValueError(QStringLiteral("Invalid Excel sheet name '%1'").arg(o.sheetName));
    w.sheets << o.sheetName;

    const lxw_col_t colOffset = o.index ? 1 : 0;
    lxw_row_t row = 0;
    if (o.header) {
        if (o.index && !index().name().isNone()) writeText(ws, 0, 0, index().name().str(), w.headerFormat);
        for (std::int64_t j = 0; j < nc; ++j)
            writeText(ws, 0, lxw_col_t(j) + colOffset, o.names ? (*o.names)[qsizetype(j)] : columns().at(j).str(),
                      w.headerFormat);
        row = 1;
    }
    const ColumnPtr ix = o.index ? index().values() : nullptr;
    std::vector<ColumnPtr> cs;
    for (std::int64_t j = 0; j < nc; ++j) cs.push_back(columnAt(j));
    for (std::int64_t i = 0; i < nr; ++i, ++row) {
        if (ix) writeCell(ws, row, 0, *ix, i, w.headerDatetimeFormat, w.headerFormat);
        for (std::int64_t j = 0; j < nc; ++j)
            writeCell(ws, row, lxw_col_t(j) + colOffset, *cs[size_t(j)], i, w.datetimeFormat, nullptr);
    }
}

} // namespace velmora::frame
