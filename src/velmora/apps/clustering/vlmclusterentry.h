#pragma once
// The clustering tool window (velmora.apps.clustering.vlmclusterentry): Clustering
// clusters the points of two columns of one table sheet and keeps the labels.
//
// - Opened on a sheet and its item record (rootitem, childitem, itemname, sheetname);
//   the window reads the sheet's values and header as they are when it uses them
//   (it shares them with the sheet, so later edits made in place are seen): Fit takes
//   the chosen columns as they are when it starts, and keeps a copy of them for Record.
// - X and Y are chosen from the sheet's column letters; the figure shows Y against X,
//   grouped by cluster label after a fit.
// - Fit clusters the chosen columns with the chosen method on a worker thread: the
//   window stays usable, Break stops the fit (its result is dropped) and the columns,
//   the method and Fit wait until the fit ends. Rows where X or Y is missing are left
//   out and get no label. A fit that fails says why in a box and in the log.
// - Record adds X and Y as the latest fit took them, and its labels, to the pending result sheet
//   (three columns a fit, named "cluster_<method>_<0..99>" after the first recorded
//   fit); Apply hands the pending sheet over (applysignal) and starts a new one.
// - Cancel closes the window; HELP says how the window is used.
//
// GUI thread only.
#include "velmora/apps/clustering/vlmcluster.h"
#include "velmora/apps/clustering/vlmclusterpanel.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// A pending result: the sheet name asked for and the sheet.
struct ClusterSheet {
    QString name;
    std::shared_ptr<VlmArray> sheet;
};

// The label of every row of the sheet; rows left out of the fit have none.
struct RowLabels {
    std::vector<std::int64_t> values;
    std::vector<char> missing;   // empty when every row has a label
    // int64 values, or float64 with NaN where a row has no label.
    frame::ColumnInput column() const;
};

class Clustering : public ClusterWidget {
    Q_OBJECT
public:
    static const QStringList clustermethods;

    Clustering(QWidget *parent, const VlmArray &data, const Record &info, const Value &tag = Value());
    ~Clustering() override;

    VlmArray data;
    Value tag;
    int fitcounts = 0;
    std::optional<ClusterSheet> record;
    vlmfig::RoleData currentdata;
    struct FitResult {
        bool record = false;
        RowLabels data;
        QString method;
        // The X and Y columns as the fit took them (copies), which its labels belong to.
        frame::DataFrame x, y;
        // Their names and units then, and the names of all the sheet's columns then, for
        // the header Record writes beside them.
        QStringList names, units, sheetNames;
    };
    std::optional<FitResult> fitresult;

    // Fills the column lists and shows the first two columns.
    void preparedata();
    // The chosen columns (and labels) become currentdata and are drawn; Record waits
    // for the next fit. With labels, the columns are those the latest fit read.
    void updatedata(const std::optional<RowLabels> &labels = std::nullopt);
    void runfit();
    void recordresult();
    void applyfit();
    // Stops a running fit.
    void breakfit();
    bool fitting() const { return watcher_ != nullptr; }

    // The boxes the window shows (tests replace them) and the number drawn for a
    // result sheet's name (0 to 99).
    std::function<void(QWidget *parent, const QString &title, const QString &text)> warn;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> inform;
    // A yes/no question (true: yes).
    std::function<bool(QWidget *parent, const QString &title, const QString &text)> ask;
    std::function<int()> drawNumber;
    // A result sheet handed over by Apply that could not be added: pending again.
    void keepPending(const ClusterSheet &sheet);
    // Whether a recorded sheet not yet applied, or a fit shown and not recorded, may go:
    // asks the window's close question when one is there (true with none), and keeps
    // them whatever the answer.
    // Closing the program asks it before the main window goes with its tools.
    bool mayDropResult();

signals:
    // The item record and the pending result.
    void applysignal(const velmora::Record &info, const velmora::ClusterSheet &record);
    // A fit ended: finished, stopped or failed.
    void fitEnded();

protected:
    void retranslate() override;
    // A recorded result sheet not yet applied is dropped only when the user says so.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool mayClose();
    // The latest fit is shown and Record would take it.
    bool fitNotRecorded() const;
    void showHelp();
    void setFitting(bool on);
    void finishFit();
    // Runs a user action: its error is said in a box and in the log.
    void guard(const std::function<void()> &action);
    void log(const QString &text);

    struct Outcome {
        VLMCluster::Labels labels;
        QString error;
        bool cancelled = false;
    };
    QFutureWatcher<Outcome> *watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stop_;
    // How far the running fit has come, in percent (-1: the method does not say), and
    // the timer that shows it beside "fitting...".
    std::shared_ptr<std::atomic<int>> progress_;
    QTimer *progressTimer_ = nullptr;
    QString fittingText() const;
    std::vector<std::size_t> fitRows_;   // the rows the running fit clusters
    std::size_t fitRowCount_ = 0;
    QString fitMethod_;
    QStringList listedNames_;   // the names of the columns as the window listed them
    QStringList fitNames_, fitUnits_, fitSheetNames_;   // the running fit's X and Y names and units, the sheet's names
    frame::DataFrame fitX_, fitY_;   // copies of the columns the running fit clusters
    std::optional<VlmSeriers> fitXs_, fitYs_;   // the same with their headers, for the figure
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::ClusterSheet)
