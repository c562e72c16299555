// The conditioning tools of the sampled-signal window: the denoise dialog's record and
// its range checks, and the road through the window: preview (a red curve, the trace
// untouched), withdraw (the trace as before), apply (exactly the library's samples),
// on the cursor range or the whole channel, and a tool that cannot run.
#include "signalwin.h"
#include "testutil.h"

#include "baseline/baseline.h"
#include "dsp/medfilt.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "dsp/savgol.h"
#include "velmora/apps/signalfrequency/filter.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/lang/lang_resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {
namespace {

using test::channel;
using test::samData;
using test::Viewer;

std::vector<float> noisy(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(100 + 10 * std::sin(double(i) * 0.01) + ((i * 7919) % 13) - 6.0);
    return v;
}

std::vector<double> samplesOf(const VlmChannel &ch) { return ch.data().toDoubleVector(); }

void click(QDialogButtonBox *box, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// What the preview curve draws at sample i of the channel: the view is brought close
// enough for the curve to hold the samples themselves (NaN when it has no point there).
double previewAt(SampleRecordViewer *w, size_t i, double fs)
{
    w->pw->xAxis->setRange((double(i) - 20) / fs, (double(i) + 20) / fs);
    const QCPGraph *curve = w->signaltools->previewCurve();
    const auto it = curve->data()->findBegin(double(i) / fs, false);
    if (it == curve->data()->constEnd() || std::abs(it->key - double(i) / fs) > 1e-9 / fs)
        return std::numeric_limits<double>::quiet_NaN();
    return it->value;
}

TEST(DenoiseDialog, OpensWithTheWaveletDefaultsAndNoTabBar)
{
    Denoise d;
    EXPECT_EQ(d.windowTitle(), "Denoise");
    EXPECT_TRUE(d.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(d.comboBox_wavelet->currentText(), "db4");
    EXPECT_EQ(d.comboBox_wavemode->currentText(), "symmetric");
    EXPECT_FALSE(d.tabWidget->tabBar()->isVisibleTo(&d));
    EXPECT_EQ(d.buttonBox->button(QDialogButtonBox::Ok)->text(), "Apply");
    EXPECT_EQ(d.buttonBox->button(QDialogButtonBox::Apply)->text(), "Preview");
    d.comboBox_method->setCurrentText("medfilt");
    EXPECT_EQ(d.tabWidget->currentWidget()->objectName(), "medfilt");
}

TEST(DenoiseDialog, RecordOfEachMethod)
{
    Denoise d;
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    struct Case {
        const char *method;
        std::function<void(Denoise &)> set;
        Record parm;
    };
    const std::vector<Case> cases{
        {"savgol_filter", [](Denoise &d) { d.spinBox_wl->setValue(21); d.spinBox_poly->setValue(2); },
         Record{{"window_length", 21}, {"polyorder", 2}, {"deriv", 0}, {"delta", 1.0}, {"mode", "interp"}}},
        {"wavelets", [](Denoise &d) { d.spinBox_wavelevel->setValue(0); },
         Record{{"wavelet", "db4"}, {"mode", "symmetric"}, {"level", Value()}}},
        {"wavelets", [](Denoise &d) { d.spinBox_wavelevel->setValue(3); },
         Record{{"wavelet", "db4"}, {"mode", "symmetric"}, {"level", 3}}},
        {"lowess", [](Denoise &d) { d.lowessfrac->setValue(50); }, Record{{"frac", 0.5}}},
        {"lowess", [](Denoise &d) { d.lowessfrac->setValue(100); }, Record{{"frac", 1.0}}},
        {"medfilt", [](Denoise &d) { d.spinBox_kernelsize->setValue(7); }, Record{{"kernel_size", 7}}},
    };
    for (const Case &c : cases) {
        d.comboBox_method->setCurrentText(c.method);
        c.set(d);
        const Record r = d.getValue();
        SCOPED_TRACE(c.method);
        EXPECT_EQ(r.at("method").toString(), c.method);
        EXPECT_TRUE(r.at("index").isBool());
        EXPECT_EQ(r.at("parm").toRecord(), c.parm);
    }
    d.radioButton->setChecked(true);
    EXPECT_EQ(d.getValue().at("index"), Value(true));
}

TEST(DenoiseDialog, WrongValuesAreNamedAndNotReported)
{
    Denoise d;
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.show();
    QSignalSpy reports(&d, &ToolDialog::applysignal);
    struct Case {
        const char *method;
        std::function<void(Denoise &)> set;
    };
    const std::vector<Case> bad{
        {"savgol_filter", [](Denoise &d) { d.spinBox_wl->setValue(5); d.spinBox_poly->setValue(5); }},
        {"medfilt", [](Denoise &d) { d.spinBox_kernelsize->setValue(4); }},
    };
    for (const Case &c : bad) {
        d.comboBox_method->setCurrentText(c.method);
        c.set(d);
        click(d.buttonBox, QDialogButtonBox::Apply);
        click(d.buttonBox, QDialogButtonBox::Ok);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.messageLabel->isVisible());
        EXPECT_FALSE(d.messageLabel->text().isEmpty());
    }
    EXPECT_EQ(reports.count(), 0);
    d.spinBox_kernelsize->setValue(5);
    click(d.buttonBox, QDialogButtonBox::Apply);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_FALSE(d.messageLabel->isVisible());
}

TEST(DenoiseDialog, CancelAndEscapeReportCodeZeroWithoutRecord)
{
    for (bool escape : {false, true}) {
        auto *d = new Denoise;
        d->show();
        QSignalSpy reports(d, &ToolDialog::applysignal);
        QSignalSpy gone(d, &QObject::destroyed);
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            click(d->buttonBox, QDialogButtonBox::Cancel);
        ASSERT_EQ(reports.count(), 1);
        EXPECT_EQ(reports[0][0].toInt(), 0);
        EXPECT_FALSE(reports[0][1].value<std::optional<Record>>().has_value());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(gone.count(), 1);
    }
}

// A window on one 20 000-sample channel with the cursors at 2 s and 5 s (1 kHz).
struct ToolWindow {
    ToolWindow()
        : v(samData({{"sweep1", {channel("Current", noisy(20'000), 1000)}}}))
    {
        v->cv1->setPos(2.0);
        v->cv2->setPos(5.0);
        original = samplesOf(ch());
    }
    VlmChannel &ch() const { return v->model->viewdata(); }
    Denoise *open()
    {
        v->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>(v->signaltools->dialog());
        EXPECT_NE(d, nullptr);
        return d;
    }
    Viewer v;
    std::vector<double> original;
};

TEST(DenoiseTool, PreviewDrawsWithdrawRestores)
{
    ToolWindow t;
    ASSERT_TRUE(t.v->actioncontainer.value("actiondenoise")->isEnabled());
    Denoise *d = t.open();
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(9);
    click(d->buttonBox, QDialogButtonBox::Apply);
    t.v->signaltools->waitForTool();
    QCPGraph *curve = t.v->signaltools->previewCurve();
    ASSERT_NE(curve, nullptr);
    const std::vector<double> expect = dsp::medfilt(t.ch().data().span<float>(), 9);
    // Over the whole trace the curve is the envelope of the result at the plot's pixel
    // columns (two points a column), its extremes the result's own; close up, the samples.
    EXPECT_LE(curve->data()->size(), 2 * t.v->pw->axisRect()->width() + 4);
    bool found = false;
    const QCPRange drawn = curve->data()->valueRange(found);
    ASSERT_TRUE(found);
    EXPECT_EQ(drawn.lower, *std::min_element(expect.begin(), expect.end()));
    EXPECT_EQ(drawn.upper, *std::max_element(expect.begin(), expect.end()));
    EXPECT_EQ(previewAt(t.v.w, 123, 1000), expect[123]);
    EXPECT_EQ(previewAt(t.v.w, 19'999, 1000), expect[19'999]);
    EXPECT_EQ(curve->pen().color(), QColor(Qt::red));
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_TRUE(d->isVisible());

    click(d->buttonBox, QDialogButtonBox::Cancel);
    EXPECT_EQ(t.v->signaltools->previewCurve(), nullptr);
    EXPECT_EQ(t.v->pw->graphCount(), 1);
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_EQ(edited.count(), 0);
}

// A preview of a long trace is drawn as the trace is, from a min/max pyramid of the
// result: the envelope of what is in view at the plot's pixel columns, drawn anew as the
// view moves, and the samples themselves close up, the cursor range's at their own times.
// Handed whole to the plot, 3·10^7 samples held the window for a second and every redraw
// after it for a tenth.
TEST(DenoiseTool, APreviewIsDrawnAsTheEnvelopeOfWhatIsInView)
{
    const double fs = 10'000;
    Viewer v(samData({{"sweep1", {channel("Current", noisy(2'000'000), fs)}}}));
    v->cv1->setPos(50.0);
    v->cv2->setPos(150.0);
    const std::vector<double> whole = dsp::medfilt(v->model->viewdata().data().span<float>(), 5);
    const std::vector<double> range =
        dsp::medfilt(v->model->viewdata().data().span<float>().subspan(500'000, 1'000'000), 5);
    for (const bool inRange : {false, true}) {
        SCOPED_TRACE(inRange);
        v->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>(v->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        d->comboBox_method->setCurrentText("medfilt");
        d->spinBox_kernelsize->setValue(5);
        (inRange ? d->radioButton : d->radioButton_2)->setChecked(true);
        v->pw->xAxis->setRange(0, 200);
        click(d->buttonBox, QDialogButtonBox::Apply);
        v->signaltools->waitForTool();
        const QCPGraph *curve = v->signaltools->previewCurve();
        ASSERT_NE(curve, nullptr);
        const int columns = v->pw->axisRect()->width();
        EXPECT_LE(curve->data()->size(), 2 * columns + 4);
        const std::vector<double> &expect = inRange ? range : whole;
        const size_t first = inRange ? 500'000 : 0;
        bool found = false;
        const QCPRange drawn = curve->data()->valueRange(found);
        ASSERT_TRUE(found);
        EXPECT_EQ(drawn.lower, *std::min_element(expect.begin(), expect.end()));
        EXPECT_EQ(drawn.upper, *std::max_element(expect.begin(), expect.end()));
        EXPECT_NEAR(curve->data()->constBegin()->key, double(first) / fs, 0.5);
        // Panned and zoomed, the curve follows the view.
        v->pw->xAxis->setRange(120, 121);
        EXPECT_LE(curve->data()->size(), 2 * columns + 4);
        EXPECT_GE(curve->data()->constBegin()->key, 119.9);
        EXPECT_LE((curve->data()->constEnd() - 1)->key, 121.1);
        for (const size_t i : {first + 1'000, size_t(1'200'000), first + expect.size() - 1})
            EXPECT_EQ(previewAt(v.w, i, fs), expect[i - first]) << i;
        click(d->buttonBox, QDialogButtonBox::Cancel);
        EXPECT_EQ(v->signaltools->previewCurve(), nullptr);
    }
}

TEST(DenoiseTool, ApplyAfterPreviewWritesTheKeptLibraryResult)
{
    ToolWindow t;
    Denoise *d = t.open();
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->comboBox_method->setCurrentText("savgol_filter");
    d->spinBox_wl->setValue(31);
    d->spinBox_poly->setValue(3);
    click(d->buttonBox, QDialogButtonBox::Apply);
    t.v->signaltools->waitForTool();
    const std::vector<double> expect = dsp::savgol_filter(t.ch().data().span<float>(), 31, 3);
    click(d->buttonBox, QDialogButtonBox::Ok);
    // An equal record applies the kept preview at once, without computing again.
    EXPECT_FALSE(t.v->signaltools->running());
    EXPECT_EQ(samplesOf(t.ch()), expect);
    EXPECT_EQ(t.ch().data().dtype(), DType::Float64);
    EXPECT_EQ(t.v->signaltools->previewCurve(), nullptr);
    EXPECT_EQ(edited.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(t.v->signaltools->dialog(), nullptr);
}

// An even window and a derivative above the polynomial order are SciPy's savgol_filter's
// to take (the latter gives zeros): they are filtered as it filters them, where the dialog
// refused them.
TEST(DenoiseTool, AnEvenWindowAndADerivativeAboveTheOrderAreFilteredAsSciPyFiltersThem)
{
    const struct {
        int window, order, deriv;
    } cases[] = {{10, 3, 0}, {30, 2, 1}, {11, 2, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        ToolWindow t;
        Denoise *d = t.open();
        QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
        d->comboBox_method->setCurrentText("savgol_filter");
        d->spinBox_wl->setValue(c.window);
        d->spinBox_poly->setValue(c.order);
        d->spinBox_deriv->setValue(c.deriv);
        const QString mode = d->comboBox_sfmode->currentText();
        const double delta = d->spinBox_delta->value();
        click(d->buttonBox, QDialogButtonBox::Ok);
        t.v->signaltools->waitForTool();
        ASSERT_EQ(edited.count(), 1) << d->messageLabel->text().toStdString();
        test::TempDir dir;
        QFile out(dir.file("x.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const auto &column : {t.original, samplesOf(t.ch())}) {
            QStringList line;
            for (double v : column)
                line << QString::number(v, 'g', 17);
            out.write((line.join(' ') + '\n').toUtf8());
        }
        out.close();
        const QString script = R"(
import sys, numpy as np
from scipy.signal import savgol_filter
x, ours = np.loadtxt(sys.argv[1])
want = savgol_filter(x, int(sys.argv[2]), int(sys.argv[3]), deriv=int(sys.argv[4]), delta=float(sys.argv[5]), mode=sys.argv[6])
print(np.max(np.abs(ours - want)) <= 1e-9 * max(1.0, np.max(np.abs(want))))
)";
        EXPECT_EQ(test::runPython(script, {dir.file("x.txt"), QString::number(c.window), QString::number(c.order),
                                           QString::number(c.deriv), QString::number(delta, 'g', 17), mode})
                      .trimmed(),
                  "True");
    }
}

TEST(DenoiseTool, ApplyBetweenCursorsChangesOnlyTheRange)
{
    ToolWindow t;
    Denoise *d = t.open();
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(5);
    d->radioButton->setChecked(true);
    const auto [start, end] = std::pair{*t.v->model->mask.first, *t.v->model->mask.second};
    ASSERT_EQ(start, 2000);
    ASSERT_EQ(end, 5000);
    const std::vector<double> expect = dsp::medfilt(t.ch().data().span<float>().subspan(size_t(start), size_t(end - start)), 5);
    click(d->buttonBox, QDialogButtonBox::Ok);   // no preview: computed on the worker
    t.v->signaltools->waitForTool();
    const std::vector<double> now = samplesOf(t.ch());
    EXPECT_EQ(t.ch().data().dtype(), DType::Float32);
    for (qint64 i = 0; i < qint64(now.size()); ++i) {
        if (i < start || i >= end)
            ASSERT_EQ(now[size_t(i)], t.original[size_t(i)]) << i;
        else
            ASSERT_EQ(now[size_t(i)], double(float(expect[size_t(i - start)]))) << i;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(t.v->signaltools->dialog(), nullptr);
}

// Raw recordings hold whole numbers (ADC counts). A result written over the cursor range
// keeps its fractions and its overshoot beyond the type's range: the channel becomes
// float64, as after an expression, and the samples outside the range keep their values.
TEST(FilterTool, ARangeResultOnWholeNumberSamplesIsWrittenWhole)
{
    std::vector<qint16> counts(20'000);
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = qint16((i / 500) % 2 ? 30000 : -30000);
    VlmChannel raw = channel("Current", std::vector<float>(counts.size()), 1000);
    raw.setData(NdArray::fromVector(std::vector<qint16>(counts)));
    Viewer v(samData({{"sweep1", {raw}}}));
    v->cv1->setPos(2.0);
    v->cv2->setPos(5.0);
    v->actioncontainer.value("actiondfilter")->trigger();
    auto *f = qobject_cast<DataFilter *>(v->signaltools->dialog());
    ASSERT_NE(f, nullptr);
    f->buttonGroup->button(0)->setChecked(true);   // low-pass
    f->spinBox_high->setValue(50);
    f->radioButton_7->setChecked(true);            // between the cursors
    const Record record = f->getValue();
    click(f->buttonBox, QDialogButtonBox::Ok);
    v->signaltools->waitForTool();
    const std::vector<double> expect =
        VlmFilter(std::span<const double>(std::vector<double>(counts.begin() + 2000, counts.begin() + 5000)), record, 1000).run();
    ASSERT_TRUE(std::any_of(expect.begin(), expect.end(), [](double x) { return x > 32767; }));
    const VlmChannel &now = v->model->viewdata();
    EXPECT_EQ(now.data().dtype(), DType::Float64);
    const std::vector<double> samples = samplesOf(now);
    ASSERT_EQ(samples.size(), counts.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i < 2000 || i >= 5000)
            ASSERT_EQ(samples[i], double(counts[i])) << i;
        else
            ASSERT_EQ(samples[i], expect[i - 2000]) << i;
    }
}

TEST(DenoiseTool, AToolThatCannotRunWritesNothingAndSaysWhy)
{
    ToolWindow t;
    Denoise *d = t.open();
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->comboBox_method->setCurrentText("savgol_filter");
    d->spinBox_wl->setValue(40'001);   // longer than the channel
    d->spinBox_poly->setValue(3);
    click(d->buttonBox, QDialogButtonBox::Ok);
    t.v->signaltools->waitForTool();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->messageLabel->isVisible());
    EXPECT_TRUE(d->messageLabel->text().contains("could not run")) << d->messageLabel->text().toStdString();
    EXPECT_TRUE(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_EQ(edited.count(), 0);
    // The dialog still listens: a good value goes through.
    d->spinBox_wl->setValue(11);
    click(d->buttonBox, QDialogButtonBox::Ok);
    t.v->signaltools->waitForTool();
    EXPECT_EQ(edited.count(), 1);
}

TEST(DenoiseTool, CancelWhileRunningDropsTheResult)
{
    ToolWindow t;
    Denoise *d = t.open();
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(101);
    click(d->buttonBox, QDialogButtonBox::Ok);
    ASSERT_TRUE(t.v->signaltools->running());
    EXPECT_FALSE(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    click(d->buttonBox, QDialogButtonBox::Cancel);
    t.v->signaltools->waitForTool();
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_EQ(edited.count(), 0);
}

// A tool that would run for hours (LOWESS over every sample of a long trace: each of the
// 300 000 points fits all the others) stops when it is withdrawn: the next tool's dialog
// is ready at once and the window closes without waiting for it (the run went on in the
// background, every other tool waited for it and closing the window froze for as long).
TEST(DenoiseTool, AWithdrawnLongRunStopsAndTheWindowClosesAtOnce)
{
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning);
        auto v = std::make_unique<Viewer>(samData({{"sweep1", {channel("Current", noisy(300'000), 10'000)}}}));
        (*v)->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>((*v)->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        d->comboBox_method->setCurrentText("lowess");
        d->lowessfrac->setValue(100);
        click(d->buttonBox, QDialogButtonBox::Apply);
        ASSERT_TRUE((*v)->signaltools->running());
        QElapsedTimer clock;
        clock.start();
        if (closeWhileRunning) {
            v.reset();
            EXPECT_LT(clock.elapsed(), 5000);
            continue;
        }
        click(d->buttonBox, QDialogButtonBox::Cancel);
        (*v)->actioncontainer.value("actiondfilter")->trigger();
        ToolDialog *next = (*v)->signaltools->dialog();
        ASSERT_NE(next, nullptr);
        while ((*v)->signaltools->running() && clock.elapsed() < 5000)
            QTest::qWait(10);
        EXPECT_FALSE((*v)->signaltools->running());
        EXPECT_TRUE(next->buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
        EXPECT_EQ((*v)->signaltools->previewCurve(), nullptr);
        v.reset();
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A tool asked for again brings its open dialog forward, settings and preview as they
// were; another tool closes the open dialog, withdrawing its preview, only when the user
// agrees (both went without a word).
TEST(DenoiseTool, TheOpenDialogIsNeverDroppedWithoutAsking)
{
    ToolWindow t;
    Denoise *d = t.open();
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(9);
    click(d->buttonBox, QDialogButtonBox::Apply);
    t.v->signaltools->waitForTool();
    ASSERT_NE(t.v->signaltools->previewCurve(), nullptr);
    // The question on screen (an answered one waits to be deleted).
    const auto question = [&t]() -> QMessageBox * {
        for (QMessageBox *box : t.v->findChildren<QMessageBox *>("closeToolQuestion"))
            if (box->isVisible())
                return box;
        return nullptr;
    };

    t.v->actioncontainer.value("actiondenoise")->trigger();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(t.v->signaltools->dialog(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->spinBox_kernelsize->value(), 9);
    EXPECT_NE(t.v->signaltools->previewCurve(), nullptr);

    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        t.v->actioncontainer.value("actiondfilter")->trigger();
        QMessageBox *box = question();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->text().contains("Denoise"));
        EXPECT_EQ(t.v->signaltools->dialog(), d);
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        EXPECT_EQ(question(), nullptr);
        if (answer == QMessageBox::No) {
            EXPECT_EQ(t.v->signaltools->dialog(), d);
            EXPECT_TRUE(d->isVisible());
            EXPECT_NE(t.v->signaltools->previewCurve(), nullptr);
        }
    }
    EXPECT_NE(qobject_cast<DataFilter *>(t.v->signaltools->dialog()), nullptr);
    EXPECT_EQ(t.v->signaltools->previewCurve(), nullptr);
    EXPECT_EQ(samplesOf(t.ch()), t.original);
}

// A cursor range without samples, the cursors in reverse order or on one sample, is named
// by every tool and nothing is computed or written: the dialog stays open (it gave the
// libraries' errors, "0 samples for the -3000 it would replace", or an empty result
// written as an edit, the dialog closing as if it had applied something).
TEST(DenoiseTool, AnEmptyCursorRangeIsNamedAndNothingIsWritten)
{
    const struct {
        const char *action;
        std::function<void(ToolDialog *)> set;
    } tools[] = {
        {"actiondenoise", [](ToolDialog *d) {
             auto *den = qobject_cast<Denoise *>(d);
             den->comboBox_method->setCurrentText("medfilt");
             den->radioButton->setChecked(true);
         }},
        {"actiondfilter", [](ToolDialog *d) {
             auto *fil = qobject_cast<DataFilter *>(d);
             fil->spinBox_high->setValue(100);
             fil->radioButton_7->setChecked(true);
         }},
        {"actionfitbaseline", [](ToolDialog *d) { qobject_cast<BaselineAdjust *>(d)->radioButton->setChecked(true); }},
    };
    for (const auto &tool : tools) {
        for (const auto &[t1, t2] : {std::pair{5.0, 2.0}, std::pair{3.0, 3.0}}) {
            SCOPED_TRACE(std::string(tool.action) + " " + std::to_string(t1) + " " + std::to_string(t2));
            ToolWindow t;
            t.v->cv1->setPos(t1);
            t.v->cv2->setPos(t2);
            QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
            t.v->actioncontainer.value(tool.action)->trigger();
            ToolDialog *d = t.v->signaltools->dialog();
            ASSERT_NE(d, nullptr);
            tool.set(d);
            for (const auto button : {QDialogButtonBox::Apply, QDialogButtonBox::Ok}) {
                click(d->buttonBox, button);
                EXPECT_FALSE(t.v->signaltools->running());
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->messageLabel->text(), "The cursor range holds no samples: nothing was computed or written.");
                EXPECT_TRUE(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
                EXPECT_EQ(t.v->signaltools->previewCurve(), nullptr);
            }
            EXPECT_EQ(edited.count(), 0);
            EXPECT_EQ(samplesOf(t.ch()), t.original);
            d->reject();
        }
    }
}

// Previews with medfilt 9 over the cursor range or the whole channel, changes the view
// with act, then applies: what is written is the library's result on what the window
// shows now.
void applyAfterAChange(bool inRange, const std::function<void(Viewer &)> &act)
{
    Viewer v(samData({{"sweep1", {channel("Current", noisy(20'000), 1000),
                                  channel("Voltage", std::vector<float>(12'000, 0.5f), 1000, "mV")}}}));
    v->cv1->setPos(2.0);
    v->cv2->setPos(5.0);
    v->actioncontainer.value("actiondenoise")->trigger();
    auto *d = qobject_cast<Denoise *>(v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(9);
    d->radioButton->setChecked(inRange);
    click(d->buttonBox, QDialogButtonBox::Apply);
    v->signaltools->waitForTool();
    ASSERT_NE(v->signaltools->previewCurve(), nullptr);

    act(v);
    test::waitTrace(*v.w);
    EXPECT_EQ(v->signaltools->previewCurve(), nullptr);   // the curve went with the preview

    const std::vector<double> before = samplesOf(v->model->viewdata());
    const qint64 start = inRange ? *v->model->mask.first : 0;
    const qint64 end = inRange ? *v->model->mask.second : qint64(before.size());
    const std::vector<double> expect =
        dsp::medfilt(std::span<const double>(before).subspan(size_t(start), size_t(end - start)), 9);
    click(d->buttonBox, QDialogButtonBox::Ok);
    v->signaltools->waitForTool();
    const std::vector<double> now = samplesOf(v->model->viewdata());
    ASSERT_EQ(now.size(), before.size());
    for (qint64 i = 0; i < qint64(now.size()); ++i) {
        const double want = i < start || i >= end ? before[size_t(i)] : expect[size_t(i - start)];
        ASSERT_FLOAT_EQ(now[size_t(i)], want) << i;
    }
}

TEST(DenoiseTool, APreviewIsNeverAppliedToWhatItWasNotComputedFrom)
{
    {
        SCOPED_TRACE("another channel");
        applyAfterAChange(false, [](Viewer &v) {
            QTreeWidgetItem *voltage = v->treeWidget->topLevelItem(0)->child(1);
            QTest::mouseClick(v->treeWidget->viewport(), Qt::LeftButton, {}, v->treeWidget->visualItemRect(voltage).center());
        });
    }
    {
        SCOPED_TRACE("a cursor moved");
        applyAfterAChange(true, [](Viewer &v) { v->actioncontainer.value("actionbringcursor2")->trigger(); });
    }
    {
        SCOPED_TRACE("the samples edited");
        applyAfterAChange(false, [](Viewer &v) { v->actioncontainer.value("actionreverse")->trigger(); });
    }
}

// The dialog keeps its size and its buttons their places while a preview runs, after
// it, and when a value is named wrong.
TEST(DenoiseTool, TheDialogKeepsItsSizeAndItsButtonsInPlace)
{
    ToolWindow t;
    Denoise *d = t.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    const QSize size = d->size();
    QPushButton *apply = d->buttonBox->button(QDialogButtonBox::Ok);
    const QPoint at = apply->mapTo(d, QPoint(0, 0));
    auto expectInPlace = [&](const char *when) {
        QCoreApplication::processEvents();
        EXPECT_EQ(d->size(), size) << when;
        EXPECT_EQ(apply->mapTo(d, QPoint(0, 0)), at) << when;
    };
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(101);
    click(d->buttonBox, QDialogButtonBox::Apply);
    expectInPlace("while the preview runs");
    t.v->signaltools->waitForTool();
    expectInPlace("after the preview");
    d->spinBox_kernelsize->setValue(4);
    click(d->buttonBox, QDialogButtonBox::Apply);
    ASSERT_TRUE(d->messageLabel->isVisible());
    expectInPlace("with a value named wrong");
}

TEST(FilterDialog, RecordHasTheSevenKeysAndTheBandName)
{
    DataFilter d;
    EXPECT_EQ(d.windowTitle(), "Filter");
    EXPECT_FALSE(d.testAttribute(Qt::WA_DeleteOnClose));
    d.comboBox_filtertype->setCurrentText("bessel");
    d.buttonGroup->button(2)->setChecked(true);
    d.spinBox_low->setValue(5);
    d.spinBox_high->setValue(50);
    d.spinBox_order->setValue(3);
    d.radioButton_7->setChecked(true);
    const Record expect{{"filtertype", "bessel"}, {"padmethod", d.comboBox_method->currentText()},
                        {"btype", "bandpass"}, {"low", 5.0}, {"high", 50.0}, {"order", 3}, {"index", true}};
    EXPECT_EQ(d.getValue(), expect);
}

TEST(FilterDialog, BandEdgesAreChecked)
{
    DataFilter d;
    d.setNyquist(500);
    d.show();
    QSignalSpy reports(&d, &ToolDialog::applysignal);
    struct Case {
        int band;
        double low, high;
        bool ok;
    };
    const std::vector<Case> cases{
        {0, 0, 100, true},     // a low-pass ignores the low edge
        {0, 0, 500, false},    // at the Nyquist frequency
        {1, 0, 0, false},      // a high-pass needs a low edge
        {2, 80, 40, false},    // edges in the wrong order
        {2, 40, 40, false},
        {3, 40, 80, true},
    };
    for (const Case &c : cases) {
        d.buttonGroup->button(c.band)->setChecked(true);
        d.spinBox_low->setValue(c.low);
        d.spinBox_high->setValue(c.high);
        reports.clear();
        click(d.buttonBox, QDialogButtonBox::Apply);
        SCOPED_TRACE(testing::Message() << c.band << " " << c.low << " " << c.high);
        EXPECT_EQ(reports.count(), c.ok ? 1 : 0);
        EXPECT_EQ(d.messageLabel->isVisible(), !c.ok);
    }
}

// The band edges are checked against the channel on screen, also when another channel of
// another rate comes on screen while the dialog is open, or its rate is corrected.
TEST(FilterTool, TheBandEdgesFollowTheRateOfTheChannelOnScreen)
{
    Viewer v(samData({{"sweep1", {channel("Current", noisy(5000), 1000), channel("Fast", noisy(50'000), 10'000)}}}));
    v->actioncontainer.value("actiondfilter")->trigger();
    auto *d = qobject_cast<DataFilter *>(v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    d->buttonGroup->button(0)->setChecked(true);   // low-pass
    d->spinBox_high->setValue(2000);
    QSignalSpy reports(d, &ToolDialog::applysignal);
    click(d->buttonBox, QDialogButtonBox::Apply);
    EXPECT_EQ(reports.count(), 0);   // above 500 Hz
    EXPECT_TRUE(d->messageLabel->text().contains("500")) << d->messageLabel->text().toStdString();
    v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(1));
    ASSERT_EQ(v->model->currentviewchannel, "Fast");
    click(d->buttonBox, QDialogButtonBox::Apply);
    EXPECT_EQ(reports.count(), 1);
    v->signaltools->waitForTool();
    EXPECT_NE(v->signaltools->previewCurve(), nullptr);
    // A rate corrected to 3 kHz puts 2 kHz above half of it again.
    v->setsamplingrate(3000);
    reports.clear();
    click(d->buttonBox, QDialogButtonBox::Apply);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_TRUE(d->messageLabel->text().contains("1500")) << d->messageLabel->text().toStdString();
}

TEST(FilterTool, PreviewThenApplyGiveTheFilterResult)
{
    ToolWindow t;
    t.v->actioncontainer.value("actiondfilter")->trigger();
    auto *d = qobject_cast<DataFilter *>(t.v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->buttonGroup->button(0)->setChecked(true);   // low-pass
    d->spinBox_high->setValue(50);
    click(d->buttonBox, QDialogButtonBox::Apply);
    t.v->signaltools->waitForTool();
    const std::vector<double> expect = VlmFilter(t.ch().data().span<float>(), d->getValue(), 1000).run();
    ASSERT_NE(t.v->signaltools->previewCurve(), nullptr);
    EXPECT_EQ(previewAt(t.v.w, 500, 1000), expect[500]);
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    click(d->buttonBox, QDialogButtonBox::Ok);
    EXPECT_EQ(samplesOf(t.ch()), expect);
    EXPECT_EQ(edited.count(), 1);
    // A closed filter dialog stays; the next opening is a fresh one with the defaults.
    EXPECT_FALSE(d->isVisible());
    t.v->actioncontainer.value("actiondfilter")->trigger();
    auto *again = qobject_cast<DataFilter *>(t.v->signaltools->dialog());
    EXPECT_NE(again, d);
    EXPECT_EQ(again->spinBox_high->value(), 1000);
}

// A sample that is not a number spreads through a filter: the zero-phase filter makes
// every sample of the trace NaN, a smoothing window every sample it reaches. Such a result
// is not drawn or written; a tool that keeps the rest finite (the median) still is.
TEST(FilterTool, AResultSpreadingNaNOverTheTraceIsNotWritten)
{
    std::vector<float> samples = noisy(20'000);
    samples[3000] = std::numeric_limits<float>::quiet_NaN();
    Viewer v(samData({{"sweep1", {channel("Current", samples, 1000)}}}));
    const std::vector<double> original = samplesOf(v->model->viewdata());
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);

    v->actioncontainer.value("actiondfilter")->trigger();
    auto *f = qobject_cast<DataFilter *>(v->signaltools->dialog());
    ASSERT_NE(f, nullptr);
    f->buttonGroup->button(0)->setChecked(true);   // low-pass
    f->spinBox_high->setValue(50);
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Apply, QDialogButtonBox::Ok}) {
        click(f->buttonBox, which);
        v->signaltools->waitForTool();
        EXPECT_EQ(v->signaltools->previewCurve(), nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->messageLabel->isVisible());
        EXPECT_TRUE(f->messageLabel->text().contains("NaN")) << f->messageLabel->text().toStdString();
        const std::vector<double> now = samplesOf(v->model->viewdata());
        ASSERT_EQ(now.size(), original.size());
        EXPECT_TRUE(std::isnan(now[3000]));
        EXPECT_EQ(std::count_if(now.begin(), now.end(), [](double x) { return std::isnan(x); }), 1);
    }
    click(f->buttonBox, QDialogButtonBox::Cancel);
    EXPECT_EQ(edited.count(), 0);

    v->actioncontainer.value("actiondenoise")->trigger();
    auto *d = qobject_cast<Denoise *>(v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    d->comboBox_method->setCurrentText("savgol_filter");
    d->spinBox_wl->setValue(31);
    d->spinBox_poly->setValue(3);
    click(d->buttonBox, QDialogButtonBox::Ok);
    v->signaltools->waitForTool();
    EXPECT_TRUE(d->messageLabel->text().contains("NaN")) << d->messageLabel->text().toStdString();
    EXPECT_EQ(edited.count(), 0);
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(5);
    click(d->buttonBox, QDialogButtonBox::Ok);
    v->signaltools->waitForTool();
    EXPECT_EQ(edited.count(), 1);
    const std::vector<double> now = samplesOf(v->model->viewdata());
    EXPECT_TRUE(std::all_of(now.begin(), now.end(), [](double x) { return std::isfinite(x); }));
}

// LOWESS leaves out a sample that is not finite, as statsmodels does, and answers it with
// NaN: an infinite sample was fitted, its infinity spread over most of the trace at this
// fraction, and Apply was refused as a result spreading NaN.
TEST(FilterTool, LowessLeavesOutASampleThatIsNotFinite)
{
    for (const float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        std::vector<float> samples = noisy(2'000);
        samples[700] = bad;
        Viewer v(samData({{"sweep1", {channel("Current", samples, 1000)}}}));
        QSignalSpy edited(v.w, &SampleRecordPanel::edited);
        v->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>(v->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        d->comboBox_method->setCurrentText("lowess");
        d->lowessfrac->setValue(50);
        click(d->buttonBox, QDialogButtonBox::Ok);
        v->signaltools->waitForTool();
        EXPECT_EQ(edited.count(), 1) << d->messageLabel->text().toStdString();
        const std::vector<double> now = samplesOf(v->model->viewdata());
        ASSERT_EQ(now.size(), samples.size());
        EXPECT_TRUE(std::isnan(now[700]));
        EXPECT_EQ(std::count_if(now.begin(), now.end(), [](double x) { return std::isfinite(x); }), 1'999);
    }
}

// A band-stop of an order double precision cannot compute is refused with its order, in
// the words of the interface's language: the refusal stands on the dialog's message line.
TEST(FilterTool, AnOrderTooHighIsRefusedInTheInterfaceLanguage)
{
    Viewer v(samData({{"sweep1", {channel("Current", noisy(20'000), 1000)}}}));
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    struct Case {
        bool chinese;
        const char *words;
    };
    for (const Case &c : {Case{false, "order 50 is too high for these band edges"}, Case{true, "阶数 50 对这些频带边界过高"}}) {
        SCOPED_TRACE(c.chinese ? "Chinese" : "English");
        if (c.chinese)
            QCoreApplication::installTranslator(&chinese);
        v->actioncontainer.value("actiondfilter")->trigger();
        auto *f = qobject_cast<DataFilter *>(v->signaltools->dialog());
        ASSERT_NE(f, nullptr);
        f->buttonGroup->button(3)->setChecked(true);   // band-stop
        f->spinBox_low->setValue(10);
        f->spinBox_high->setValue(100);
        f->spinBox_order->setValue(50);
        click(f->buttonBox, QDialogButtonBox::Apply);
        v->signaltools->waitForTool();
        EXPECT_EQ(v->signaltools->previewCurve(), nullptr);
        EXPECT_TRUE(f->messageLabel->text().contains(QString::fromUtf8(c.words))) << f->messageLabel->text().toStdString();
        EXPECT_EQ(f->messageLabel->text().contains("too high"), !c.chinese) << f->messageLabel->text().toStdString();
        click(f->buttonBox, QDialogButtonBox::Cancel);
        QCoreApplication::removeTranslator(&chinese);
    }
}

TEST(BaselineDialog, OpensOnTheFirstMethodWithHiddenTabBars)
{
    BaselineAdjust d;
    EXPECT_EQ(d.windowTitle(), "Baseline Fit");
    EXPECT_EQ(d.comboBox->currentText(), "poly");
    EXPECT_EQ(d.comboBox_2->currentText(), "poly");
    EXPECT_EQ(d.lineEdit_segment->text(), "500000");
    EXPECT_EQ(d.tabWidget->currentIndex(), 0);
    EXPECT_FALSE(d.tabWidget->tabBar()->isVisibleTo(&d));
    ASSERT_EQ(d.tabdict.size(), 6u);
    for (const auto &[name, inner] : d.tabdict)
        EXPECT_FALSE(inner->tabBar()->isVisibleTo(&d)) << name.toStdString();

    d.comboBox->setCurrentText("spline");
    EXPECT_EQ(d.comboBox_2->count(), 12);
    EXPECT_EQ(d.comboBox_2->currentText(), "mixture_model");
    EXPECT_EQ(d.tabWidget->currentIndex(), 3);
    d.comboBox->setCurrentText("whittaker");
    d.comboBox_2->setCurrentText("aspls");
    EXPECT_EQ(d.tabWidget->currentIndex(), 1);
    EXPECT_EQ(d.tabdict[1].second->currentIndex(), 6);

    QString text = "-12";
    int pos = 0;
    EXPECT_NE(d.lineEdit_segment->validator()->validate(text, pos), QValidator::Acceptable);
    text = "0";
    EXPECT_EQ(d.lineEdit_segment->validator()->validate(text, pos), QValidator::Acceptable);
}

TEST(BaselineDialog, RecordsOfTheMethods)
{
    BaselineAdjust d;
    auto choose = [&](const char *family, const char *method) {
        d.comboBox->setCurrentText(family);
        d.comboBox_2->setCurrentText(method);
    };
    auto spin = [&](const char *name) { return qobject_cast<QSpinBox *>(d.field(name)); };

    const Record poly = d.getValue();
    EXPECT_EQ(poly, (Record{{"method", "poly"}, {"func", "poly"}, {"index", false}, {"applyremove", true},
                            {"segment", 500000}, {"poly_order", 2}}));

    choose("morphological", "mor");
    spin("spinBox_mor_half_window")->setValue(7);
    Record r = d.getValue();
    EXPECT_EQ(r.size(), 8);
    EXPECT_EQ(r.at("half_window"), Value(7));
    spin("spinBox_mor_half_window")->setValue(0);
    EXPECT_TRUE(d.getValue().at("half_window").isNull());   // the key stays, as nothing

    choose("morphological", "mormol");
    spin("spinBox_mor_half_window")->setValue(9);
    EXPECT_TRUE(d.getValue().at("half_window").isNull());   // the method's own field wins
    spin("spinBox_mormol_half_window")->setValue(4);
    EXPECT_EQ(d.getValue().at("half_window"), Value(4));

    choose("classification", "dietrich");
    EXPECT_TRUE(d.getValue().at("smooth_half_window").isNull());
    spin("spinBox_dietrich_smooth_half_window")->setValue(0);
    EXPECT_EQ(d.getValue().at("smooth_half_window"), Value(0));

    choose("spline", "corner_cutting");
    r = d.getValue();
    EXPECT_EQ(r.size(), 6);
    EXPECT_TRUE(r.contains("max_iter"));
    EXPECT_FALSE(r.contains("lam"));

    choose("smooth", "snip");
    qobject_cast<QComboBox *>(d.field("comboBox_snip_filter_order"))->setCurrentText("6");
    EXPECT_EQ(d.getValue().at("filter_order"), Value(6));

    EXPECT_EQ(d.getValue(), d.getValue());
    d.lineEdit_segment->setText("0");
    EXPECT_EQ(d.getValue().at("segment"), Value(0));
}

// Every keyword the dialog sends is one its library method takes, for all 49 methods.
TEST(BaselineDialog, EveryKeywordIsKnownToItsMethod)
{
    BaselineAdjust d;
    const BaselineCatalogue catalogue = Vlmbaseline::funcs();
    const QStringList common{"method", "func", "index", "applyremove", "segment"};
    int methods = 0;
    for (const QString &family : catalogue.keys()) {
        d.comboBox->setCurrentText(family);
        for (const QString &m : catalogue[family].keys()) {
            d.comboBox_2->setCurrentText(m);
            ++methods;
            for (const auto &[key, value] : d.getValue()) {
                if (!common.contains(key)) {
                    EXPECT_TRUE(catalogue[family][m].declares(key)) << family.toStdString() << "." << m.toStdString()
                                                                   << ": " << key.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(methods, 49);
}

// An Apply over a long trace takes seconds (LOWESS far longer): closing the window under
// it asks. No keeps the window and the run, whose samples are written as ever; Yes stops
// the run at its next step and nothing is written.
TEST(DenoiseTool, ClosingTheWindowDuringAnApplyAsksFirst)
{
    struct Case {
        const char *name;
        bool yes;
        size_t samples;
        int frac;
    };
    const Case cases[] = {{"kept", false, 20'000, 1}, {"stopped", true, 300'000, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto v = std::make_unique<Viewer>(samData({{"sweep1", {channel("Current", noisy(c.samples), 10'000)}}}));
        const std::vector<double> before = samplesOf((*v->data)["sweep1"]["Current"]);
        QSignalSpy edited(v->w, &SampleRecordPanel::edited);
        (*v)->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>((*v)->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        d->comboBox_method->setCurrentText("lowess");
        d->lowessfrac->setValue(c.frac);
        click(d->buttonBox, QDialogButtonBox::Ok);
        ASSERT_TRUE((*v)->signaltools->running());
        QString asked;
        test::whenModal([&](QDialog *dlg) {
            auto *box = qobject_cast<QMessageBox *>(dlg);
            if (!box) return dlg->reject();
            asked = box->text();
            QTest::mouseClick(box->button(c.yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        });
        QPointer<SampleRecordViewer> window(v->w);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(window->close(), c.yes);
        EXPECT_TRUE(asked.startsWith("A computation of this window is still going on")) << asked.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.yes) {
            EXPECT_FALSE(window);
            EXPECT_LT(clock.elapsed(), 5000);
            v->w = nullptr;
            EXPECT_EQ(samplesOf((*v->data)["sweep1"]["Current"]), before);
            EXPECT_EQ(edited.count(), 0);
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        (*v)->signaltools->waitForTool();
        EXPECT_NE(samplesOf((*v->data)["sweep1"]["Current"]), before);
        EXPECT_EQ(edited.count(), 1);
        EXPECT_FALSE(window->runLostByClose());
    }
}

// An empty segment field gives no record: every button, Escape and the close button name
// it and report nothing, the dialog staying open until a number is typed (Cancel closed it,
// its report carrying no record). Another tool asked for still takes its place.
TEST(BaselineDialog, AnEmptySegmentIsNamedAndEveryButtonWaitsForANumber)
{
    auto *d = new BaselineAdjust;
    d->show();
    QSignalSpy reports(d, &ToolDialog::applysignal);
    d->lineEdit_segment->clear();
    click(d->buttonBox, QDialogButtonBox::Apply);
    click(d->buttonBox, QDialogButtonBox::Ok);
    click(d->buttonBox, QDialogButtonBox::Cancel);
    QTest::keyClick(d, Qt::Key_Escape);
    d->close();
    EXPECT_EQ(reports.count(), 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->messageLabel->isVisible());
    EXPECT_EQ(d->messageLabel->text(), "The samples per segment must be a whole number of at least 0.");

    QSignalSpy gone(d, &QObject::destroyed);
    QTest::keyClicks(d->lineEdit_segment, "0");
    click(d->buttonBox, QDialogButtonBox::Cancel);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][0].toInt(), 0);
    const auto record = reports[0][1].value<std::optional<Record>>();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->at("segment"), Value(0));
    EXPECT_EQ(record->at("func").toString(), "poly");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gone.count(), 1);

    ToolWindow t;
    t.v->actioncontainer.value("actionfitbaseline")->trigger();
    QPointer<BaselineAdjust> b = qobject_cast<BaselineAdjust *>(t.v->signaltools->dialog());
    ASSERT_NE(b, nullptr);
    b->lineEdit_segment->clear();
    t.v->actioncontainer.value("actiondfilter")->trigger();
    QMessageBox *question = t.v->findChild<QMessageBox *>("closeToolQuestion");
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull() || !b->isVisible());
    EXPECT_NE(qobject_cast<DataFilter *>(t.v->signaltools->dialog()), nullptr);
}

// What the segment field takes while typing is the number the record carries: a length
// written with the locale's group separators (500,000) was taken by the field and then
// refused as no whole number.
TEST(BaselineDialog, TheSegmentFieldGivesTheNumberItTook)
{
    const struct {
        const char *typed;
        std::optional<int> segment;   // nothing: named, nothing reported
    } cases[] = {{"500000", 500000}, {"500,000", 500000}, {"1,234,567", 1234567}, {"0", 0}, {"", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        BaselineAdjust d;
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        // The field's validator reads as the locale of the process; this one writes 500,000.
        const_cast<QValidator *>(d.lineEdit_segment->validator())->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        d.show();
        d.lineEdit_segment->clear();
        QTest::keyClicks(d.lineEdit_segment, c.typed);
        ASSERT_EQ(d.lineEdit_segment->text(), c.typed);
        QSignalSpy reports(&d, &ToolDialog::applysignal);
        click(d.buttonBox, QDialogButtonBox::Apply);
        if (!c.segment) {
            EXPECT_EQ(reports.count(), 0);
            EXPECT_TRUE(d.messageLabel->isVisible());
            continue;
        }
        ASSERT_EQ(reports.count(), 1);
        EXPECT_EQ(reports[0][1].value<std::optional<Record>>()->at("segment"), Value(*c.segment));
        EXPECT_FALSE(d.messageLabel->isVisible());
    }
}

// The dialog turns pages by position: the form's pages stand in the order of the
// catalogue's families and methods, each inner stack under "tabWidget_<family>".
TEST(BaselineDialog, FormPagesStandInCatalogueOrder)
{
    BaselineAdjust d;
    const BaselineCatalogue catalogue = Vlmbaseline::funcs();
    ASSERT_EQ(d.tabWidget->count(), catalogue.keys().size());
    for (int i = 0; i < d.tabWidget->count(); ++i) {
        const QString family = catalogue.keys()[i];
        SCOPED_TRACE(family.toStdString());
        EXPECT_EQ(d.tabWidget->widget(i)->objectName(), family);
        auto *inner = d.findChild<QTabWidget *>("tabWidget_" + family);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->parentWidget(), d.tabWidget->widget(i));
        const QStringList methods = catalogue[family].keys();
        ASSERT_EQ(inner->count(), methods.size());
        for (int m = 0; m < inner->count(); ++m) {
            // Two pages carry other names than their methods; their tabs still read the method.
            const QString page = methods[m] == u"poly" ? "poly1" : methods[m] == u"aspls" ? "tab" : methods[m];
            EXPECT_EQ(inner->widget(m)->objectName(), page);
            EXPECT_EQ(inner->tabText(m), methods[m] == u"poly" ? "poly1" : methods[m]);
        }
    }
    // Methods without fields of their own have empty pages.
    for (const char *page : {"poly1", "mor", "corner_cutting", "pspline_airpls", "pspline_arpls", "pspline_iarpls",
                             "pspline_aspls"}) {
        auto *w = d.findChild<QWidget *>(page);
        ASSERT_NE(w, nullptr) << page;
        EXPECT_EQ(w->layout(), nullptr) << page;
        EXPECT_TRUE(w->findChildren<QWidget *>().isEmpty()) << page;
    }
    // The object name keeps its letters: the mwmv field is "mwmw".
    EXPECT_NE(d.field("spinBox_mwmw_half_window"), nullptr);
    EXPECT_EQ(d.field("spinBox_mwmv_half_window"), nullptr);
}

TEST(BaselineDialog, FieldsStartWithTheFormsRangesAndValues)
{
    BaselineAdjust d;
    struct Case {
        const char *object;
        double lo, hi, step, value;
    };
    const Case cases[] = {
        {"spinBox_poly_order", 1, 99, 1, 2},
        {"spinBox_modpoly_maxiter", 200, 5000, 1, 250},
        {"doubleSpinBox_imodpoly_num_std", 1, 99.99, 1, 1},
        {"doubleSpinBox_loess_fraction", 0, 1, 0.01, 0.2},
        {"doubleSpinBox_peak_ratio", 0, 1, 0.1, 0.5},
        {"spinBox_als_lam", 10, 1e9, 1, 1e7},
        {"spinBox_derpsalsa_num_smooths", 1, 1e6, 1, 16},
        {"spinBox_mor_max_hits", 1, 1e9, 1, 3},
        {"doubleSpinBox_mpls_p", 0, 1, 1, 0},
        {"doubleSpinBox_mpspline_lam_smooth", 0, 10000, 1, 0.01},
        {"spinBox_jbcd_max_iter", 10, 1e9, 1, 20},
        {"doubleSpinBox_jbcd_alpha", 0.01, 99.99, 1, 0.1},
        {"spinBox_spline_maxiter", 10, 5000, 1, 50},
        {"spinBox_pspline_derpsalsa_num_smooths", 2, 1e9, 1, 16},
        {"spinBox_noise_median_half_window", 1, 1e9, 1, 10},
        {"doubleSpinBox_ria_width_scale", 0, 1, 1, 0.1},
        {"spinBox_dietrich_smooth_half_window", -1, 1e9, 1, -1},
        {"spinBox_dietrich_num_std", 3, 1e9, 1, 3},
        {"spinBox_fabc_diff_order", 1, 2, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        QWidget *w = d.field(c.object);
        ASSERT_NE(w, nullptr);
        if (auto *box = qobject_cast<QDoubleSpinBox *>(w)) {
            EXPECT_EQ(box->decimals(), 2);
            EXPECT_DOUBLE_EQ(box->minimum(), c.lo);
            EXPECT_DOUBLE_EQ(box->maximum(), c.hi);
            EXPECT_DOUBLE_EQ(box->singleStep(), c.step);
            EXPECT_DOUBLE_EQ(box->value(), c.value);
        } else {
            auto *spin = qobject_cast<QSpinBox *>(w);
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->minimum(), int(c.lo));
            EXPECT_EQ(spin->maximum(), int(c.hi));
            EXPECT_EQ(spin->singleStep(), int(c.step));
            EXPECT_EQ(spin->value(), int(c.value));
        }
    }
    // Two decimals: a p field cannot hold 0.004.
    auto *p = qobject_cast<QDoubleSpinBox *>(d.field("doubleSpinBox_mixture_model_p"));
    p->setValue(0.004);
    EXPECT_EQ(p->value(), 0.0);

    // The range pair and the output pair exclude within themselves only.
    EXPECT_TRUE(d.radioButton_2->isChecked());
    EXPECT_TRUE(d.radioButton_3->isChecked());
    d.radioButton->setChecked(true);
    EXPECT_FALSE(d.radioButton_2->isChecked());
    EXPECT_TRUE(d.radioButton_3->isChecked());
    d.radioButton_4->setChecked(true);
    EXPECT_FALSE(d.radioButton_3->isChecked());
    EXPECT_TRUE(d.radioButton->isChecked());
    const Record r = d.getValue();
    EXPECT_EQ(r.at("index"), Value(true));
    EXPECT_EQ(r.at("applyremove"), Value(false));
}

// Answers every text of one context with the text in brackets.
class BracketTranslator : public QTranslator {
public:
    explicit BracketTranslator(const char *context) : context_(context) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return qstrcmp(context, context_) == 0 ? QStringLiteral("[%1]").arg(QString::fromUtf8(source)) : QString();
    }

private:
    const char *context_;
};

// The form's texts are looked up under "DialogBaseline", the items of the value choices as
// well; a fit receives the value at the chosen position, so no translation changes it.
TEST(BaselineDialog, FormTextsTranslateInTheirContextAndValueChoicesStillGiveTheirValues)
{
    BaselineAdjust d;
    BracketTranslator form("DialogBaseline");
    QCoreApplication::installTranslator(&form);   // posts the open dialog a language change
    QCoreApplication::sendPostedEvents(&d, QEvent::LanguageChange);
    EXPECT_EQ(d.label->text(), "[method type]");
    EXPECT_EQ(d.radioButton->text(), "[between curose]");
    EXPECT_EQ(d.label_38->text(), "[lam]");
    EXPECT_EQ(d.tabWidget_whittaker->tabText(6), "[aspls]");
    EXPECT_EQ(d.checkBox_cwt_br_symmetric->text(), "[symmetric]");
    // The dialog's own title and buttons are not the form's.
    EXPECT_EQ(d.windowTitle(), "Baseline Fit");
    EXPECT_EQ(d.buttonBox->button(QDialogButtonBox::Ok)->text(), "Apply");
    EXPECT_EQ(d.buttonBox->button(QDialogButtonBox::Apply)->text(), "Preview");

    d.comboBox->setCurrentText("poly");
    d.comboBox_2->setCurrentText("penalized_poly");
    EXPECT_EQ(d.getValue().at("cost_function"), Value("asymmetric_truncated_quadratic"));
    // Each value choice: its items through the translator, and the value a fit gets.
    struct Choice {
        const char *family, *method, *list, *key;
        QStringList values;
    };
    const std::vector<Choice> choices{
        {"poly",
         "penalized_poly",
         "comboBox_penalized_poly_cost_function",
         "cost_function",
         {"asymmetric_truncated_quadratic", "symmetric_truncated_quadratic", "asymmetric_huber", "symmetric_huber",
          "asymmetric_indec", "symmetric_indec"}},
        {"poly",
         "goldindec",
         "comboBox_goldindec_costfunction",
         "cost_function",
         {"asymmetric_indec", "asymmetric_truncated_quadratic", "asymmetric_huber"}},
        {"smooth", "snip", "comboBox_snip_filter_order", "filter_order", {"2", "4", "6", "8"}},
        {"smooth", "ria", "comboBox_ria_side", "side", {"both", "left", "right"}},
    };
    for (const Choice &c : choices) {
        d.comboBox->setCurrentText(c.family);
        d.comboBox_2->setCurrentText(c.method);
        auto *box = qobject_cast<QComboBox *>(d.field(c.list));
        ASSERT_TRUE(box) << c.list;
        for (int i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(box->itemText(i), QStringLiteral("[%1]").arg(c.values[i])) << c.list;
            box->setCurrentIndex(i);
            const Value want = QLatin1String(c.key) == QLatin1String("filter_order") ? Value(c.values[i].toInt())
                                                                                       : Value(c.values[i]);
            EXPECT_EQ(d.getValue().at(c.key), want) << c.list << ' ' << i;
        }
    }
    QCoreApplication::removeTranslator(&form);
    QCoreApplication::sendPostedEvents(&d, QEvent::LanguageChange);
    EXPECT_EQ(d.label->text(), "method type");
}

// One button box, the form's: the message line stands above it and Preview reports.
TEST(BaselineDialog, TheFormsButtonsCarryTheReports)
{
    BaselineAdjust d;
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.show();
    ASSERT_EQ(d.findChildren<QDialogButtonBox *>().size(), 1);
    EXPECT_EQ(d.buttonBox, d.ToolDialog::buttonBox);
    EXPECT_EQ(d.verticalLayout->indexOf(d.messageLabel) + 1, d.verticalLayout->indexOf(d.buttonBox));
    QSignalSpy reports(&d, &ToolDialog::applysignal);
    click(d.buttonBox, QDialogButtonBox::Apply);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][0].toInt(), -1);
    EXPECT_TRUE(d.isVisible());
    d.hold();   // a fit on its way: Preview and Apply wait, the message says so
    EXPECT_FALSE(d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(d.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    d.fail("no fit");
    EXPECT_TRUE(d.buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    EXPECT_EQ(d.messageLabel->text(), "no fit");
    click(d.buttonBox, QDialogButtonBox::Ok);
    ASSERT_EQ(reports.count(), 2);
    EXPECT_EQ(reports[1][0].toInt(), 1);
    EXPECT_FALSE(d.isVisible());
}

// The library's baseline of all samples of the window's channel.
std::vector<double> libraryBaseline(const VlmChannel &ch, const char *family, const char *method, const Record &kwargs)
{
    const std::vector<double> y = samplesOf(ch);
    std::vector<double> x(y.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i) / ch.fs();
    // funcs() hands out a new table: keep the method, not a reference into it.
    const baseline::Method m = Vlmbaseline::funcs()[family][method];
    return m(y, m.declares("x_data") ? baseline::XArg(x) : baseline::XArg(), kwargs).baseline;
}

TEST(BaselineTool, PreviewThenSubtractOrKeep)
{
    for (bool subtract : {true, false}) {
        SCOPED_TRACE(subtract);
        ToolWindow t;
        t.v->actioncontainer.value("actionfitbaseline")->trigger();
        auto *d = qobject_cast<BaselineAdjust *>(t.v->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
        d->comboBox->setCurrentText("whittaker");
        d->comboBox_2->setCurrentText("asls");
        d->lineEdit_segment->setText("0");
        const std::vector<double> base =
            libraryBaseline(t.ch(), "whittaker", "asls",
                            Record{{"lam", 10000000}, {"max_iter", 250}, {"p", 0.01}, {"diff_order", 2}});
        click(d->buttonBox, QDialogButtonBox::Apply);
        EXPECT_TRUE(t.v->signaltools->running());
        EXPECT_FALSE(t.v->statusbar->progressbar->isHidden());
        EXPECT_EQ(t.v->statusbar->currentMessage(), "Runing baselineadjustting...");
        EXPECT_FALSE(t.v->centralwidget->isEnabled());
        EXPECT_TRUE(d->isEnabled());
        t.v->signaltools->waitForTool();
        EXPECT_TRUE(t.v->statusbar->progressbar->isHidden());
        EXPECT_TRUE(t.v->centralwidget->isEnabled());
        QCPGraph *curve = t.v->signaltools->previewCurve();
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->pen().width(), 5);
        EXPECT_EQ(previewAt(t.v.w, 777, 1000), base[777]);
        EXPECT_EQ(samplesOf(t.ch()), t.original);

        // Only the output choice changed: the previewed baseline is applied at once.
        (subtract ? d->radioButton_3 : d->radioButton_4)->setChecked(true);
        click(d->buttonBox, QDialogButtonBox::Ok);
        EXPECT_FALSE(t.v->signaltools->running());
        const std::vector<double> now = samplesOf(t.ch());
        for (size_t i : {size_t(0), size_t(777), now.size() - 1})
            EXPECT_EQ(now[i], subtract ? t.original[i] - base[i] : base[i]);
        EXPECT_EQ(edited.count(), 1);
    }
}

TEST(BaselineTool, AFailedFitWritesNothingAndTheDialogListensAgain)
{
    ToolWindow t;
    t.v->cv2->setPos(2.0015);   // one sample between the cursors, too few for a Whittaker fit
    t.v->actioncontainer.value("actionfitbaseline")->trigger();
    auto *d = qobject_cast<BaselineAdjust *>(t.v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    d->comboBox->setCurrentText("whittaker");
    d->lineEdit_segment->setText("0");
    d->radioButton->setChecked(true);
    click(d->buttonBox, QDialogButtonBox::Ok);
    t.v->signaltools->waitForTool();
    EXPECT_EQ(edited.count(), 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->messageLabel->text().contains("could not run")) << d->messageLabel->text().toStdString();
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    d->radioButton_2->setChecked(true);
    click(d->buttonBox, QDialogButtonBox::Ok);
    t.v->signaltools->waitForTool();
    EXPECT_EQ(edited.count(), 1);
}

// A tool opened while the fit of a withdrawn one still runs waits for that fit: its Apply
// and Preview are off until then (an Apply would otherwise close the dialog having
// written nothing), and the plot that the baseline fit disabled comes back.
// A long baseline fit in segments (a quantile regression of two million samples in 200
// segments takes ten seconds)
// ends between its segments once withdrawn: closing the window does not wait for the
// rest of the fit, and a tool opened after Cancel is ready at once.
TEST(BaselineTool, AWithdrawnFitInSegmentsStopsBetweenThem)
{
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning);
        auto v = std::make_unique<Viewer>(samData({{"sweep1", {channel("Current", noisy(2'000'000), 10'000)}}}));
        (*v)->actioncontainer.value("actionfitbaseline")->trigger();
        auto *b = qobject_cast<BaselineAdjust *>((*v)->signaltools->dialog());
        ASSERT_NE(b, nullptr);
        b->comboBox_2->setCurrentText("quant_reg");
        b->lineEdit_segment->setText("10000");
        click(b->buttonBox, QDialogButtonBox::Apply);
        ASSERT_TRUE((*v)->signaltools->running());
        QElapsedTimer clock;
        clock.start();
        if (closeWhileRunning) {
            v.reset();
            EXPECT_LT(clock.elapsed(), 3000);
            continue;
        }
        click(b->buttonBox, QDialogButtonBox::Cancel);
        (*v)->actioncontainer.value("actiondenoise")->trigger();
        while ((*v)->signaltools->running() && clock.elapsed() < 3000)
            QTest::qWait(10);
        EXPECT_FALSE((*v)->signaltools->running());
        EXPECT_TRUE((*v)->centralwidget->isEnabled());
        v.reset();
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

// A fit in one go (no segments) has no step at which it could stop: withdrawn by closing
// the window, it ends by itself in the background, and the window closes at once (it
// froze until the fit's end: seconds for a long trace).
TEST(BaselineTool, TheWindowClosesAtOnceDuringAFitInOneGo)
{
    for (const bool cancelFirst : {false, true}) {
        SCOPED_TRACE(cancelFirst);
        auto v = std::make_unique<Viewer>(samData({{"sweep1", {channel("Current", noisy(3'000'000), 10'000)}}}));
        (*v)->actioncontainer.value("actionfitbaseline")->trigger();
        auto *b = qobject_cast<BaselineAdjust *>((*v)->signaltools->dialog());
        ASSERT_NE(b, nullptr);
        b->comboBox_2->setCurrentText("loess");
        b->lineEdit_segment->setText("0");
        click(b->buttonBox, QDialogButtonBox::Apply);
        ASSERT_TRUE((*v)->signaltools->running());
        if (cancelFirst)
            click(b->buttonBox, QDialogButtonBox::Cancel);
        QElapsedTimer clock;
        clock.start();
        v.reset();
        EXPECT_LT(clock.elapsed(), 1500);
    }
}

TEST(BaselineTool, AToolOpenedWhileAWithdrawnFitRunsWaitsForIt)
{
    ToolWindow t;
    t.v->actioncontainer.value("actionfitbaseline")->trigger();
    auto *b = qobject_cast<BaselineAdjust *>(t.v->signaltools->dialog());
    ASSERT_NE(b, nullptr);
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    b->comboBox->setCurrentText("whittaker");
    b->comboBox_2->setCurrentText("asls");
    b->lineEdit_segment->setText("0");
    click(b->buttonBox, QDialogButtonBox::Apply);
    ASSERT_TRUE(t.v->signaltools->running());
    ASSERT_FALSE(t.v->centralwidget->isEnabled());

    t.v->actioncontainer.value("actiondenoise")->trigger();
    auto *question = t.v->findChild<QMessageBox *>("closeToolQuestion");
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    // The baseline dialog is withdrawn; its fit runs on.
    auto *d = qobject_cast<Denoise *>(t.v->signaltools->dialog());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(t.v->signaltools->running());
    d->comboBox_method->setCurrentText("medfilt");
    d->spinBox_kernelsize->setValue(9);
    EXPECT_FALSE(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(d->buttonBox->button(QDialogButtonBox::Apply)->isEnabled());
    click(d->buttonBox, QDialogButtonBox::Ok);
    EXPECT_TRUE(d->isVisible());

    t.v->signaltools->waitForTool();
    EXPECT_TRUE(t.v->centralwidget->isEnabled());
    EXPECT_EQ(t.v->signaltools->previewCurve(), nullptr);
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_EQ(edited.count(), 0);
    ASSERT_TRUE(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    click(d->buttonBox, QDialogButtonBox::Ok);
    t.v->signaltools->waitForTool();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(samplesOf(t.ch()), dsp::medfilt(std::span<const double>(t.original), 9));
}

std::vector<float> ramp(size_t n, float offset)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = offset + float(i);
    return v;
}

// Sweeps of two channels each, 5000 samples at 1 kHz; the samples count up.
std::shared_ptr<VlmSamData> twoSweeps()
{
    return samData({{"sweep1", {channel("Current", ramp(5000, 0), 1000), channel("Voltage", ramp(5000, 0.5f), 1000, "mV")}},
                    {"sweep2", {channel("Current", ramp(5000, 0), 1000)}}});
}

TEST(DropRanges, OverlappingRegionsCutTheirUnionFromEveryChannelOfTheSweep)
{
    Viewer v(twoSweeps());
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    v->actioncontainer.value("actiondropdata")->trigger();
    WaitDropdata *d = v->signaltools->dropDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Wait Drop data");
    QTest::mouseClick(d->pushButton, Qt::LeftButton);
    QTest::mouseClick(d->pushButton, Qt::LeftButton);
    ASSERT_EQ(v->signaltools->deleteRegions().size(), 2u);
    v->signaltools->setDeleteRegion(0, 1.5, 3.0);
    v->signaltools->setDeleteRegion(1, 1.0, 2.0);
    QSignalSpy gone(d, &QObject::destroyed);
    click(d->buttonBox, QDialogButtonBox::Ok);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(v->signaltools->deleting_mode());
    EXPECT_TRUE(v->signaltools->deleteRegions().empty());
    for (const char *name : {"Current", "Voltage"}) {
        const std::vector<double> now = samplesOf((*v.data)["sweep1"][name]);
        ASSERT_EQ(now.size(), 3000u) << name;
        EXPECT_EQ(now[999], 999 + (name == std::string("Voltage") ? 0.5 : 0));
        EXPECT_EQ(now[1000], 3000 + (name == std::string("Voltage") ? 0.5 : 0));
    }
    EXPECT_EQ((*v.data)["sweep2"]["Current"].size(), 5000);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_LE(v->cv2->bounds().second, 2.999 + 1e-9);
}

TEST(DropRanges, AGapInOneChannelLeavesTheChannelsOfTheSweepAligned)
{
    // The voltage misses two samples (NaN), inside and beyond the range to be dropped.
    std::vector<float> voltage = ramp(5000, 0.5f);
    voltage[1200] = NAN;
    voltage[4000] = NAN;
    Viewer v(samData({{"sweep1", {channel("Current", ramp(5000, 0), 1000), channel("Voltage", voltage, 1000, "mV")}}}));
    v->actioncontainer.value("actiondropdata")->trigger();
    QTest::mouseClick(v->signaltools->dropDialog()->pushButton, Qt::LeftButton);
    v->signaltools->setDeleteRegion(0, 1.0, 2.0);
    click(v->signaltools->dropDialog()->buttonBox, QDialogButtonBox::Ok);
    const std::vector<double> current = samplesOf((*v.data)["sweep1"]["Current"]);
    const std::vector<double> volts = samplesOf((*v.data)["sweep1"]["Voltage"]);
    ASSERT_EQ(current.size(), volts.size());
    ASSERT_EQ(current.size(), 3999u);
    // Every remaining sample still stands beside the one recorded with it.
    for (size_t i = 0; i < current.size(); ++i)
        ASSERT_EQ(volts[i], current[i] + 0.5) << "at " << i;
    EXPECT_EQ(current[2999], 3999);
    EXPECT_EQ(current[3000], 4001);
}

TEST(DropRanges, CancelKeepsTheDataAndAnEdgeIsDraggedWithTheMouse)
{
    Viewer v(twoSweeps());
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    v->actioncontainer.value("actiondropdata")->trigger();
    WaitDropdata *d = v->signaltools->dropDialog();
    QTest::mouseClick(d->pushButton, Qt::LeftButton);
    const auto [lo, hi] = v->signaltools->deleteRegions().front();
    const QCPRange view = v->pw->xRange();
    // The region starts over the second to fourth fifths of the view.
    EXPECT_NEAR(lo, view.lower + view.size() * 0.4, 1e-9);
    EXPECT_NEAR(hi, view.lower + view.size() * 0.8, 1e-9);
    const QPoint from = v.pixelOf(lo), to = v.pixelOf(0.5);
    QTest::mousePress(v->pw, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(v->pw->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v->pw, &move);
    QTest::mouseRelease(v->pw, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(v->signaltools->deleteRegions().front().first, 0.5, 0.02);
    EXPECT_EQ(v->pw->xRange().lower, view.lower);   // the edge moved, the view did not pan
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(v->signaltools->deleting_mode());
    EXPECT_EQ((*v.data)["sweep1"]["Current"].size(), 5000);
    EXPECT_EQ(edited.count(), 0);
}

TEST(DropRanges, ASweepWithAWholeNumberChannelIsNotHalfCut)
{
    VlmChannel counts = channel("Counts", ramp(5000, 0), 1000);
    counts.setData(NdArray::fromVector(std::vector<qint32>(5000, 7)));
    Viewer v(samData({{"sweep1", {channel("Current", ramp(5000, 0), 1000), counts}}}));
    v->actioncontainer.value("actiondropdata")->trigger();
    QTest::mouseClick(v->signaltools->dropDialog()->pushButton, Qt::LeftButton);
    click(v->signaltools->dropDialog()->buttonBox, QDialogButtonBox::Ok);
    EXPECT_EQ((*v.data)["sweep1"]["Current"].size(), 5000);
    EXPECT_EQ((*v.data)["sweep1"]["Counts"].size(), 5000);
    EXPECT_TRUE(v->statusbar->currentMessage().contains("whole numbers"));
    // OK without a region marks nothing, so nothing is refused: the operation ends as usual.
    v->statusbar->clearMessage();
    v->actioncontainer.value("actiondropdata")->trigger();
    ASSERT_TRUE(v->signaltools->dropDialog());
    click(v->signaltools->dropDialog()->buttonBox, QDialogButtonBox::Ok);
    EXPECT_FALSE(v->signaltools->deleting_mode());
    EXPECT_FALSE(v->statusbar->currentMessage().contains("whole numbers"));
    EXPECT_EQ((*v.data)["sweep1"]["Counts"].size(), 5000);
}

TEST(Detrend, TheLineAsCreatedZeroesBothEnds)
{
    ToolWindow t;
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    t.v->actioncontainer.value("actionDetrend")->trigger();
    ASSERT_NE(t.v->signaltools->trendline(), nullptr);
    ASSERT_EQ(t.v->signaltools->trendVertices().size(), 2u);
    auto *box = qobject_cast<QDialog *>(t.v->signaltools->detrendDialog());
    ASSERT_NE(box, nullptr);
    box->accept();
    const std::vector<double> now = samplesOf(t.ch());
    ASSERT_EQ(now.size(), t.original.size());
    EXPECT_NEAR(now.front(), 0, 1e-9);
    EXPECT_NEAR(now.back(), 0, 1e-9);
    EXPECT_EQ(t.v->signaltools->trendline(), nullptr);
    EXPECT_EQ(edited.count(), 1);
}

// An end sample that is NaN or infinite gives the line's end the value of the nearest
// finite sample: the trend stays a line, and OK keeps every finite sample finite (a
// NaN end made the trend NaN and OK turned the whole channel into NaN).
TEST(Detrend, AnEndSampleThatIsNoNumberTakesTheNearestFiniteOne)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *name;
        std::vector<float> samples;
        double first, last;   // the vertices' values
    } cases[] = {
        {"NaN first", {nan, 2, 3, 4, 5}, 2, 5},
        {"NaN last", {1, 2, 3, 4, nan}, 1, 4},
        {"infinite ends", {-inf, nan, 3, 4, 5, inf}, 3, 5},
        {"nothing finite", {nan, nan, nan}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v(samData({{"sweep1", {channel("Current", c.samples, 1)}}}));
        v->actioncontainer.value("actionDetrend")->trigger();
        const std::vector<QPointF> ends = v->signaltools->trendVertices();
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends.front().y(), c.first);
        EXPECT_EQ(ends.back().y(), c.last);
        testing::internal::CaptureStdout();
        qobject_cast<QDialog *>(v->signaltools->detrendDialog())->accept();
        testing::internal::GetCapturedStdout();
        const std::vector<double> out = samplesOf(v->model->viewdata());
        ASSERT_EQ(out.size(), c.samples.size());
        const double m = (c.last - c.first) / double(c.samples.size() - 1);
        for (size_t k = 0; k < out.size(); ++k)
            if (std::isfinite(c.samples[k]))
                EXPECT_NEAR(out[k], c.samples[k] - (c.first + m * double(k)), 1e-9) << k;
            else
                EXPECT_FALSE(std::isfinite(out[k])) << k;
    }
}

TEST(Detrend, AnAddedVertexSplitsTheTrendAndCancelKeepsTheData)
{
    ToolWindow t;
    t.v->actioncontainer.value("actionDetrend")->trigger();
    t.v->pw->setYRange(0, 200);
    t.v->pw->replot();
    // A double-click adds a vertex; dragging it moves it up to 150.
    const QPoint at(int(t.v->pw->xAxis->coordToPixel(t.v->pw->xRange().center())), int(t.v->pw->yAxis->coordToPixel(100)));
    QTest::mouseDClick(t.v->pw, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(t.v->signaltools->trendVertices().size(), 3u);
    const QPoint up(at.x(), int(t.v->pw->yAxis->coordToPixel(150)));
    QTest::mousePress(t.v->pw, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(up), QPointF(t.v->pw->mapToGlobal(up)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(t.v->pw, &move);
    QTest::mouseRelease(t.v->pw, Qt::LeftButton, Qt::NoModifier, up);
    const std::vector<QPointF> v = t.v->signaltools->trendVertices();
    EXPECT_NEAR(v[1].y(), 150, 1);

    // The trend: a sample on the inner vertex follows the left segment.
    std::vector<QPointF> three{{0, 0}, {2, 2}, {4, 0}};
    const std::vector<double> trend = SignalTools::trendOf(three, 1, 5);
    EXPECT_EQ(trend, (std::vector<double>{0, 1, 2, 1, 0}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(SignalTools::getlineequation({1, 2}, {1, 4}), std::make_pair(1.5, 1.5));
    EXPECT_EQ(SignalTools::getlineequation({0, 1}, {2, 0}), std::make_pair(-0.5, 1.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Line Solution is y = 1.5x + 1.5\nLine Solution is y = -0.5x + 1.0\n");

    auto *box = qobject_cast<QDialog *>(t.v->signaltools->detrendDialog());
    box->reject();
    EXPECT_EQ(samplesOf(t.ch()), t.original);
    EXPECT_EQ(t.v->signaltools->trendline(), nullptr);
}

// ---- edits of long channels under the progress dialog -------------------------------------

// Runs `act` on the edit's progress dialog as it is shown, before its work can end.
struct OnEditProgress : QObject {
    explicit OnEditProgress(std::function<void(QProgressDialog *)> act) : act_(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    ~OnEditProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == "editProgress")
            if (auto *d = qobject_cast<QProgressDialog *>(o)) {
                ++shown;
                label = d->labelText();
                title = d->windowTitle();
                if (act_)
                    act_(d);
            }
        return false;
    }
    std::function<void(QProgressDialog *)> act_;
    int shown = 0;
    QString label, title;
};

enum class Answer { Finish, Cancel, CloseWindow };

struct LongEdit {
    const char *what;
    const char *title, *label;
    // Starts the edit in the window; what the channel "Current" holds afterwards when
    // the edit is made (the samples as they were otherwise).
    std::function<void(Viewer &)> start;
    std::function<std::vector<double>(const std::vector<double> &before, Viewer &)> made;
    bool edits = true;   // "to Table" sends a workbook and leaves the channel
};

TEST(LongEdits, RunUnderAProgressDialogWhoseCancelOrACloseLeavesEverything)
{
    // One sample more: the cursor on the last sample's time leaves it out of the range.
    const qint64 n = SampleRecordPanel::kLongEditSamples + 1;
    const double fs = 1000;
    std::vector<QPointF> trend;   // the detrend's vertices as the window drew them
    const LongEdit edits[] = {
        {"reverse", "Reverse", "Reversing the sign of the samples...",
         [](Viewer &v) { v->actioncontainer.value("actionreverse")->trigger(); },
         [](const std::vector<double> &x, Viewer &) {
             std::vector<double> y(x.size());
             std::transform(x.begin(), x.end(), y.begin(), [](double s) { return double(-float(s)); });
             return y;
         }},
        {"detrend", "Detrend", "Subtracting the trend...",
         [&](Viewer &v) {
             v->actioncontainer.value("actionDetrend")->trigger();
             trend = v->signaltools->trendVertices();
             qobject_cast<QDialog *>(v->signaltools->detrendDialog())->accept();
         },
         [&](const std::vector<double> &x, Viewer &) {
             testing::internal::CaptureStdout();
             std::vector<double> y = SignalTools::trendOf(trend, fs, x.size());
             testing::internal::GetCapturedStdout();
             for (size_t k = 0; k < y.size(); ++k)
                 y[k] = x[k] - y[k];
             return y;
         }},
        {"dropdata", "dropdata", "Dropping the ranges...",
         [](Viewer &v) {
             v->actioncontainer.value("actiondropdata")->trigger();
             QTest::mouseClick(v->signaltools->dropDialog()->pushButton, Qt::LeftButton);
             v->signaltools->setDeleteRegion(0, 1.0, 2.5);
             click(v->signaltools->dropDialog()->buttonBox, QDialogButtonBox::Ok);
         },
         [](const std::vector<double> &x, Viewer &) {
             std::vector<double> y(x.begin(), x.begin() + 1000);
             y.insert(y.end(), x.begin() + 2500, x.end());
             return y;
         }},
        {"to Table", "to Table", "Making the table of the cursor range...",
         [](Viewer &v) { v->actioncontainer.value("actiontranstotb")->trigger(); },
         [](const std::vector<double> &x, Viewer &) { return x; }, false},
    };
    for (const LongEdit &e : edits)
        for (const Answer answer : {Answer::Finish, Answer::Cancel, Answer::CloseWindow}) {
            SCOPED_TRACE(std::string(e.what) + " answered " + std::to_string(int(answer)));
            std::vector<float> voltage = noisy(size_t(n));
            for (float &s : voltage)
                s *= 2;
            Viewer v(samData({{"sweep1", {channel("Current", noisy(size_t(n)), fs), channel("Voltage", voltage, fs, "mV")}}}));
            v->cv1->setPos(0);
            v->cv2->setPos(1e9);
            const std::vector<double> before = samplesOf((*v.data)["sweep1"]["Current"]);
            const std::vector<double> voltsBefore = samplesOf((*v.data)["sweep1"]["Voltage"]);
            QSignalSpy edited(v.w, &SampleRecordPanel::edited);
            QSignalSpy sent(v->signaltransfer, &SignalTransfer::transdatasignal);
            QPointer<SampleRecordViewer> window(v.w);
            OnEditProgress progress([&](QProgressDialog *d) {
                if (answer == Answer::Cancel)
                    QMetaObject::invokeMethod(d, "canceled");
                else if (answer == Answer::CloseWindow)
                    window->close();
            });
            e.start(v);
            EXPECT_EQ(progress.shown, 1);
            EXPECT_EQ(progress.title, QString(e.title));
            EXPECT_EQ(progress.label, QString(e.label));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            const std::vector<double> now = samplesOf((*v.data)["sweep1"]["Current"]);
            if (answer == Answer::Finish) {
                EXPECT_TRUE(now == e.made(before, v));
                EXPECT_EQ(edited.count(), e.edits ? 1 : 0);
                if (!e.edits) {
                    ASSERT_EQ(sent.count(), 1);
                    const auto book = sent[0][1].value<std::shared_ptr<VlmTbModel>>();
                    const frame::DataFrame values = book->at("result").data();
                    ASSERT_EQ(values.rows(), n - 1);
                    EXPECT_EQ(values.iat(n - 2, 1).toDouble(), before[size_t(n - 2)]);
                    EXPECT_EQ(values.iat(n - 2, 0).toDouble(), double(n - 2) / fs);
                }
                if (std::string(e.what) == "dropdata") {
                    EXPECT_EQ(samplesOf((*v.data)["sweep1"]["Voltage"]).size(), now.size());
                }
                ASSERT_TRUE(window);
                continue;
            }
            // Nothing changed: samples, the unsaved mark, the backup Reset goes back to.
            EXPECT_TRUE(now == before);
            EXPECT_TRUE(samplesOf((*v.data)["sweep1"]["Voltage"]) == voltsBefore);
            EXPECT_EQ(edited.count(), 0);
            EXPECT_EQ(sent.count(), 0);
            if (answer == Answer::Cancel) {
                ASSERT_TRUE(window);
                EXPECT_TRUE(samplesOf((*window->backup())["sweep1"]["Current"]) == before);
                EXPECT_FALSE(window->signaltools->deleting_mode());
                EXPECT_EQ(window->signaltools->trendline(), nullptr);
                continue;
            }
            // Closed during the work: the window closes once the work has stopped.
            QTest::qWait(20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window);
            if (!window)
                v.w = nullptr;
        }
}

TEST(LongEdits, AnEditWrittenByAnotherRunMeanwhileIsNotUndone)
{
    const qint64 n = SampleRecordPanel::kLongEditSamples;
    Viewer v(samData({{"sweep1", {channel("Current", noisy(size_t(n)), 1000)}}}));
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    // An expression's run ends while the reversal's work goes on: its result is written
    // then, and the reversal, made of the samples before it, writes nothing.
    v->signaltransfer->applyExpression(Record{{"index", false}, {"expr", "Current * 0 + 3"}});
    ASSERT_TRUE(v->signaltransfer->running());
    OnEditProgress progress([&](QProgressDialog *) { v->signaltransfer->waitForRun(); });
    v->actioncontainer.value("actionreverse")->trigger();
    EXPECT_EQ(progress.shown, 1);
    const NdArray &now = (*v.data)["sweep1"]["Current"].data();
    EXPECT_EQ(now.at(0), 3);
    EXPECT_EQ(now.at(size_t(n - 1)), 3);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(v->statusbar->currentMessage(), "The channel changed while the work went on; nothing was changed by it.");
}

} // namespace
} // namespace velmora
