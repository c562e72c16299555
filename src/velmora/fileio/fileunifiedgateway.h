#pragma once
// The one door through which files of other programs come in.
//
// DataLoad turns a measurement file into a measurement object by its suffix (".abf",
// ".xdat", ".tdms", ".spe"/".SPE", ".dat"); DataImport turns a table file into a
// workbook of sheets: Excel workbooks, NumPy arrays and archives and workbook stores
// directly, every other file through the text import wizard. Neither lets a reading
// error escape: the outcome comes back as a flag and a message.
//
// The workbook itself (subsystem of the workbook of sheets) is reached through the
// small interface ImportWorkbook: the readers only add sheets and set the log. Until
// the workbook is registered with setImportWorkbookFactory, SheetBook stands in for it
// with the same sheet-naming rule. Workbook stores (".vlmtb") are read through
// VlmTableStore, which the workbook's store layer provides with setVlmTableStoreOpener.
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace velmora {

// os.path.splitext's extension: the last path component from its last dot on, the
// dot included; empty when there is no dot or only leading dots.
QString pathSuffix(const QString &path);

struct LoadResult {
    bool flag = false;
    QString msg;
    std::shared_ptr<VlmDataItem> data;
};

class DataLoad {
public:
    explicit DataLoad(QString filename);
    // (true, "File Load success", data), (false, "Not supportted data file format",
    // none) or (false, "error:" + the error's text, none).
    LoadResult read() const;

    QString filename;
    QString filesuffix;
};

// What the table readers need of a workbook.
class ImportWorkbook {
public:
    virtual ~ImportWorkbook() = default;
    // Stores the sheet under the name newsheetname(sheetname) gives and makes it the
    // current sheet.
    virtual void addsheet(const QString &sheetname, VlmArray newdf) = 0;
    virtual QString vlmlog() const = 0;
    virtual void setVlmlog(const QString &log) = 0;
};

// The stand-in workbook: sheets in order under names of "^[a-zA-Z_][a-zA-Z0-9_]*$",
// others (and names in use) replaced by the next "Sheet{n}".
class SheetBook : public ImportWorkbook {
public:
    explicit SheetBook(QString version = QString());
    void addsheet(const QString &sheetname, VlmArray newdf) override;
    QString vlmlog() const override { return log_; }
    void setVlmlog(const QString &log) override { log_ = log; }
    QString newsheetname(const QString &prename = QString());

    QStringList sheetnames() const;
    int size() const { return int(sheets_.size()); }
    VlmArray &sheet(int i) { return sheets_.at(size_t(i)).second; }
    const VlmArray &sheet(const QString &name) const;
    int currentdataindex = -1;
    QString version;

private:
    std::vector<std::pair<QString, VlmArray>> sheets_;
    geneItem nextsheetname_{Value(QStringLiteral("Sheet"))};
    QString log_;
};

using ImportWorkbookFactory = std::function<std::shared_ptr<ImportWorkbook>(const QString &version)>;
void setImportWorkbookFactory(ImportWorkbookFactory factory);

// A workbook store as the reader sees it. Keys are "{sheet}/df" and the like.
class VlmTableStore {
public:
    virtual ~VlmTableStore() = default;
    virtual QString vlmlog() const = 0;                   // the root attribute; any error when missing
    virtual QStringList sheetlist() const = 0;            // the root attribute; any error when missing
    virtual QStringList groupnames() const = 0;           // the root's child groups in store order
    virtual frame::DataFrame frame(const QString &key) const = 0;
    virtual Record metadata(const QString &key) const = 0;   // attribute "metadata" of a node
    virtual bool hasgroup(const QString &path) const = 0;
};
using VlmTableStoreOpener = std::function<std::unique_ptr<VlmTableStore>(const QString &path)>;
void setVlmTableStoreOpener(VlmTableStoreOpener opener);

class DataImport {
public:
    // Runs the text import wizard: nothing when the user cancels, else the table.
    using Wizard = std::function<std::optional<frame::DataFrame>(QWidget *parent, const QString &filepath)>;

    explicit DataImport(QString filename, QWidget *parent = nullptr);

    // (workbook or none, true), (none, false) for a cancelled wizard, (none, the
    // error's text) for an error.
    std::pair<std::shared_ptr<ImportWorkbook>, Value> load();

    std::shared_ptr<ImportWorkbook> readcsv(frame::DataFrame data);
    std::shared_ptr<ImportWorkbook> readexcel();
    std::shared_ptr<ImportWorkbook> readnpy();
    std::shared_ptr<ImportWorkbook> readnpz();
    std::shared_ptr<ImportWorkbook> loadvlmtable();

    QString filename;
    QString filesuffix;
    std::shared_ptr<ImportWorkbook> data;
    QWidget *parent = nullptr;
    QString version;
    // The wizard that load() runs (ImportWizard by default).
    Wizard wizard;

private:
    void buildsheet(frame::DataFrame frame, const QString &comments, const QString &sheetname,
                    const std::optional<QString> &dtype = std::nullopt);
};

} // namespace velmora
