// Renders the nanopore toolbox window and its dialogs for looking at them (run under
// xvfb-run -a): velmora_toolbox_preview <out-prefix> [--chinese] [--theme <name>] writes
// <prefix>-signal.png (a signal with its confirmed steps in edit mode), -raw.png (the
// whole trace with the level lines), -manual.png (manual cutting), -points.png (picked
// boundary points), -console.png (the console dock), -stopped.png (a stopped batch in
// the status bar), -analysisstopped.png (an analysis stopped over signals with results:
// the first one shown, the stop said in the status bar), -exporttable.png, -exportraw.png, -query.png, -rawlong.png (a long
// trace, drawn without a zoom), -fit2.png and -fit2whole.png (a fit trace of two columns
// held compact, as the ADEPT runs hand theirs over: a signal with both fitted columns, the
// whole trace with them), -ask-<title>.png (the questions before Reset, ClearAll,
// ResetAll, deleting, closing, loading a model file and an analysis over changed
// results), -model.png and -model-list.png (the Model field with "singleStepOriginal",
// the analysed signal and a marked row on their tint), -viewmode.png and -editmode.png
// (the confirmed signal as the mode button switches), -switched.png (the plot, Cancel
// and the window after a live switch to the other language), -psd.png (the PSD set-up
// with an emptied nfft field refused on OK), -psdparam.png (the spectral-density dialog
// with its rate preset from 0.1 Hz), -manualdeleted.png and -manualcleared.png
// (manual cutting after a deletion and after ClearAll), -nosignal.png (the alert of "Hist"
// without signals), -superletbusy.png, -psdbusy.png and -resultbusy.png (the busy
// dialogs of a superlet map and of a spectral density of the current signal, and of the
// result table to an ".xlsx"), -histbusy.png (the busy dialog of the long trace's "Hist"),
// -stagenan.png (the marked stage export refusing a stage whose length is NaN).
// --dark uses the dark theme.
#include "../eventanalysis/synthetic.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/apps/tools/poreestimate.h"
#include "velmora/ui/frequencyapps/vlmpsd.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"
#include "velmora/widget/toolwidget/psdparam.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

QString g_out;

class QuietDialogs : public ToolboxDialogs {
public:
    // An information box is grabbed (as <prefix>-<infoName>.png) while infoName is set.
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        if (infoName.isEmpty())
            return;
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        box.show();
        QTest::qWait(200);
        box.grab().save(g_out + u'-' + infoName + QStringLiteral(".png"));
    }
    QString infoName;
    bool yes = false;   // the answer to questions while set, else No
    // Any file: the question before loading is what is looked at.
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("/tmp/preview.vlmmd");
    }
    // The question as the window asks it, grabbed and answered No.
    bool question(QWidget *parent, const QString &title, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.show();
        QTest::qWait(200);
        QString name = title;
        name.replace(u' ', u'_');
        box.grab().save(g_out + QStringLiteral("-ask-") + QString::number(++asked) + u'-' + name + QStringLiteral(".png"));
        return yes;
    }
    int asked = 0;
};

// A compact two-column fit over an N x 2 array.
class ArrayColumns : public nanoporestore::FitColumns {
public:
    explicit ArrayColumns(std::vector<double> rows) : rows_(std::move(rows)) {}
    std::size_t rows() const override { return rows_.size() / 2; }
    void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const override
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = rows_[2 * (first + i) + column];
    }

private:
    std::vector<double> rows_;
};

