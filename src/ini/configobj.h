#pragma once
// INI files in configobj's syntax.
//
// A document is a Record: top-level keys map to sections (nested Records) or to
// values; a section's keys map to texts, lists of texts or sub-sections. Values read
// from a file are texts (or lists of texts for comma-separated values); values the
// program puts in keep their own type until written (ints are written in decimal).
//
// File syntax (as configobj reads and writes it):
//   [section]            [[subsection]] for nesting
//   key = value          unquoted, 'single' or "double" quoted, or '''triple''' quoted
//   key = a, b, c        a list; "a," is a one-element list, "," an empty one
//   # comment            full-line comments; an unquoted "#" starts an inline comment
// Writing quotes a value whenever reading it back would change it (a "#", a ",",
// leading or trailing blanks or quotes, an empty text).
#include "core/record.h"

#include <QString>

namespace velmora::ini {

class ConfigObj {
public:
    // An empty document without a file.
    ConfigObj() = default;
    // Opens a document on path: reads the file when it exists (FormatError on a
    // syntax error, IOError when it cannot be read); an absent file gives an empty
    // document and creates nothing.
    explicit ConfigObj(const QString &path);

    const QString &filename() const { return filename_; }
    void setFilename(const QString &path) { filename_ = path; }

    Record &root() { return root_; }
    const Record &root() const { return root_; }

    // Writes the document to filename(); nothing when there is no filename.
    // IOError when the file cannot be written. A document this object wrote before
    // and that the file still holds as written is not written again.
    void write() const;

    // The file text of the document.
    QByteArray serialize() const;
    // Parses file text; FormatError names the line of the fault.
    static Record parse(const QByteArray &utf8);

private:
    QString filename_;
    Record root_;
    // What the last write put where.
    mutable QString writtenTo_;
    mutable QByteArray written_;
};

// configobj's quoting of one value for writing (exposed for tests).
QString quoteValue(const QString &value);

} // namespace velmora::ini
