#pragma once
// The one door through which files of other programs come in.
//
// DataLoad turns a measurement file into a measurement object by its suffix (".abf",
// ".xdat", ".tdms", ".spe"/".SPE", ".dat"); DataImport turns a table file into a
// workbook of sheets: Excel workbooks, NumPy arrays and archives and workbook stores
// directly, every other file through the text import wizard the caller hands in (a
// dialog of the window side: the readers know no widgets). Neither lets a reading
// error escape: the outcome comes back as a flag and a message.
//
// Table readers add their sheets to the import's workbook (VlmTbModel) through its
// addsheet, so the workbook's naming rule decides the sheet names.
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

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
    // For a file read only in part (a TDMS file that ended early): what is missing
    // and how much was read. Empty for a whole file.
    QString warning;
};

class DataLoad {
public:
    // rawfs: the sampling rate a raw sample file (".dat") is read at, which the file
    // itself does not record; ValueError when it is not positive.
    explicit DataLoad(QString filename, qint64 rawfs = PureData_io::defaultFs);
    // (true, "File Load success", data), (false, "Not supportted data file format",
    // none) or (false, "error:" + the error's text, none). A file read only in part
    // succeeds with its warning set.
    LoadResult read() const;

    QString filename;
    QString filesuffix;
    qint64 rawfs;
};

class DataImport {
public:
    // Runs the text import wizard: nothing when the user cancels, else the table. The
    // wizard's path field may name another file than the one offered: filepath is left
    // naming the file the table was read from.
    using Wizard = std::function<std::optional<frame::DataFrame>(QWidget *parent, QString &filepath)>;

    explicit DataImport(QString filename, QWidget *parent = nullptr);

    // (workbook or none, true), (none, false) for a cancelled wizard, (none, the
    // error's text) for an error.
    std::pair<std::shared_ptr<VlmTbModel>, Value> load();

    std::shared_ptr<VlmTbModel> readcsv(frame::DataFrame data);
    std::shared_ptr<VlmTbModel> readexcel();
    std::shared_ptr<VlmTbModel> readnpy();
    std::shared_ptr<VlmTbModel> readnpz();
    std::shared_ptr<VlmTbModel> loadvlmtable();

    QString filename;
    QString filesuffix;
    std::shared_ptr<VlmTbModel> data;
    QWidget *parent = nullptr;
    QString version;
    // The wizard that load() runs for text tables; the main window hands in
    // ImportWizard. Without one a text table is an error.
    Wizard wizard;
    // After a load that succeeded: what of the file the workbook does not hold as it
    // stands there (an array of unsigned 64-bit integers that became other numbers),
    // for the user to be told. Empty when the workbook holds the file's values.
    QString warning;

private:
    void buildsheet(frame::DataFrame frame, const QString &comments, const QString &sheetname,
                    const std::optional<QString> &dtype = std::nullopt);
};

} // namespace velmora
