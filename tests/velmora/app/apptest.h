#pragma once
// Helpers of the main window tests: scripted dialogs that record what the window asked
// and answer from queues, a window factory with those dialogs and a recorded end of
// the program, fake process figures, and small files of every kind the window reads.
#include "core/record.h"
#include "testutil.h"
#include "velmora/velmoragui.h"

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::test {

// Lets queued events arrive.
void settle();

// One question or dialog the window asked.
struct Asked {
    QString kind;      // "information", "warning", "open", "opens", "save", "folder", "figureexport", "samplingrate"
    QString title;     // box title or dialog caption; the file for the sampling rate
    QString text;      // box text; for file dialogs the start path; the rate offered
    QString filter;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool waitCursor = false;   // a box shown under the wait cursor
};

// Dialogs that answer from queues (a cancel when a queue is empty; Ok for boxes and
// the rate offered for the sampling rate).
class ScriptedDialogs : public UserDialogs {
public:
    std::vector<Asked> asked;
    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<QString> files;              // getOpenFileName, getSaveFileName, getExistingDirectory
    std::deque<QStringList> fileLists;      // getOpenFileNames
    std::deque<std::optional<Record>> figureExports;
    std::deque<std::optional<qint64>> rates;   // samplingRate (nullopt: cancelled)
    // The real figure-export and sampling-rate dialogs instead of the queues (still
    // recorded in asked).
    bool realFigureExport = false;
    bool realSamplingRate = false;

    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override;
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    std::optional<Record> figureExport(const QString &path) override;
    std::optional<qint64> samplingRate(QWidget *parent, const QString &file, qint64 offered) override;

    // The boxes shown (information and warning), in order.
    std::vector<Asked> boxes() const;
    // Whether a box with this title and text was shown.
    bool showed(const QString &title, const QString &text) const;
    void clear() { asked.clear(); }
};

// Process figures that say what the test sets.
class FakeProcess : public ProcessFigures {
public:
    qint64 resident = 240 * 1048576LL;
    double cpu = 12.5;
    double share = 1.4648;
    int reads = 0;
    qint64 rss() override { ++reads; return resident; }
    double cpu_percent() override { ++reads; return cpu; }
    double memory_percent() override { ++reads; return share; }
};

// A main window with scripted dialogs and a recorded end of the program.
struct Window {
    Window();
    ~Window();
    std::unique_ptr<Velmora> w;
    ScriptedDialogs *dialogs = nullptr;
    std::vector<int> exits;   // exit statuses asked for
    Velmora *operator->() const { return w.get(); }
    Velmora &operator*() const { return *w; }
};

// Selects a group node of the folder tree (or the folder node for an empty group).
void selectTree(Velmora &w, const QString &folder, const QString &group = QString());
// Adds to the current folder a 2-D line figure item "name" whose window is a plain
// widget in the window area (it cannot write itself into a figure store).
void addPlainFigure(Velmora &w, const QString &name);
// Clears the tree's current node and selection, as a click beside the nodes does.
void clearTree(Velmora &w);
// The folder names in the project's order.
QStringList folders(const Velmora &w);
// The item names of a folder's group.
QStringList items(const Velmora &w, const QString &folder, const QString &group);
// The object names of a menu's actions (submenus by their object names).
QStringList actionNames(const QMenu *menu);

// Everything written to standard output while the object lives.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    QString text();   // what was written so far
private:
    int saved_ = -1;
    QString path_;
    TempDir dir_;
};

// The window-state file of the test home, removed (or written with a version).
QString windowStatePath();
void removeWindowState();
void writeWindowState(const std::optional<QString> &version);

// ---- files ----
// A TDMS file of one group with two channels of n samples.
QByteArray tdmsFile(int n = 8);
// An ABF 2 file of one channel of n samples.
QByteArray abfFile(int n = 16);
// Raw float32 samples.
QByteArray rawFile(int n = 10);
// A .npy file of an int64 column.
QByteArray npyFile(const std::vector<qint64> &values);
// An .xlsx workbook of the sheets given as CSV-like rows ("a|b", "1|2").
void writeXlsx(const QString &path, const std::vector<std::pair<QString, QStringList>> &sheets);
// Writes bytes; the path.
QString writeFile(const TempDir &dir, const QString &name, const QByteArray &bytes);
// The text import wizard answered with the default options.
DataImport::Wizard defaultWizard();

} // namespace velmora::test