void grab(QWidget *w, const QString &path)
{
    w->show();
    QTest::qWait(300);
    w->grab().save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velmora_toolbox_preview out-prefix [--chinese] [--dark] [--theme name]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    g_out = out;
    if (args.contains(u"--dark"))
        vlmtheme().style = QStringLiteral("dark");
    QTranslator translator;
    if (args.contains(u"--chinese")) {
        lang_resources::qInitResources();
        if (translator.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
            QApplication::installTranslator(&translator);
        lang_resources::useQtTranslation(QStringLiteral("zh_CN"));
    }
    // A trace with two-stage events every 4000 samples.
    std::vector<stepreply::test::PlantedEvent> planted;
    for (std::int64_t s = 2000; s + 2000 < 40000; s += 4000) {
        planted.push_back({s, 300, 30.0});
        planted.push_back({s + 300, 300, 50.0});
    }
    const auto trace = stepreply::test::plantEvents(40000, planted, 120.0, 1.5);
    List pairs;
    for (std::int64_t s = 2000; s + 2000 < 40000; s += 4000)
        pairs.push_back(List{Value(s), Value(s + 600)});
    Record record{{"rawdata", NumArray(trace.samples)},
                  {"fs", 100000.0},
                  {"filename", "Data1_Sweep1_Ch1"},
                  {"unit", "pA"},
                  {"attrinfo", Record{{"filename", "a.tdms"}, {"comments", ""}, {"Range", List{Value(0), Value(-1)}}}},
                  {"signal", pairs}};
    const qsizetype theme = args.indexOf(u"--theme");
    if (theme >= 0 && theme + 1 < args.size())
        vlmtheme().style = args.at(theme + 1);
    auto *w = new DaraveveVidaZod(nullptr, Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
    if (theme >= 0)
        w->setStyleSheet(vlmtheme().readstyle());
    auto quietDialogs = std::make_unique<QuietDialogs>();
    QuietDialogs *quiet = quietDialogs.get();
    w->setDialogs(std::move(quietDialogs));
    w->initdata(record);
    w->show();
    QTest::qWait(200);

    // Boundary points picked on the first signal: the event start, the stage boundary,
    // the event end (window rows: the signal starts 200 rows in).
    for (int row : {200, 500, 800})
        w->pointdbclicked(row);
    grab(w, out + QStringLiteral("-points.png"));
    w->pbt_editermode->click();
    w->generatesteps();
    grab(w, out + QStringLiteral("-signal.png"));
    QTest::mouseClick(w->pbt_editermode, Qt::LeftButton);
    grab(w, out + QStringLiteral("-viewmode.png"));
    QTest::mouseClick(w->pbt_editermode, Qt::LeftButton);
    grab(w, out + QStringLiteral("-editmode.png"));
    // The Model field with the longest model name; the analysed signal and a marked row
    // on their tint (signal1 current, signal0 analysed in the list).
    w->tableView->selectRow(1);
    w->marksignal();
    w->tableView->clearSelection();
    w->signalmodel->setFitmode(QStringLiteral("singleStepOriginal"));
    w->updatestatus();
    grab(w, out + QStringLiteral("-model.png"));
    w->selectRow(1);
    grab(w, out + QStringLiteral("-model-list.png"));
    w->signalmodel->setFitmode(QStringLiteral("manual"));
    w->updatestatus();
    w->selectRow(0);
    // The marked stage export refusing a stage whose length is NaN (nothing is written).
    {
        nanoporestore::SignalArray s = w->signalmodel->at(QStringLiteral("signal0"));
        const frame::DataFrame kept = *s.signal();
        frame::DataFrame unplaced = kept.copy();
        unplaced.setIat(1, unplaced.columnPosition(frame::Scalar("Time")), frame::Scalar(std::nan("")));
        s.setSignal(unplaced);
        quiet->infoName = QStringLiteral("stagenan");
        w->actioncontainer[QStringLiteral("actionexportmarkerSinal")]->trigger();
        quiet->infoName.clear();
        s.setSignal(kept);
    }

    w->actioncontainer[QStringLiteral("actionplotrawdata")]->trigger();
    grab(w, out + QStringLiteral("-raw.png"));
    // The all-point histogram of the whole trace.
    w->actioncontainer[QStringLiteral("actionHistFig")]->trigger();
    for (const QPointer<QWidget> &fig : w->linecontainer)
        if (fig) {
            QTest::qWait(100);
            grab(fig, out + QStringLiteral("-hist.png"));
            fig->hide();
        }
    w->actioncontainer[QStringLiteral("actionManualAdd")]->trigger();
    grab(w, out + QStringLiteral("-manual.png"));
    w->actioncontainer[QStringLiteral("actionManualAdd")]->trigger();

    // A batch stopped after three signals, as the status bar says it.
    w->batchfilesreport({}, toolwithworker::RunBatch::stoppedReport(3));
    grab(w, out + QStringLiteral("-stopped.png"));
    w->extractionCallback(false, toolwithworker::RunBatch::stoppedText());
    grab(w, out + QStringLiteral("-analysisstopped.png"));

    // The questions before what cannot be undone, and before closing with changes.
    w->pbt_reset->click();
    w->actioncontainer[QStringLiteral("actionclearallsignal")]->trigger();
    w->actioncontainer[QStringLiteral("actionresetallsignal")]->trigger();
    w->actioncontainer[QStringLiteral("actiondelsignal")]->trigger();
    w->close();
    w->actioncontainer[QStringLiteral("actionloadmodel")]->trigger();
    QTimer::singleShot(300, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->accept();
    });
    w->actioncontainer[QStringLiteral("actionSigExtraction")]->trigger();

    // The superlet map of the current signal behind its busy dialog, grabbed, then cancelled.
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                if (auto *setup = qobject_cast<nptbdialog::SuperletsparamEditerDialog *>(top)) {
                    setup->lineEdit_ds->setText(QStringLiteral("2000"));
                    setup->lineEdit_endfs->setText(QStringLiteral("2000"));
                    setup->accept();
                } else if (auto *busy = qobject_cast<QProgressDialog *>(top)) {
                    grab(busy, out + QStringLiteral("-superletbusy.png"));
                    answer.stop();
                    busy->cancel();
                }
            }
        });
        answer.start(1);
        w->actioncontainer[QStringLiteral("actionSuperlets")]->trigger();
        answer.stop();
    }

    // The spectral density of the current signal with a long nfft behind its busy dialog,
    // grabbed, then cancelled.
    {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                if (auto *setup = qobject_cast<nptbdialog::PsdParamEditerDialog *>(top)) {
                    setup->lineEdit_nfft->setText(QStringLiteral("16777216"));
                    setup->checkBox_2->setChecked(false);
                    setup->accept();
                } else if (auto *busy = qobject_cast<QProgressDialog *>(top)) {
                    grab(busy, out + QStringLiteral("-psdbusy.png"));
                    answer.stop();
                    busy->cancel();
                }
            }
        });
        answer.start(1);
        w->actioncontainer[QStringLiteral("actionPSD")]->trigger();
        answer.stop();
    }

    // The result table of 10^5 rows to an ".xlsx" behind its busy dialog, grabbed, then
    // cancelled (no file is written).
    {
        nanoporestore::SignalArray s = w->signalmodel->currentsignal();
        const std::optional<frame::DataFrame> before = s.signal();
        // The columns of a result table, so that the write outlasts the grab.
        std::vector<double> values(100000);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 80.0 + double(i % 7);
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        for (const QString &name : nanoporestore::head())
            columns.emplace_back(frame::Scalar(name), frame::ColumnInput(values));
        s.setSignal(frame::DataFrame::fromColumns(columns));
        const QString path = QDir::temp().filePath(QStringLiteral("velmora-preview-result.xlsx"));
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                if (auto *setup = qobject_cast<nptbdialog::ExportTableDialog *>(top)) {
                    setup->radioButton_2->setChecked(true);
                    setup->lineEdit->setText(path);
                    setup->accept();
                } else if (auto *busy = qobject_cast<QProgressDialog *>(top)) {
                    grab(busy, out + QStringLiteral("-resultbusy.png"));
                    answer.stop();
                    busy->cancel();
                }
            }
        });
        answer.start(1);
        w->actioncontainer[QStringLiteral("actionResult")]->trigger();
        answer.stop();
        s.setSignal(before);
        QFile::remove(path);
    }

    // The other language switched in while the window is open, a run's Cancel shown.
    {
        const bool chinese = args.contains(u"--chinese");
        QTranslator other;
        if (chinese) {
            QApplication::removeTranslator(&translator);
        } else {
            lang_resources::qInitResources();
            if (other.load(QString::fromLatin1(lang_resources::kChineseTranslation)))
                QApplication::installTranslator(&other);
        }
        w->statusbar->progressbar->setValue(40);
        w->statusbar->progressbar->show();
        w->stopButton->show();
        QTest::qWait(100);
        grab(w, out + QStringLiteral("-switched.png"));
        w->stopButton->hide();
        w->statusbar->progressbar->hide();
        if (chinese)
            QApplication::installTranslator(&translator);
        else
            QApplication::removeTranslator(&other);
        QTest::qWait(100);
    }

    w->actioncontainer[QStringLiteral("actionShowIPY")]->trigger();
    grab(w, out + QStringLiteral("-console.png"));

    {
        nptbdialog::ExportTableDialog table(w, QStringLiteral("/tmp"));
        grab(&table, out + QStringLiteral("-exporttable.png"));
        nptbdialog::ExportRawdataDialog raw(w, QStringLiteral("/tmp"));
        grab(&raw, out + QStringLiteral("-exportraw.png"));
        nptbdialog::DataLookupdailog query(w, DaraveveVidaZodUi::translate("Daravevevidazod", "Data Query"),
                                           w->windowIcon());
        query.lineEdit->setText(QStringLiteral("Current < 80 and stageindex >= 0"));
        grab(&query, out + QStringLiteral("-query.png"));
        nptbdialog::PsdParamEditerDialog psd(w, QStringLiteral("/tmp"));
        psd.lineEdit_nfft->clear();
        psd.accept();
        grab(&psd, out + QStringLiteral("-psd.png"));
        nptbdialog::STFTparamEditerDialog stft(w, QStringLiteral("/tmp"));
        grab(&stft, out + QStringLiteral("-stft.png"));
        nptbdialog::SuperletsparamEditerDialog superlets(w, QStringLiteral("/tmp"));
        grab(&superlets, out + QStringLiteral("-superlets.png"));
        nptbdialog::RCplotparamEditerDialog rcplot(w, QStringLiteral("/tmp"));
        grab(&rcplot, out + QStringLiteral("-rcplot.png"));
        QDialog density(w);
        vlmpsd::Ui_Dialog densityForm;
        densityForm.setupUi(&density);
        grab(&density, out + QStringLiteral("-spectraldensity.png"));
        VlmPsdParam densityDialog(0.1, w);   // the rate preset from a channel of 0.1 Hz
        grab(&densityDialog, out + QStringLiteral("-psdparam.png"));
        Cacl calculator;
        // A ratio whose last decimal is a zero ("96.18", "0.980").
        calculator.doubleSpinBox_2->setValue(833.46);
        calculator.doubleSpinBox_3->setValue(3972.94);
        calculator.doubleSpinBox_4->setValue(7.56);
        calculator.doubleSpinBox_5->setValue(54.52);
        calculator.doubleSpinBox_lq->setValue(18.27);
        calculator.poresize();
        grab(&calculator, out + QStringLiteral("-poresize.png"));
    }
    // The batch figures of the first two signals, in the folder <prefix>-figures.
    const QString figures = out + QStringLiteral("-figures");
    QDir().mkpath(figures);
    const Record outputs{{"input", 1}, {"tofigure", true}, {"tofile", false}, {"folder", figures}, {"suffix", ".npy"}};
    const std::vector<std::pair<QString, Record>> runs{
        {"psdparam", Record{{"window", "hanning"}, {"nfft", 4096}, {"detrend", "constant"}, {"scaling", "density"}}},
        {"stftparm", Record{{"window", "hann"}, {"nperseg", 64}, {"detrend", false}}},
        {"plotparm", Record{{"pixel", "256"}}},
        {"superletsparm", Record{{"ds", 100}, {"endfs", 20000}, {"basenorm", true}, {"adaptive", true},
                                 {"order_max", 10}, {"order_min", 1}, {"c_1", 3}}}};
    for (const auto &[key, settings] : runs) {
        Record parm = outputs;
        parm.insert(key, settings);
        toolwithworker::RunBatch run(w->signalmodel, parm);
        if (key == u"psdparam")
            run.runpsd();
        else if (key == u"stftparm")
            run.runstft();
        else if (key == u"superletsparm")
            run.runsuperlets();
        else
            run.runRecurrencePlot();
    }
    delete w;

    // A fit of two columns held compact: the idealised levels of the planted events, and
    // a fitted curve that eases into each level.
    {
        DaraveveVidaZod fitted(nullptr, Record{{"itemname", "Data1"}});
        fitted.setDialogs(std::make_unique<QuietDialogs>());
        fitted.initdata(record);
        std::vector<double> rows(2 * trace.samples.size());
        double eased = 120.0;
        for (size_t i = 0; i < trace.samples.size(); ++i) {
            double level = 120.0;
            for (const auto &e : planted)
                if (std::int64_t(i) >= e.start && std::int64_t(i) < e.start + e.length)
                    level = 120.0 - e.depth;
            eased += (level - eased) * 0.05;
            rows[2 * i] = eased;
            rows[2 * i + 1] = level;
        }
        auto later = std::make_shared<nanoporestore::LaterFitdata>(
            std::function<std::shared_ptr<const nanoporestore::FitColumns>()>(
                [rows] { return std::make_shared<const ArrayColumns>(rows); }));
        fitted.signalmodel->setFitdataLater(later);
        fitted.signalmodel->setFitmode(QStringLiteral("singleStepAdept2"));
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (const QString &name : nanoporestore::head())
            cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::vector<double>{1.0}));
        fitted.signalmodel->at(QStringLiteral("signal0")).setSignal(frame::DataFrame::fromColumns(cols));
        fitted.show();
        QTest::qWait(100);
        fitted.signalviewupdate();
        grab(&fitted, out + QStringLiteral("-fit2.png"));
        fitted.actioncontainer[QStringLiteral("actionplotfitdata")]->trigger();
        QTest::qWait(500);
        grab(&fitted, out + QStringLiteral("-fit2whole.png"));
    }

    // Manual cutting after a signal was deleted (its mark gone) and after ClearAll (the
    // trace and the region still on view); then, in signal mode, what "Hist" says with no
    // signal left.
    {
        DaraveveVidaZod cut(nullptr, Record{{"itemname", "Data1"}});
        auto dialogs = std::make_unique<QuietDialogs>();
        QuietDialogs *said = dialogs.get();
        said->yes = true;
        cut.setDialogs(std::move(dialogs));
        cut.initdata(record);
        cut.show();
        QTest::qWait(100);
        cut.actioncontainer[QStringLiteral("actionManualAdd")]->trigger();
        cut.lr->setRegion(0.1, 0.14);
        cut.actioncontainer[QStringLiteral("actiondelsignal")]->trigger();
        grab(&cut, out + QStringLiteral("-manualdeleted.png"));
        cut.actioncontainer[QStringLiteral("actionclearallsignal")]->trigger();
        grab(&cut, out + QStringLiteral("-manualcleared.png"));
        cut.actioncontainer[QStringLiteral("actionManualAdd")]->trigger();
        said->infoName = QStringLiteral("nosignal");
        cut.actioncontainer[QStringLiteral("actionHistFig")]->trigger();
        said->infoName.clear();
        // "RawPlot" while cutting ends the cutting: "Manual" unchecked, the list enabled.
        cut.actioncontainer[QStringLiteral("actionManualAdd")]->trigger();
        cut.actioncontainer[QStringLiteral("actionplotrawdata")]->trigger();
        QTest::qWait(100);
        grab(&cut, out + QStringLiteral("-manualraw.png"));
    }

    // A long trace: its pyramid is still being built when RawPlot draws it.
    {
        std::vector<float> samples(20000000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(120 - 40 * ((i / 400000) % 2) + (i % 7));
        DaraveveVidaZod longTrace(nullptr, Record{{"itemname", "Data2"}});
        longTrace.setDialogs(std::make_unique<QuietDialogs>());
        longTrace.initdata(Record{{"rawdata", NumArray(samples.begin(), samples.end())},
                                  {"fs", 100000.0},
                                  {"filename", "Data2_Sweep1_Ch1"},
                                  {"unit", "pA"},
                                  {"attrinfo", Record{{"filename", "b.tdms"}, {"comments", ""}, {"Range", List{Value(0), Value(-1)}}}},
                                  {"signal", List{}}});
        longTrace.show();
        QTest::qWait(100);
        longTrace.actioncontainer[QStringLiteral("actionplotrawdata")]->trigger();
        grab(&longTrace, out + QStringLiteral("-rawlong.png"));
        // Its all-point histogram behind its busy dialog, grabbed, then cancelled.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *busy = qobject_cast<QProgressDialog *>(top); busy && busy->isVisible()) {
                    grab(busy, out + QStringLiteral("-histbusy.png"));
                    answer.stop();
                    busy->cancel();
                }
        });
        answer.start(1);
        longTrace.actioncontainer[QStringLiteral("actionHistFig")]->trigger();
        answer.stop();
    }
    return 0;
}
