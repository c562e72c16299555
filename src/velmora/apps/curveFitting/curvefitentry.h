#pragma once
// The curve-fit window (module curvefitentry): NonlinearFitting, the controller on
// the frame CurveFitPanel. It fits two columns of a table sheet, or the x and y of one
// fit-enabled element of a figure, inside an optional x range: a built-in model, a
// polynomial, a sum of copies of one model, the sum of two models or a typed
// expression, with the chosen method, and shows lmfit's report, R² and the parameter
// table. "Apply" hands the result sheet (data, fitted curve, its uncertainty, the
// parameter table) and the Markdown report to the main window through applysignal.
//
// - Data points whose x or y is NaN or infinite are left out of every fit and counted
//   in the results; fewer points than free parameters fit as in lmfit (leastsq refuses
//   them, the other methods leave no uncertainties).
// - A fit runs on a worker thread: the status line counts its evaluations, the Fit
//   button becomes "Stop" and stops it where it stands, closing the window stops it
//   too. A fit that does not converge says so and shows no result (Apply stays off).
// - Everything else runs on the GUI thread.
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/apps/curveFitting/curvefitpanel.h"
#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QFutureWatcher>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class VlmTbModel;

// One entry of a fit record: the values and their long name.
struct FitEntry {
    QString name;
    std::vector<double> data;
};

// The data a fit works on: x, then y.
struct FitRecord {
    FitEntry x, y;
};

// A figure's fit records by "<axes>_<element>", in the figure's order.
using FigureFitData = std::vector<std::pair<QString, FitRecord>>;

// The fit parameter table: one row per parameter, then "rsquared" with 0 as error.
struct FitParamRow {
    QString name;
    double value;
    double stderror;   // NaN where the fit has none
};

// What Apply hands over: the first list (source, item record, Markdown report) and,
// for a table source, the new sheet's name and the sheet; for a figure source, the
// plot data of the new figure and a new workbook holding the sheet and the report.
struct CurveFitApplied {
    QString datasource;
    Record info;
    QString report;
    QString sheetname;
    std::shared_ptr<VlmArray> sheet;
    std::vector<std::pair<QString, std::vector<VlmSeriers>>> plotdata;
    std::shared_ptr<VlmTbModel> workbook;
};

class NonlinearFitting : public CurveFitPanel {
    Q_OBJECT
public:
    // A window on two columns of a sheet (tag "widgettype" "Table"), starting on the
    // first and second column. The sheet is read through its values frame whenever a
    // column is chosen; info must hold "sheetname".
    NonlinearFitting(QWidget *parent, const VlmArray &sheet, Record info, Record tag);
    // A window on the fit records of a figure (tag "widgettype" "figure").
    NonlinearFitting(QWidget *parent, FigureFitData data, Record info, Record tag);
    ~NonlinearFitting() override;

    // ---- state ----
    Record info;
    Record tag;
    QString datasource;                  // "Table" or "Figure"
    std::optional<FitRecord> fitdata;
    int applycount = 0;
    curvefit::ModelPtr fitmodel;
    std::optional<curvefit::Parameters> parms;
    std::optional<curvefit::ModelResult> result;
    std::optional<double> rsquared;      // NaN: undefined (y holds one value)
    std::vector<FitEntry> resultdata;
    int leftout = 0;                     // points of the last fit left out as not finite
    // The data of `result` and the heading of its report: what the selectors chose when
    // the fit started, which Apply and the result plot keep to after another choice.
    std::optional<FitRecord> fitteddata;
    QString fittedheading;

    // ---- operations ----
    void updatetabledata();
    void updatefigobjdata();
    // The x and y inside the fit range (both bounds included; all points when the
    // range is off or empty).
    std::pair<std::vector<double>, std::vector<double>> updatefitdata() const;
    // Builds fitmodel and parms from the model controls, shows the formula, redraws.
    // ValueError naming the columns when no point has a finite x and y (the built-in
    // models estimate their start values from the points).
    void buildmodel();
    // Starts a fit (see the header comment); fitFinished() tells when it ended.
    void runfit();
    bool fitting() const { return job_ != nullptr; }
    // Stops a running fit where it stands.
    void stopfit();
    void copyresult() override;
    std::vector<FitParamRow> fitParamTable() const;
    // The R² as the results and the report show it: "undefined (y is constant)" for a
    // y of one value.
    QString rsquaredtext() const;
    QString buildlog() const;
    void cuntomedparm();
    void applyfit();
    void initplot();
    void resultplot();

    // The table as the results browser, the report and the clipboard show it.
    static QString tableHtml(const std::vector<FitParamRow> &rows);
    static QString tableMarkdown(const std::vector<FitParamRow> &rows);
    static QString tableClipboard(const std::vector<FitParamRow> &rows);

    // The yes/no question of closing with a fit not applied (true: yes; tests replace it).
    std::function<bool(QWidget *parent, const QString &title, const QString &text)> ask;
    // The result handed over by Apply could not be added: it is not applied yet, and
    // the next Apply gives its sheet the same name.
    void resultNotTaken()
    {
        unapplied_ = true;
        if (applycount > 0) --applycount;
    }
    // Whether a fit not yet applied may go: asks the window's close question when there
    // is one (true with none), and keeps the result whatever the answer. Closing the
    // program asks it before the main window goes with its tools.
    bool mayDropResult();

signals:
    void applysignal(const velmora::CurveFitApplied &applied);
    void fitFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void retranslate() override;

private:
    struct Job;
    NonlinearFitting(QWidget *parent, Record info, Record tag);
    void finish();
    // The parameter dialog and "Auto Parms" stay off while a fit runs.
    void lockparameters(bool locked);
    // Why there is nothing to fit, naming the columns (and the fit range in use).
    QString nopointsmessage() const;
    void buildui();
    void wire();
    // The first model, built when the window opens: a failure (no point with a finite
    // x and y in the columns chosen) is shown in the window, which opens all the same.
    void firstmodel();
    // After a change of the data: the model, where none could be built so far.
    void retrymodel();
    // The status line from a fixed text ("idle..." of the form, the window's others),
    // kept so a switch of the language translates it again.
    void setStatus(const char *source);
    const char *status_ = "idle...";
    void showFailure(const char *status, const QString &text);
    // A slot that reports its failure instead of ending silently.
    void guarded(const std::function<void()> &fn);

    struct TableSource {
        frame::DataFrame data;
        QStringList names;
        QStringList columns;
        // The sheet's values and header as they are now (shared with the sheet): a Fit
        // reads the chosen columns from them.
        VlmArray sheet;
    };
    // Why the chosen columns of the sheet cannot be fitted as they are now (a column
    // deleted, or another column at its letter); empty when they can.
    QString stalecolumns() const;
    // fitdata from the chosen columns of the sheet, not drawn.
    void readtablecolumns();
    std::optional<TableSource> table_;
    FigureFitData figure_;
    // A fit whose result Apply has not handed over (closing asks before it goes).
    bool unapplied_ = false;
    bool mayClose();
    // Start values and bounds confirmed with OK in the parameter dialog for a built-in
    // model or a sum, with the model kind they belong to; the next fits start from them
    // while "Auto Parms" stays off. A new model choice drops them.
    std::optional<curvefit::Parameters> editedparms_;
    QString editedkind_;
    QString builtkind_;   // the model kind the last build made parms for
    std::shared_ptr<Job> job_;
    QFutureWatcher<void> watcher_;
    QTimer progress_;
};

} // namespace velmora
