#pragma once
// ExcelWriter: one .xlsx workbook that receives several sheets, as pandas' ExcelWriter
// does (DataFrame::to_excel adds one worksheet per call; close() writes the file).
//
// Layout as pandas writes it: a header row of the column labels (or aliases) in bold
// with thin borders, centred; with index=true a first column of row labels in the same
// style under an empty corner cell; one row per frame row; missing values as empty
// cells; infinities as the texts "inf"/"-inf"; bools as truth values; datetimes as
// dates formatted "YYYY-MM-DD HH:MM:SS". Rows are streamed to disk (libxlsxwriter's
// constant-memory mode), so a sheet of millions of cells needs little memory.
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::frame {

class ExcelWriter {
public:
    explicit ExcelWriter(const QString &path);
    ~ExcelWriter();   // closes the workbook if still open (an error is logged, not thrown)
    ExcelWriter(const ExcelWriter &) = delete;
    ExcelWriter &operator=(const ExcelWriter &) = delete;

    QString path() const;
    QStringList sheetNames() const;
    bool isOpen() const;
    // Writes the file; IOError when it cannot be written. Further sheets are refused.
    void close();

    struct Impl;
    Impl &impl();

private:
    std::unique_ptr<Impl> d_;
};

} // namespace velmora::frame
