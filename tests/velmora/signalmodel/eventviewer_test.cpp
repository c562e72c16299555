// The event viewer stepped with the keyboard, and the second analysis-parameter form.
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"
#include "velmora/widget/daravevevidazod/nptbdialog/paramfetch.h"
#include "velmora/lang/lang_resources.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <qcustomplot.h>

using namespace velmora;

namespace {

// Fit data of 10 000 samples at 10 kHz starting at 0.5 s: time (ms), current, fit.
NdArray fitData()
{
    const qint64 n = 10000;
    std::vector<double> v;
    for (qint64 k = 0; k < n; ++k) {
        const double t = 500.0 + double(k) / 10.0;
        const bool in = (k >= 2000 && k < 2500) || (k >= 6000 && k < 6300) || (k >= 9950);
        v.push_back(t);
        v.push_back(in ? 60.0 : 100.0);
        v.push_back(in ? 60.0 : 100.0);
    }
    return NdArray::fromVector(std::move(v), {size_t(n), 3});
}

// An event table of three events (the last one ends at the range's end).
std::unique_ptr<VlmArray> events(const QString &model, bool withFs = true, std::vector<double> stage = {},
                                 std::vector<double> starts = {700.0, 1100.0, 1495.0})
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("A"), frame::ColumnInput(std::move(starts))},
        {frame::Scalar("B"), frame::ColumnInput(std::vector<double>{50.0, 30.0, 5.0})},
        {frame::Scalar("C"), frame::ColumnInput(std::vector<double>{60.0, 61.5, 62.25})}};
    QStringList names{"InitialTime", "Time", "Current"};
    if (!stage.empty()) {
        cols.emplace_back(frame::Scalar("D"), frame::ColumnInput(std::move(stage)));
        names << "stageindex";
    }
    auto sheet = std::make_unique<VlmArray>(frame::DataFrame::fromColumns(cols));
    sheet->setNames(names);
    Record attrs;
    attrs.insert("model", model);
    attrs.insert("Range", List{Value(0.5), Value(1.5)});
    if (withFs)
        attrs.insert("fs", 10000.0);
    sheet->setAttrinfo(attrs);
    return sheet;
}

void press(QWidget *w, Qt::Key key) { QTest::keyClick(w, key); }

} // namespace

TEST(EventViewer, KeysStepThroughTheEventsAndWrap)
{
    auto sheet = events("singleStepOriginal");
    ASSERT_EQ(sheet->names(), (QStringList{"InitialTime", "Time", "Current"}));
    Cavas2DSignalview w(fitData(), *sheet);
    w.setItemPath(ItemPath{"Folder1", "Table", "Rofrec_101010", std::nullopt});
    EXPECT_EQ(w.windowTitle(), "SignalView_Rofrec_101010");
    EXPECT_EQ(w.widgettype(), "SignalFigure");
    w.show();
    w._initplot();
    EXPECT_EQ(w.plotTitle(), "Overall Preview");
    EXPECT_EQ(w.pw->yAxis->label(), "Cureent (pA)");
    EXPECT_EQ(w.pw->xAxis->label(), "Time (ms)");
    EXPECT_EQ(w.pw->graphCount(), 2);

    press(&w, Qt::Key_Right);
    EXPECT_EQ(w.viewindex, 1);
    EXPECT_EQ(w.plotTitle(), "signal index 1");
    // The second event with 100 samples either side: rows 5900..6399 (the end truncated
    // from 6399.999...).
    EXPECT_EQ(w.eventRows(1), std::make_pair(qint64(5900), qint64(6399)));
    EXPECT_EQ(w.pw->graph(0)->dataCount(), 499);
    ASSERT_TRUE(w.vLine);
    EXPECT_DOUBLE_EQ(w.markerLevel(), 61.5);
    press(&w, Qt::Key_Right);
    press(&w, Qt::Key_Right);
    EXPECT_EQ(w.viewindex, 0);
    press(&w, Qt::Key_Left);
    EXPECT_EQ(w.viewindex, 2);
    // The last event's window is cut at the last row.
    EXPECT_EQ(w.eventRows(2).second, 10000);
    press(&w, Qt::Key_Return);
    EXPECT_EQ(w.viewindex, 0);

    press(&w, Qt::Key_A);
    EXPECT_EQ(w.pw->graphCount(), 3);
    EXPECT_EQ(w.pw->graph(0)->data()->begin()->key, 0.0);
    EXPECT_EQ(w.viewindex, 0);
    // Escape draws the overview alone again.
    press(&w, Qt::Key_Escape);
    EXPECT_EQ(w.plotTitle(), "Overall Preview");
    EXPECT_EQ(w.pw->graphCount(), 2);
    EXPECT_FALSE(w.vLine);
}

