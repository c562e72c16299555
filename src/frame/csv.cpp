// DataFrame.to_csv with pandas' defaults: "," between fields, double quotes only around
// fields that hold the separator, a quote or a line-end character (quotes doubled),
// a lone empty field written as "", floats in Python's repr form (float32 in its own
// shortest form), missing values as the empty text, bools True/False, datetimes as
// pandas writes a column of them (dates only when every value is at midnight, else
// seconds with the finest fraction any value needs), UTF-8, "\n" line ends.
#include "frame/dataframe.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/datetime.h"

#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::frame {

namespace {

void appendFloat32(std::string &out, float f)
{
    if (std::isnan(f)) { out += "nan"; return; }
    if (std::isinf(f)) { out += f < 0 ? "-inf" : "inf"; return; }
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    // NumPy writes a float32 positionally only from 1e-4 up, judging by the value itself:
    // float32(1e-4) lies just below it and is "1e-04" in pandas' file, where the layout of
    // its shortest digits alone gave "0.0001" (the table shows it so, too).
    if (f != 0.0f && std::fabs(double(f)) < 1e-4) {
        out.append(buf, size_t(res.ptr - buf));
        return;
    }
    appendReprLayout(out, std::string_view(buf, size_t(res.ptr - buf)));
}

void appendInt(std::string &out, std::int64_t v)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(res.ptr - buf));
}

DateResolution resolutionOf(const Array<std::int64_t> &ns)
{
    constexpr std::int64_t day = 86'400'000'000'000LL;
    bool datesOnly = true;
    DateResolution res = DateResolution::Seconds;
    for (std::int64_t v : ns) {
        if (v == NaT) continue;
        const std::int64_t inDay = ((v % day) + day) % day;
        if (inDay != 0) datesOnly = false;
        const std::int64_t frac = inDay % 1'000'000'000LL;
        if (frac % 1000 != 0) res = DateResolution::Nano;
        else if (frac % 1'000'000 != 0 && res < DateResolution::Micro) res = DateResolution::Micro;
        else if (frac != 0 && res < DateResolution::Milli) res = DateResolution::Milli;
    }
    return datesOnly ? DateResolution::DatesOnly : res;
}

class CsvWriter {
public:
    CsvWriter(const CsvOptions &o, std::function<void(const std::string &)> flush)
        : flush_(std::move(flush)), sep_(o.sep.unicode() < 0x80 ? char(o.sep.unicode()) : ','),
          naRep_(o.naRep.toStdString()), eol_(o.lineTerminator.toStdString())
    {
        if (o.sep.unicode() >= 0x80) throw TypeError("\"delimiter\" must be a 1-character string");
        simpleSep_ = sep_ == ',' || sep_ == ';' || sep_ == '\t' || sep_ == '|' || sep_ == ' ';
        buf_.reserve(1 << 20);
    }

    // A text field, quoted when needed.
    void text(std::string_view s)
    {
        bool quote = false;
        for (char c : s) {
            if (c == sep_ || c == '"' || eol_.find(c) != std::string::npos) { quote = true; break; }
        }
        if (!quote) { buf_.append(s); return; }
        buf_ += '"';
        for (char c : s) {
            if (c == '"') buf_ += '"';
            buf_ += c;
        }
        buf_ += '"';
    }
    void text(const QString &s) { const QByteArray u = s.toUtf8(); text(std::string_view(u.constData(), size_t(u.size()))); }
    // A field known to need no quotes with the usual separators.
    void plain(std::string_view s) { if (simpleSep_) buf_.append(s); else text(s); }

