#pragma once
// The tool dialogs of the nanopore toolbox (velmora.widget.daravevevidazod.nptbdialog.
// toolwindows): where the result table goes (ExportTableDialog, form exporttbform.ui),
// how raw data is written (ExportRawdataDialog, form exportrawdataform.ui) and a query
// that marks result rows (DataLookupdailog, form datalookup.ui).
//
// Each dialog is made for one use: getValue() runs it modally and returns its record,
// or nothing after Cancel, Escape or closing it. The window titles are translated in the
// context "DaraveveVidaZodUi"; the forms' texts in their own contexts ("DialogExportTB",
// "DialogExportRawdata", "QueryDialog").
//
// The dialogs check nothing: the record carries what the fields show, and the toolbox
// says what it cannot use when it writes the files or runs the query (which the frame
// library parses and evaluates over the tables' columns, never as code). GUI thread only.
#include "core/record.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCompleter;
class QStandardItemModel;

namespace velmora::exporttbform {
QString formText(const char *source, const char *disambiguation);
}
namespace velmora::exportrawdataform {
QString formText(const char *source, const char *disambiguation);
}
namespace velmora::datalookup {
QString formText(const char *source, const char *disambiguation);
}

#include "ui_nptbdatalookup.h"
#include "ui_exportrawdataform.h"
#include "ui_exporttbform.h"

namespace velmora::nptbdialog {

// The file chooser the export dialogs ask (QFileDialog::getSaveFileName; tests replace it).
using SaveFileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &path,
                                              const QString &filter)>;
using FolderChooser = std::function<QString()>;

// The extension of a path's last component from its last dot, dot included; empty
// when that component has no dot but leading ones.
QString pathSuffix(const QString &path);
// folder joined with name: one separator between them.
QString joinFolder(const QString &folder, const QString &name);

class ExportTableDialog : public QDialog, public exporttbform::Ui_DialogExportTB {
    Q_OBJECT
public:
    explicit ExportTableDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());

    QString defaultsPath;
    SaveFileChooser saveFileName;

    void getpath();
    // {"target": "app" | "file", "path", "suffix"}, or nothing.
    std::optional<Record> getValue();
};

class ExportRawdataDialog : public QDialog, public exportrawdataform::Ui_DialogExportRawdata {
    Q_OBJECT
public:
    explicit ExportRawdataDialog(QWidget *parent = nullptr, const QString &defaultsPath = QString());

    QString defaultsPath;
    SaveFileChooser saveFileName;
    FolderChooser existingDirectory;

    void getpath();
    void changetype();
    void changestate();
    // {"datasource", "savetype", "folder", "filename", "sel", "suffix"}, or nothing.
    std::optional<Record> getValue();
};

class DataLookupdailog : public QDialog, public datalookup::Ui_QueryDialog {
    Q_OBJECT
public:
    DataLookupdailog(QWidget *parent = nullptr, const QString &title = QString(), const QIcon &ico = QIcon());

    QStandardItemModel *compModel = nullptr;
    QCompleter *linecompleter = nullptr;
    QStringList localvar;
    QMenu *funmenu = nullptr, *opmenu = nullptr, *varmenu = nullptr;

    // The menus' entries.
    static const QStringList &functionNames();
    static const QStringList &operatorTexts();
    static const QStringList &variableNames();

    void buildui();
    void addfunc(bool ac = false);
    // The line's text (untrimmed, possibly empty) after OK, else nothing.
    std::optional<QString> getValue();
};

} // namespace velmora::nptbdialog