TEST(EventViewer, DraggingTheMarkerRewritesItsLabel)
{
    auto sheet = events("singleStepOriginal");
    Cavas2DSignalview w(fitData(), *sheet);
    w.resize(600, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    press(&w, Qt::Key_Return);
    w.pw->replot();
    EXPECT_TRUE(w.vLineLabel->text().startsWith("I= 60.00 pA\nt=50.0000 ms"));
    const int y = int(w.pw->yAxis->coordToPixel(60.0));
    const int y2 = int(w.pw->yAxis->coordToPixel(80.0));
    QTest::mousePress(w.pw, Qt::LeftButton, {}, QPoint(300, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, y2), w.pw->mapToGlobal(QPointF(300, y2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.pw, &move);
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, QPoint(300, y2));
    EXPECT_NEAR(w.markerLevel(), 80.0, 0.5);
    EXPECT_TRUE(w.vLineLabel->text().startsWith("I= 8"));
    EXPECT_FALSE(w.vLineLabel->text().contains('\n'));
}

TEST(EventViewer, ModelsDecideWhatIsShown)
{
    // multistepsvlm: only the rows of stage index -1 are events, and no marker.
    auto sheet = events("multistepsvlm", true, {-1.0, 2.0, -1.0});
    Cavas2DSignalview m(fitData(), *sheet);
    EXPECT_EQ(m.rowcount, 2);
    press(&m, Qt::Key_Right);
    EXPECT_EQ(m.viewindex, 1);
    EXPECT_FALSE(m.vLine);
    press(&m, Qt::Key_Right);
    EXPECT_EQ(m.viewindex, 0);
    EXPECT_THROW(Cavas2DSignalview(fitData(), *events("multistepsvlm")), KeyError);

    // "merged" takes no key.
    Cavas2DSignalview merged(fitData(), *events("mergedResult"));
    merged._initplot();
    press(&merged, Qt::Key_Right);
    EXPECT_EQ(merged.viewindex, 0);
    EXPECT_EQ(merged.plotTitle(), "Overall Preview");

    // Without "fs" the rate is 100 kHz.
    Cavas2DSignalview nofs(fitData(), *events("singleStepOriginal", false));
    EXPECT_EQ(nofs.fs, 100000.0);
    // At 100 kHz the first event would start at row 19900, past the data: cut there.
    EXPECT_EQ(nofs.eventRows(0).first, 10000);

    // A table without the duration column: the step says so and keeps the drawing.
    auto noTime = events("singleStepOriginal");
    noTime->setNames(QStringList{"InitialTime", "Length", "Current"});
    Cavas2DSignalview broken(fitData(), *noTime);
    broken._initplot();
    press(&broken, Qt::Key_Right);
    EXPECT_TRUE(broken.plotTitle().contains("cannot be shown")) << broken.plotTitle().toStdString();
    EXPECT_EQ(broken.pw->graphCount(), 2);

    // multistepKmeans: an event ends after "Timesum", and after "Time" in a table without
    // it, as the detector writes its table ("Time" holds the summed duration).
    auto kmeans = events("multistepKmeans");
    Cavas2DSignalview summedTime(fitData(), *kmeans);
    press(&summedTime, Qt::Key_Right);
    EXPECT_EQ(summedTime.plotTitle(), "signal index 1");
    EXPECT_EQ(summedTime.eventRows(1), std::make_pair(qint64(5900), qint64(6399)));
    kmeans = events("multistepKmeans", true, {10.0, 20.0, 4.0});
    kmeans->setNames(QStringList{"InitialTime", "Time", "Current", "Timesum"});
    Cavas2DSignalview timesum(fitData(), *kmeans);
    EXPECT_EQ(timesum.eventRows(1),
              std::make_pair(qint64(5900), qint64(std::trunc(((1100.0 + 20.0) / 1000 - 0.5) * 10000 + 100))));
    // The merged view takes "Time" whatever the model.
    EXPECT_EQ(timesum.eventRows(1, true),
              std::make_pair(qint64(5900), qint64(std::trunc(((1100.0 + 30.0) / 1000 - 0.5) * 10000))));

    auto bare = std::make_unique<VlmArray>(frame::DataFrame());
    EXPECT_THROW(Cavas2DSignalview(fitData(), *bare), KeyError);
}

TEST(EventViewer, EachModelsEventsOfARangeAreShownWhereTheyLie)
{
    // The range starts at 0.5 s and its first event at row 2000. faradayStep gives
    // its event times from the range's first sample, every other model from the
    // recording's start: the same events, drawn over the same rows.
    struct Case { const char *model; double offset; };
    for (const Case &c : {Case{"singleStepOriginal", 0.0}, Case{"extremejump", 0.0}, Case{"faradayStep", -500.0}}) {
        SCOPED_TRACE(c.model);
        auto sheet = events(c.model, true, {}, {700.0 + c.offset, 1100.0 + c.offset, 1495.0 + c.offset});
        Cavas2DSignalview w(fitData(), *sheet);
        w.show();
        w._initplot();
        press(&w, Qt::Key_Return);
        EXPECT_EQ(w.plotTitle(), "signal index 0");
        // Rows 1900 .. 2600, give or take the truncation of a time a hair off its row.
        const auto [start, end] = w.eventRows(0);
        EXPECT_NEAR(double(start), 1900, 1);
        EXPECT_NEAR(double(end), 2600, 1);
        // The drawn window: from 100 samples before the event, at its time in the
        // recording, and the event's level in it.
        ASSERT_GE(w.pw->graphCount(), 1);
        QCPGraphDataContainer &drawn = *w.pw->graph(0)->data();
        ASSERT_EQ(drawn.size(), end - start);
        EXPECT_NEAR(drawn.constBegin()->key, 500.0 + 190.0, 0.15);
        bool found = false;
        const QCPRange level = drawn.valueRange(found);
        EXPECT_TRUE(found);
        EXPECT_EQ(level.lower, 60.0);
        EXPECT_EQ(level.upper, 100.0);
        // The merged view lays the event from the same row, without the margin after it.
        EXPECT_EQ(w.eventRows(0, true).first, start);
        EXPECT_NEAR(double(w.eventRows(0, true).second), 2500, 1);
    }
}

TEST(EventViewer, EventsBeyondTheTraceOrWithoutTimesGetTheirRowsCutToIt)
{
    // Rows of the window (10 000 rows from 0.5 s at 10 kHz) of an event whose start or
    // duration lies outside the trace, is infinite or missing.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double start, duration; qint64 first, last; };
    for (const Case &c : {Case{1100.0, inf, 5900, 10000}, Case{1100.0, 1e300, 5900, 10000},
                          Case{-inf, 50.0, 0, 0}, Case{3000.0, 5.0, 10000, 10000},
                          Case{-5000.0, 50.0, 0, 0}, Case{100.0, 1e6, 0, 10000},
                          Case{nan, 30.0, 0, 0}, Case{1100.0, nan, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.duration);
        auto sheet = std::make_unique<VlmArray>(frame::DataFrame::fromColumns(
            {{frame::Scalar("A"), frame::ColumnInput(std::vector<double>{c.start})},
             {frame::Scalar("B"), frame::ColumnInput(std::vector<double>{c.duration})},
             {frame::Scalar("C"), frame::ColumnInput(std::vector<double>{61.5})}}));
        sheet->setNames({"InitialTime", "Time", "Current"});
        sheet->setAttrinfo(Record{{"model", Value("singleStepOriginal")},
                                  {"Range", List{Value(0.5), Value(1.5)}}, {"fs", Value(10000.0)}});
        Cavas2DSignalview w(fitData(), *sheet);
        w.show();
        w._initplot();
        press(&w, Qt::Key_Return);
        EXPECT_EQ(w.eventRows(0), std::make_pair(c.first, c.last));
        EXPECT_EQ(w.plotTitle(), "signal index 0");
        ASSERT_GE(w.pw->graphCount(), 1);
        EXPECT_EQ(w.pw->graph(0)->dataCount(), int(c.last - c.first));
        press(&w, Qt::Key_A);
        EXPECT_EQ(w.pw->graphCount(), 1);
    }
}

TEST(EventViewer, CloseReportsAndReleasesTheData)
{
    auto sheet = events("singleStepOriginal");
    Cavas2DSignalview w(fitData(), *sheet);
    w.setItemPath(ItemPath{"F", "Table", "T", std::nullopt});
    QSignalSpy spy(&w, &Cavas2DSignalview::closeSignal);
    w.show();
    w.close();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), "SignalView_T");
    EXPECT_FALSE(w.fitdata);
    EXPECT_FALSE(w.pw);
    // Keys after the close do nothing.
    press(&w, Qt::Key_Right);
    EXPECT_EQ(w.plotTitle(), "");
}

TEST(BaseForm, FillsTheWindowWithoutMargins)
{
    QWidget w;
    Ui_BaseForm f;
    f.setupUi(&w);
    EXPECT_EQ(w.objectName(), "BaseForm");
    EXPECT_EQ(w.size(), QSize(520, 422));
    EXPECT_EQ(w.windowTitle(), "Form");
    EXPECT_EQ(f.horizontalLayout->spacing(), 0);
    EXPECT_EQ(f.horizontalLayout->contentsMargins(), QMargins());
    EXPECT_EQ(f.verticalLayout->spacing(), 0);
    QWidget named;
    named.setObjectName("keep");
    Ui_BaseForm g;
    g.setupUi(&named);
    EXPECT_EQ(named.objectName(), "keep");
}

TEST(SecondParameterForm, BuildsThreeGroupsAndTheButtons)
{
    QDialog d;
    paramfetch::Ui_Dialog ui;
    ui.setupUi(&d);
    EXPECT_EQ(d.objectName(), "Dialog");
    EXPECT_EQ(d.windowTitle(), "Dialog");
    EXPECT_EQ(d.minimumSize(), QSize(350, 450));
    EXPECT_EQ(d.maximumSize(), QSize(350, 600));
    ASSERT_EQ(ui.verticalLayout_4->count(), 4);
    EXPECT_EQ(ui.verticalLayout_4->itemAt(0)->widget(), ui.frameS1);
    EXPECT_EQ(ui.verticalLayout_4->itemAt(1)->widget(), ui.frameS2);
    EXPECT_EQ(ui.verticalLayout_4->itemAt(2)->widget(), ui.frameS3);
    EXPECT_EQ(ui.verticalLayout_4->itemAt(3)->widget(), ui.buttonBox);
    EXPECT_TRUE(ui.buttonBox->centerButtons());
    EXPECT_TRUE(ui.buttonBox->styleSheet().contains("height:25;"));
    EXPECT_EQ(ui.label->text(), "Preprocessing");
    EXPECT_EQ(ui.label_7->text(), "General Setup");
    EXPECT_EQ(ui.label_11->text(), "Advanced");
    EXPECT_EQ(ui.comboBox_filterNum->currentIndex(), -1);
    EXPECT_EQ(ui.comboBox_model->count(), 0);
    EXPECT_EQ(ui.comboBox_signalDirection->currentText(), "Downward");
    EXPECT_TRUE(ui.checkBox_wavelets->isChecked());
    EXPECT_TRUE(ui.checkBox_issavgolfilter->isChecked());
    EXPECT_FALSE(ui.checkBox_isFilter->isChecked());
    // The four switches of the preprocessing group are at most 120 wide.
    for (QCheckBox *c : {ui.checkBox_wavelets, ui.checkBox_issavgolfilter, ui.checkBox_isFilter, ui.checkBox_resampling})
        EXPECT_EQ(c->maximumSize(), QSize(120, 25)) << c->objectName().toStdString();
    struct Field { QAbstractSpinBox *box; double value, max; };
    for (const Field &f : {Field{ui.sf_wl, 21, 101}, Field{ui.sf_po, 3, 101}, Field{ui.spinBox_ClusterNum, 2, 1000},
                           Field{ui.spinBox_KernelSize, 51, 2000}, Field{ui.spinBox_Sigma, 3, 99},
                           Field{ui.spinBox_BaseNum, 500, 10000}, Field{ui.spinBox_StopNum, 100, 10000},
                           Field{ui.doubleSpinBox_StopDiff, 2.0, 10000}}) {
        if (auto *s = qobject_cast<QSpinBox *>(f.box)) {
            EXPECT_EQ(s->value(), f.value) << s->objectName().toStdString();
            EXPECT_EQ(s->maximum(), f.max) << s->objectName().toStdString();
        } else {
            auto *ds = qobject_cast<QDoubleSpinBox *>(f.box);
            EXPECT_EQ(ds->value(), f.value);
            EXPECT_EQ(ds->maximum(), f.max);
        }
    }
    // A choice of "Upward" is undone by translating again.
    ui.comboBox_signalDirection->setCurrentIndex(1);
    ui.retranslateUi(&d);
    EXPECT_EQ(ui.comboBox_signalDirection->currentIndex(), 0);

    d.show();
    QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    d.show();
    QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// At the form's own width, in English and in Chinese, every switch and caption shows its
// whole text: the preprocessing switches are at most 120 pixels wide, so a translation
// longer than that was cut ("Savitzky-Golay 滤" in Chinese).
TEST(SecondParameterForm, TextsAreWholeInEveryLanguage)
{
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    for (bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh-CN" : "en");
        if (zh)
            QCoreApplication::installTranslator(&chinese);
        {
            QDialog d;
            paramfetch::Ui_Dialog ui;
            ui.setupUi(&d);
            d.show();
            QTest::qWait(20);
            for (QCheckBox *box : d.findChildren<QCheckBox *>())
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 20, box->width())
                    << box->objectName().toStdString() << " " << box->text().toStdString();
            for (QLabel *label : d.findChildren<QLabel *>())
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << label->objectName().toStdString() << " " << label->text().toStdString();
        }
        QCoreApplication::removeTranslator(&chinese);
    }
}

// Marks every text with the context it was looked up in.
class ContextMarker : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
};