    void cell(const Column &c, std::int64_t i, DateResolution dres)
    {
        const size_t k = size_t(i);
        switch (c.dtype()) {
        case DType::Float64: {
            const double d = c.f64()[k];
            if (std::isnan(d)) na();
            else if (simpleSep_) appendPyFloat(buf_, d);
            else { tmp_.clear(); appendPyFloat(tmp_, d); text(tmp_); }
            break;
        }
        case DType::Float32: {
            const float f = c.f32()[k];
            if (std::isnan(f)) na();
            else { tmp_.clear(); appendFloat32(tmp_, f); plain(tmp_); }
            break;
        }
        case DType::Int64: {
            if (simpleSep_) appendInt(buf_, c.i64()[k]);
            else { tmp_.clear(); appendInt(tmp_, c.i64()[k]); text(tmp_); }
            break;
        }
        case DType::Bool: plain(c.b()[k] ? "True" : "False"); break;
        case DType::Datetime: {
            const std::int64_t v = c.ns()[k];
            if (v == NaT) na();
            else { tmp_.clear(); appendTimestamp(tmp_, v, dres); plain(tmp_); }
            break;
        }
        default: {
            const Scalar v = c.at(i);
            if (v.isMissing()) na();
            else text(v.str());
            break;
        }
        }
    }
    void na() { text(naRep_); }
    void sep() { buf_ += sep_; }
    void endLine()
    {
        buf_ += eol_;
        if (buf_.size() >= (1u << 20)) { flush_(buf_); buf_.clear(); }
    }
    // Position in the buffer, to detect a row that is one empty field.
    size_t mark() const { return buf_.size(); }
    void emptyRowFix(size_t start, int fields)
    {
        if (fields == 1 && buf_.size() == start) buf_ += "\"\"";
    }
    void finish() { if (!buf_.empty()) flush_(buf_); buf_.clear(); }

private:
    std::function<void(const std::string &)> flush_;
    char sep_;
    bool simpleSep_ = true;
    std::string naRep_, eol_, buf_, tmp_;
};

void writeCsv(const DataFrame &df, const CsvOptions &o, std::function<void(const std::string &)> flush)
{
    CsvWriter w(o, std::move(flush));
    const std::int64_t nc = df.cols(), nr = df.rows();
    if (o.names && o.header && o.names->size() != nc)
        throw ValueError(QStringLiteral("Writing %1 cols but got %2 aliases").arg(nc).arg(o.names->size()));
    const int fields = int(nc) + (o.index ? 1 : 0);
    std::vector<ColumnPtr> cols;
    std::vector<DateResolution> res;
    for (std::int64_t j = 0; j < nc; ++j) {
        cols.push_back(df.columnAt(j));
        res.push_back(cols.back()->dtype() == DType::Datetime ? resolutionOf(cols.back()->ns()) : DateResolution::Seconds);
    }
    const ColumnPtr ix = o.index ? df.index().values() : nullptr;
    const DateResolution ixRes = ix && ix->dtype() == DType::Datetime ? resolutionOf(ix->ns()) : DateResolution::Seconds;

    if (o.header) {
        const size_t start = w.mark();
        bool first = true;
        if (o.index) {
            const Scalar &name = df.index().name();
            if (!name.isNone()) w.text(name.str());
            first = false;
        }
        for (std::int64_t j = 0; j < nc; ++j) {
            if (!first) w.sep();
            first = false;
            w.text(o.names ? (*o.names)[qsizetype(j)] : df.columns().at(j).str());
        }
        w.emptyRowFix(start, fields);
        w.endLine();
    }
    for (std::int64_t i = 0; i < nr; ++i) {
        const size_t start = w.mark();
        bool first = true;
        if (ix) {
            w.cell(*ix, i, ixRes);
            first = false;
        }
        for (std::int64_t j = 0; j < nc; ++j) {
            if (!first) w.sep();
            first = false;
            w.cell(*cols[size_t(j)], i, res[size_t(j)]);
        }
        w.emptyRowFix(start, fields);
        w.endLine();
    }
    w.finish();
}

} // namespace

QByteArray DataFrame::to_csv(const CsvOptions &options) const
{
    QByteArray out;
    writeCsv(*this, options, [&out](const std::string &chunk) { out.append(chunk.data(), qsizetype(chunk.size())); });
    return out;
}

void DataFrame::to_csv(const QString &path, const CsvOptions &options) const
{
    // Written aside and renamed over the old file, so that a write that fails half-way
    // (a full disk) leaves the old file whole instead of a truncated one. The chunks go
    // straight to the file, so that a failed write is told with its own cause (a
    // buffered device would learn of it only at its last flush, and then without one).
    AtomicFile out(path);
    const auto failed = [&](int error) {
        return IOError(QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(error)));
    };
    const int fd = ::open(QFile::encodeName(out.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw failed(errno);
    try {
        writeCsv(*this, options, [&](const std::string &chunk) {
            for (size_t at = 0; at < chunk.size();) {
                const ssize_t n = ::write(fd, chunk.data() + at, chunk.size() - at);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    throw failed(n < 0 ? errno : ENOSPC);
                at += size_t(n);
            }
        });
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw failed(errno);
    out.commit();
}

} // namespace velmora::frame
