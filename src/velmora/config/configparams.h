#pragma once
// The program-wide settings object over sysconfig.ini.
#include "core/record.h"
#include "ini/configobj.h"

#include <QString>

namespace velmora {

class VLMconfig;
VLMconfig initConfig();

class VLMconfig {
public:
    // Opens the document on filename: an existing file is read (FormatError/IOError
    // reach the caller); a missing file or an empty path gives an empty document.
    explicit VLMconfig(const QString &filename = QString());

    QString filename() const { return filename_; }
    // Later writes go to the new path; the old file stays as it is.
    void setFilename(const QString &path);

    // Writes the whole document to its own path (outfile has no effect); nothing
    // without a path. IOError when it cannot be written, for a file without write
    // permission bits too (root could write it, but the user made it read-only).
    void write(const QString &outfile = QString()) const;
    // Why the settings file could not be written when the settings were set up at
    // start (initConfig), empty when it was: the program runs with the settings it
    // read, and changes to them are not saved.
    QString writeProblem() const { return writeProblem_; }
    // Why the settings file found at start could not be read (initConfig), empty when
    // it was: the program then runs with the default settings, and the file is kept
    // beside as readAside() (empty when it could not be moved there, and then it is
    // left as it is: this object does not write over it).
    QString readProblem() const { return readProblem_; }
    QString readAside() const { return readAside_; }

    // The live section (or item) of that name, or nullptr after printing the
    // failure to standard output.
    Value *item(const QString &name);
    // Live section, or nullptr as item() does.
    Record *section(const QString &name);
    // Sets an item and writes the file at once; a record replaces the section whole
    // (keeping its place) or appends a new one.
    void setItem(const QString &key, const Value &value);

    const Record &document() const { return doc_.root(); }

private:
    friend VLMconfig initConfig();
    QString filename_;
    ini::ConfigObj doc_;
    QString writeProblem_;
    QString readProblem_;
    QString readAside_;
    // Set when a file that could not be read could not be moved aside either: the
    // reason every write gives instead of replacing it.
    QString keepFile_;
};

// Builds or refreshes sysconfig.ini in the settings folder and returns the settings
// object (see the start-up notes in docs/config.md). A file that cannot be written
// (read-only, or in a folder that is) does not stop it: the settings are built in
// memory all the same, the reason is kept (writeProblem) and logged as a warning.
VLMconfig initConfig();

// The one settings object of the running program, built on first use.
VLMconfig &baseconfig();

// Reads a setting as text; fallback when the section or key is missing.
QString configText(const QString &section, const QString &key, const QString &fallback = QString());

} // namespace velmora