TEST(FormContexts, TheSecondParameterFormAndThePlainWindowFormTranslateUnderTheirOwnNames)
{
    ContextMarker marker;
    QCoreApplication::installTranslator(&marker);
    QDialog d;
    d.setObjectName("kept");
    paramfetch::Ui_Dialog ui;
    ui.setupUi(&d);
    QWidget w;
    Ui_BaseForm base;
    base.setupUi(&w);
    QCoreApplication::removeTranslator(&marker);
    EXPECT_EQ(d.windowTitle(), "[Dialog]Dialog");
    EXPECT_EQ(ui.label_7->text(), "[Dialog]General Setup");
    EXPECT_EQ(ui.comboBox_signalDirection->currentText(), "[Dialog]Downward");
    EXPECT_EQ(ui.label_sigma->alignment(), Qt::AlignCenter);
    EXPECT_EQ(ui.sf_wl->maximumWidth(), 25);
    EXPECT_EQ(w.windowTitle(), "[BaseForm]Form");
    EXPECT_EQ(w.windowModality(), Qt::WindowModal);
    EXPECT_EQ(w.layout(), base.horizontalLayout);
    EXPECT_EQ(base.horizontalLayout->itemAt(0)->layout(), base.verticalLayout);
}

// The overview draws the whole fit data thinned to the screen; a spike right after a NaN
// sample (a gap) is drawn: the plot library's own sampling took a pixel column whose
// first point was NaN for a gap whole and dropped the spike with it.
struct OverviewSpike {
    double perColumn;   // samples per pixel column of the overview
    int gap;            // NaN samples before each spike
};

class OverviewSpikeAfterAGap : public testing::TestWithParam<OverviewSpike> {};

TEST_P(OverviewSpikeAfterAGap, IsDrawn)
{
    const OverviewSpike c = GetParam();
    const int columns = 600;
    const qint64 n = qint64(c.perColumn * columns);
    std::vector<double> v;
    std::vector<qint64> spikes;
    qint64 next = 400;
    for (qint64 k = 0; k < n; ++k) {
        double level = 1;
        if (k >= next && k < next + c.gap)
            level = NAN;
        else if (k == next + c.gap || k == next + c.gap + 1)
            level = 50;
        if (k == next + c.gap + 1) {
            spikes.push_back(next + c.gap);
            next += 97 + 7 * c.gap;
        }
        v.insert(v.end(), {500.0 + double(k) / 10.0, level, level});
    }
    auto sheet = events("singleStepOriginal");
    Cavas2DSignalview w(NdArray::fromVector(std::move(v), {size_t(n), 3}), *sheet);
    w.resize(columns + 80, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w._initplot();
    QCustomPlot &plot = *w.pw;
    plot.yAxis->setRange(0, 60);
    plot.replot();
    // Thinned at all: at least two samples per pixel column.
    ASSERT_GE(double(n) / plot.axisRect()->width(), 2.0);
    const QImage image = plot.grab().toImage();
    const double dpr = image.devicePixelRatio();
    // The fit curve's orange within 3 pixels of the spike, on its way up.
    auto inked = [&](double t) {
        const int y = int(plot.yAxis->coordToPixel(40) * dpr);
        const int x = int(plot.xAxis->coordToPixel(t) * dpr);
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor q = image.pixelColor(x + dx, y);
            if (q.red() - q.blue() > 60)
                return true;
        }
        return false;
    };
    for (qint64 p : spikes)
        EXPECT_TRUE(inked(500.0 + double(p) / 10.0)) << "spike at sample " << p;
    EXPECT_GT(spikes.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(EventViewer, OverviewSpikeAfterAGap,
                         testing::Values(OverviewSpike{2.5, 1}, OverviewSpike{3.5, 1}, OverviewSpike{40, 90}));

// The overview of a long analysed range hands its curves a few points per pixel column,
// the extremes of the rows under each, placed at the rows' own times, for whatever range
// is on view: the whole fit data went to the curves, so at 10^8 rows the overview took
// seconds and gigabytes, and every pan walked every row again.
TEST(EventViewer, TheOverviewOfALongRangeDrawsEachColumnsExtremesAtEveryZoom)
{
    const qint64 n = 1'000'003;
    std::vector<double> v;
    v.reserve(size_t(3 * n));
    std::uint32_t seed = 7;
    for (qint64 k = 0; k < n; ++k) {
        seed = seed * 1664525u + 1013904223u;
        double current = 100 + double(seed >> 8) / double(1u << 24) * 10 - 5;
        if (k >= 300'000 && k < 300'500)
            current = NAN;
        if (k == 123'457)
            current = 400;
        if (k == 777'777)
            current = -250;
        v.insert(v.end(), {500.0 + double(k) / 100.0, current, k >= 600'000 && k < 650'000 ? 60.0 : 100.0});
    }
    const std::vector<double> rows = v;
    auto sheet = events("singleStepOriginal");
    Cavas2DSignalview w(NdArray::fromVector(std::move(v), {size_t(n), 3}), *sheet);
    w.resize(900, 500);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w._initplot();
    QCustomPlot &plot = *w.pw;
    ASSERT_EQ(plot.graphCount(), 2);

    // (lower, upper) of the view in ms: everything, a part holding both spikes, one
    // holding the gap's edge, a few hundred rows around a spike, a few rows.
    const std::vector<std::pair<double, double>> views{
        {500.0, 500.0 + double(n - 1) / 100.0}, {1500.0, 9000.0}, {3400.0, 3600.0}, {1732.0, 1740.0}, {1734.5, 1734.62}};
    for (const auto &[lo, hi] : views) {
        SCOPED_TRACE(testing::Message() << "view " << lo << " to " << hi);
        plot.xAxis->setRange(lo, hi);
        plot.replot();
        const QCPRange x = plot.xAxis->range();
        for (int g = 0; g < 2; ++g) {
            SCOPED_TRACE(g);
            double wantLo = INFINITY, wantHi = -INFINITY;
            for (qint64 k = 0; k < n; ++k) {
                const double t = rows[size_t(3 * k)], y = rows[size_t(3 * k + 1 + g)];
                if (t >= x.lower && t <= x.upper && std::isfinite(y)) {
                    wantLo = std::min(wantLo, y);
                    wantHi = std::max(wantHi, y);
                }
            }
            double gotLo = INFINITY, gotHi = -INFINITY;
            int points = 0;
            for (const QCPGraphData &p : *plot.graph(g)->data()) {
                ++points;
                EXPECT_GE(p.key, 500.0);
                EXPECT_LE(p.key, 500.0 + double(n - 1) / 100.0);
                if (p.key >= x.lower && p.key <= x.upper && std::isfinite(p.value)) {
                    gotLo = std::min(gotLo, p.value);
                    gotHi = std::max(gotHi, p.value);
                }
            }
            EXPECT_LE(points, 2 * plot.width() + 8);
            EXPECT_EQ(gotLo, wantLo);
            EXPECT_EQ(gotHi, wantHi);
        }
    }

    // The spike stands at its row's time, within a pixel column.
    plot.xAxis->setRange(500.0, 500.0 + double(n - 1) / 100.0);
    plot.replot();
    const double column = plot.xAxis->range().size() / plot.axisRect()->width();
    bool found = false;
    for (const QCPGraphData &p : *plot.graph(0)->data())
        if (p.value == 400) {
            found = true;
            EXPECT_NEAR(p.key, 500.0 + 1234.57, column);
        }
    EXPECT_TRUE(found);
    // The gap stays a gap.
    plot.xAxis->setRange(3502.0, 3503.0);
    plot.replot();
    for (const QCPGraphData &p : *plot.graph(0)->data()) {
        if (p.key > 3502.0 && p.key < 3503.0) {
            EXPECT_TRUE(std::isnan(p.value)) << p.key;
        }
    }

    // Escape after an event draws the whole overview again, thinned as before.
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_EQ(plot.graphCount(), 2);
    EXPECT_LE(plot.graph(0)->dataCount(), 2 * plot.width() + 8);
    EXPECT_EQ(plot.xAxis->range().lower, 500.0);
    EXPECT_EQ(plot.xAxis->range().upper, 500.0 + double(n - 1) / 100.0);
}

// The merged view of many events draws a curve per event and keeps none of them in the
// plot's legend, which the viewer never shows: a legend item per curve made the step
// after a merged view of 5000 events hold the window for minutes, every curve's removal
// closing up the legend's grid.
TEST(EventViewer, AMergedViewOfManyEventsLeavesTheLegendEmptyAndIsLeftAtOnce)
{
    const int count = 400;
    std::vector<double> start, duration, current;
    for (int i = 0; i < count; ++i) {
        start.push_back(510.0 + 2.4 * i);
        duration.push_back(1.0);
        current.push_back(60.0 + i * 0.01);
    }
    auto sheet = std::make_unique<VlmArray>(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::ColumnInput(start)},
         {frame::Scalar("B"), frame::ColumnInput(duration)},
         {frame::Scalar("C"), frame::ColumnInput(current)}}));
    sheet->setNames({"InitialTime", "Time", "Current"});
    sheet->setAttrinfo(Record{{"model", "singleStepOriginal"}, {"Range", List{Value(0.5), Value(1.5)}}, {"fs", 10000.0}});
    Cavas2DSignalview w(fitData(), *sheet);
    w.show();
    w._initplot();
    QTest::keyClick(&w, Qt::Key_A);
    ASSERT_EQ(w.pw->graphCount(), count);
    EXPECT_EQ(w.pw->legend->itemCount(), 0);
    // Every event from its window start: 100 rows before it, then its 10 rows (one more
    // where the end's truncation rounds up).
    for (int i = 0; i < count; i += 97) {
        const auto [first, last] = w.eventRows(i, true);
        EXPECT_EQ(w.pw->graph(i)->dataCount(), last - first) << i;
        EXPECT_NEAR(double(last - first), 110.0, 1.0) << i;
        EXPECT_EQ(w.pw->graph(i)->data()->begin()->key, 0.0) << i;
    }
    QTest::keyClick(&w, Qt::Key_Right);
    EXPECT_EQ(w.viewindex, 1);
    EXPECT_EQ(w.pw->graphCount(), 2);
    EXPECT_EQ(w.plotTitle(), "signal index 1");
    EXPECT_EQ(w.pw->legend->itemCount(), 0);
}
