// The sampled-signal window's expression, joining and transfer tools: the modal
// dialogs answered as a user would, the channel rewritten by an expression, sweeps
// joined, the cursor range as a workbook, a MATLAB file (read back with SciPy) and a
// WAV file (read back with Python's wave), and the player opened on it.
#include "configenv.h"
#include "signalwin.h"
#include "smalltmpfs.h"
#include "testutil.h"

#include "frame/expr.h"
#include "velmora/config/configparams.h"
#include "velmora/lang/lang_resources.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velmora {
namespace {

using test::channel;
using test::samData;
using test::Viewer;
using test::whenModal;

void pressOk(QDialog *d)
{
    QTest::mouseClick(d->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

std::vector<float> ramp(size_t n, float start = 0, float step = 1)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = start + step * float(i);
    return v;
}

// The figure window of an analysis as the window hands it over: drawn as the figure type,
// titled "{item}<suffix>" with the item record of that figure in the window's folder,
// not shown yet and held by the window until the main window places it.
vlmfig::Fig2DCore *handedFigure(const FigureEntry &entry, SampleRecordViewer &v, const QString &suffix,
                                const QString &figtype)
{
    auto *fig = qobject_cast<vlmfig::Fig2DCore *>(entry.widgetID.data());
    EXPECT_TRUE(fig);
    if (!fig)
        return nullptr;
    EXPECT_EQ(entry.figtype, figtype);
    EXPECT_EQ(entry.figDM, "2D");
    EXPECT_TRUE(entry.viewed);
    EXPECT_EQ(fig->tag.value("figtype").asString(), figtype);
    EXPECT_EQ(fig->windowTitle(), v.info.item + suffix);
    Record info = v.info.toLocator();
    info.insert("childitem", "Figure");
    info.insert("itemname", v.info.item + suffix);
    EXPECT_EQ(fig->info, info);
    EXPECT_FALSE(fig->isVisible());
    EXPECT_EQ(fig->parentWidget(), &v);
    return fig;
}

// The x and y values of the one data element of a figure that has them.
std::pair<std::vector<double>, std::vector<double>> curveOf(const vlmfig::Fig2DCore &fig)
{
    const auto data = fig.getfittingdata();
    EXPECT_EQ(data.size(), 1u);
    if (data.empty() || data.begin()->second.size() < 2)
        return {};
    const auto &columns = data.begin()->second;
    return {*columns[0].data, *columns[1].data};
}

// Records the addresses handed to the desktop services.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// ---- the dialogs ----------------------------------------------------------------------

TEST(DataEvalDialog, OpensOnTheCursorRangeAndInsertsMenuTextsAtTheCursor)
{
    DataEvalDia d(nullptr, QIcon(), {"Current", "sin"});
    EXPECT_EQ(d.windowTitle(), "Data Eval");
    EXPECT_TRUE(d.radioButton_incursor->isChecked());
    EXPECT_FALSE(d.radioButton_fulltrace->isChecked());
    EXPECT_EQ(d.record(), (Record{{"index", true}, {"expr", QString()}}));
    EXPECT_TRUE(d.lineEdit_expr->isClearButtonEnabled());

    // Completions: every function, then the channels (a channel named like a function twice).
    const int functions = int(d.funmenu->actions().size());
    ASSERT_GT(functions, 10);
    EXPECT_EQ(d.compModel->rowCount(), functions + 2);
    EXPECT_EQ(d.compModel->item(functions)->text(), "Current");
    EXPECT_EQ(d.linecompleter->filterMode(), Qt::MatchContains);
    d.linecompleter->setCompletionPrefix("rren");
    EXPECT_EQ(d.linecompleter->currentCompletion(), "Current");

    // The functions are numexpr's table in its order; the operators include the shifts.
    QStringList names;
    for (QAction *a : d.funmenu->actions())
        names << a->objectName();
    EXPECT_EQ(names, frame::numexprFunctions());
    EXPECT_EQ(names.mid(0, 6), (QStringList{"copy", "ones_like", "sqrt", "sin", "cos", "tan"}));
    EXPECT_TRUE(names.contains("where") && names.contains("sum") && names.contains("fmod"));
    EXPECT_EQ(d.compModel->item(5)->text(), "tan");
    EXPECT_EQ(d.compModel->item(functions - 1)->text(), "contains");

    QAction *sin = nullptr;
    for (QAction *a : d.funmenu->actions())
        if (a->objectName() == "sin")
            sin = a;
    ASSERT_TRUE(sin);
    EXPECT_EQ(sin->text(), "sin()");
    EXPECT_EQ(sin->toolTip(), "sin()");
    ASSERT_EQ(d.varmenu->actions().size(), 2);
    EXPECT_EQ(d.varmenu->actions()[0]->text(), "Current");

    // A function replaces the selection; the fourth operator is a blank and a slash.
    d.lineEdit_expr->setText("Current*Voltage");
    d.lineEdit_expr->setSelection(8, 7);
    sin->trigger();
    EXPECT_EQ(d.lineEdit_expr->text(), "Current*sin()");
    EXPECT_EQ(d.lineEdit_expr->cursorPosition(), 13);
    ASSERT_EQ(d.opmenu->actions().size(), 8);
    d.opmenu->actions()[3]->trigger();
    EXPECT_EQ(d.lineEdit_expr->text(), "Current*sin() /");
    d.varmenu->actions()[0]->trigger();
    EXPECT_EQ(d.lineEdit_expr->text(), "Current*sin() /Current");
}

TEST(DataEvalDialog, AnswersOnlyWhenAccepted)
{
    {
        DataEvalDia d(nullptr, QIcon(), {"Current"});
        whenModal([](QDialog *dlg) {
            auto *eval = static_cast<DataEvalDia *>(dlg);
            QTest::keyClicks(eval->lineEdit_expr, "Current * 2");
            QTest::mouseClick(eval->radioButton_fulltrace, Qt::LeftButton);
            pressOk(dlg);
        });
        EXPECT_EQ(d.getValue(), (Record{{"index", false}, {"expr", "Current * 2"}}));
    }
    for (const bool escape : {true, false}) {
        DataEvalDia d;
        whenModal([escape](QDialog *dlg) {
            if (escape)
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                dlg->close();
        });
        EXPECT_EQ(d.getValue(), std::nullopt);
    }
}

TEST(ToolHelpPages, WhatsThisModeOpensThePageAndTheDialogStillHandlesTheEvent)
{
    UrlCatcher urls;
    DataEvalDia eval;
    EXPECT_TRUE(eval.windowFlags() & Qt::WindowContextHelpButtonHint);
    QEvent enter(QEvent::EnterWhatsThisMode);
    QCoreApplication::sendEvent(&eval, &enter);
    BaselineAdjust baseline;
    baseline.setAttribute(Qt::WA_DeleteOnClose, false);
    // Both carry the title bar's help button that enters the mode (Baseline Fit had none).
    EXPECT_TRUE(baseline.windowFlags() & Qt::WindowContextHelpButtonHint);
    QCoreApplication::sendEvent(&baseline, &enter);
    ASSERT_EQ(urls.urls.size(), 2);
    EXPECT_TRUE(urls.urls[0].toString().contains("numexpr")) << urls.urls[0].toString().toStdString();
    EXPECT_TRUE(urls.urls[1].toString().contains("pybaselines")) << urls.urls[1].toString().toStdString();
    QEvent other(QEvent::WhatsThisClicked);
    QCoreApplication::sendEvent(&eval, &other);
    EXPECT_EQ(urls.urls.size(), 2);
}

TEST(ToolHelpPages, ASettingNamesThePageOnlyWithAWebAddress)
{
    test::FakeUserEnvironment user;
    auto set = [](const QString &address) {
        Record *general = baseconfig().section(QStringLiteral("General"));
        if (!general) {
            baseconfig().setItem(QStringLiteral("General"), Record());
            general = baseconfig().section(QStringLiteral("General"));
        }
        if (address.isEmpty())
            general->remove(QStringLiteral("expressionhelppage"));
        else
            general->insert(QStringLiteral("expressionhelppage"), address);
    };
    const QUrl fallback = toolHelpPage("expressionhelppage");
    set("https://docs.example.org/operators.html");
    EXPECT_EQ(toolHelpPage("expressionhelppage"), QUrl("https://docs.example.org/operators.html"));
    set("file:///etc/passwd");
    EXPECT_EQ(toolHelpPage("expressionhelppage"), fallback);
    set(QString());
}

TEST(IvCurveDialog, DefaultsToTheFirstTwoChannelsAndTheCursorRange)
{
    IvCurve d(nullptr, {"I", "V", "T"});
    EXPECT_EQ(d.windowTitle(), "IV Curve");
    EXPECT_EQ(d.comboBox_vols->count(), 3);
    EXPECT_EQ(d.record(), (Record{{"vch", "V"}, {"Ich", "I"}, {"dataspan", true}}));
    whenModal([](QDialog *dlg) {
        auto *iv = static_cast<IvCurve *>(dlg);
        iv->comboBox_vols->setCurrentIndex(2);
        QTest::mouseClick(iv->radioButton_2, Qt::LeftButton);
        pressOk(dlg);
    });
    EXPECT_EQ(d.getValue(), (Record{{"vch", "T"}, {"Ich", "I"}, {"dataspan", false}}));

    IvCurve one(nullptr, {"I"});
    EXPECT_EQ(one.record().at("vch").asString(), "");
    whenModal([](QDialog *dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    EXPECT_EQ(one.getValue(), std::nullopt);
}

TEST(DataSelectDialog, WholeSweepsUnlessTheCursorRangeIsChosen)
{
    const struct {
        std::function<void(DataSelect *)> act;
        std::optional<bool> answer;
    } cases[] = {
        {[](DataSelect *d) { pressOk(d); }, false},
        {[](DataSelect *d) { QTest::mouseClick(d->radioButton, Qt::LeftButton); pressOk(d); }, true},
        {[](DataSelect *d) {
             QTest::mouseClick(d->radioButton_2, Qt::LeftButton);   // already checked: stays
             pressOk(d);
         }, false},
        {[](DataSelect *d) { QTest::keyClick(d, Qt::Key_Escape); }, std::nullopt},
    };
    for (const auto &c : cases) {
        DataSelect d;
        whenModal([&](QDialog *dlg) { c.act(static_cast<DataSelect *>(dlg)); });
        EXPECT_EQ(d.getValue(), c.answer);
    }
}

// ---- expressions and joined sweeps in the window -----------------------------------------

std::shared_ptr<VlmSamData> twoChannels(size_t n = 1000)
{
    return samData({{"Group1", {channel("Current", ramp(n, 1), 1000), channel("Voltage", ramp(n, 500, -0.5), 1000, "mV")}}});
}

void evaluate(Viewer &v, const QString &expr, bool incursor)
{
    whenModal([expr, incursor](QDialog *dlg) {
        auto *eval = static_cast<DataEvalDia *>(dlg);
        eval->lineEdit_expr->setText(expr);
        (incursor ? eval->radioButton_incursor : eval->radioButton_fulltrace)->setChecked(true);
        pressOk(dlg);
    });
    v->actioncontainer["actioneval"]->trigger();
    v->signaltransfer->waitForRun();
}

TEST(WindowExpression, RewritesTheChannelOnScreenWholeOrBetweenTheCursors)
{
    Viewer v(twoChannels());
    ASSERT_TRUE(v->actioncontainer["actioneval"]->isEnabled());
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    VlmDataSweep &sweep = (*v.data)["Group1"];
    const std::vector<double> voltage = sweep["Voltage"].data().toDoubleVector();

    evaluate(v, "Voltage", false);
    EXPECT_EQ(sweep["Current"].data().toDoubleVector(), voltage);
    EXPECT_FALSE(sweep["Current"].data().sharesStorageWith(sweep["Voltage"].data()));
    EXPECT_EQ(sweep["Voltage"].data().toDoubleVector(), voltage);
    EXPECT_EQ(edited.count(), 1);

    // Cursors in reverse order select nothing: nothing is computed or written.
    v->cv1->setPos(0.5);
    v->cv2->setPos(0.2);
    evaluate(v, "Current*0", true);
    EXPECT_EQ(sweep["Current"].data().toDoubleVector(), voltage);
    EXPECT_EQ(edited.count(), 1);

    // Between the cursors [0.2 s, 0.5 s): samples 200 to 499 become 0, the others stay.
    v->cv1->setPos(0.2);
    v->cv2->setPos(0.5);
    evaluate(v, "Current*0", true);
    const NdArray &cur = sweep["Current"].data();
    EXPECT_EQ(cur.at(199), voltage[199]);
    EXPECT_EQ(cur.at(200), 0);
    EXPECT_EQ(cur.at(499), 0);
    EXPECT_EQ(cur.at(500), voltage[500]);
    EXPECT_EQ(cur.size(), 1000u);

    // A single value fills the range.
    evaluate(v, "7", true);
    EXPECT_EQ(cur.at(300), 7);
    EXPECT_EQ(cur.at(500), voltage[500]);
    EXPECT_EQ(edited.count(), 3);

    // Reset brings the opening samples back.
    v->actioncontainer["actionreset"]->trigger();
    EXPECT_EQ((*v.data)["Group1"]["Current"].data().at(300), 301);
}

TEST(WindowExpression, AnExpressionTheLanguageRefusesIsShownAndChangesNothing)
{
    Viewer v(twoChannels());
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    const std::vector<double> before = (*v.data)["Group1"]["Current"].data().toDoubleVector();
    for (const QString expr : {"Pressure * 2", "Current +", ""}) {
        evaluate(v, expr, false);
        auto *box = v->findChild<QMessageBox *>("transferAlert");
        ASSERT_TRUE(box) << expr.toStdString();
        EXPECT_EQ(box->windowTitle(), "Alert");
        EXPECT_FALSE(box->text().isEmpty());
        delete box;
    }
    EXPECT_EQ((*v.data)["Group1"]["Current"].data().toDoubleVector(), before);
    EXPECT_EQ(edited.count(), 0);
}

TEST(WindowExpression, AFractionIntoWholeNumberSamplesMakesThemFloat)
{
    auto data = samData({{"S", {channel("Current", ramp(100), 100)}}});
    auto &ch = (*data)["S"]["Current"];
    ch.setData(ch.data().astype(DType::Int16));
    Viewer v(data);
    v->cv1->setPos(0.1);
    v->cv2->setPos(0.2);
    evaluate(v, "Current / 4", true);
    const NdArray &a = (*v.data)["S"]["Current"].data();
    EXPECT_EQ(a.dtype(), DType::Float64);
    EXPECT_EQ(a.at(10), 2.5);
    EXPECT_EQ(a.at(20), 20);
}

// Whole numbers beyond the range of a whole-number channel make it float64 as fractions
// do; whole numbers it holds leave its type (they were cast into it: 200 * 1000 became
// 3392 in an int16 channel, 300 - 40000 became 25836).
TEST(WindowExpression, WholeNumbersBeyondTheChannelsTypeMakeItFloat)
{
    const struct {
        const char *expr;
        DType type;
        double at10, at20;
    } cases[] = {
        {"Current * 10000", DType::Float64, 100000, 20},
        {"Current - 40000", DType::Float64, -39990, 20},
        {"Current * 2", DType::Int16, 20, 20},
        {"Current + 32748", DType::Int16, 32758, 20},   // 19 + 32748 = 32767 still fits
        {"Current + 32749", DType::Float64, 32759, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expr);
        auto data = samData({{"S", {channel("Current", ramp(100), 100)}}});
        auto &ch = (*data)["S"]["Current"];
        ch.setData(ch.data().astype(DType::Int16));
        Viewer v(data);
        v->cv1->setPos(0.1);
        v->cv2->setPos(0.2);
        evaluate(v, c.expr, true);
        const NdArray &a = (*v.data)["S"]["Current"].data();
        EXPECT_EQ(a.dtype(), c.type);
        EXPECT_EQ(a.at(10), c.at10);
        EXPECT_EQ(a.at(20), c.at20);   // beyond the cursor range
    }
}

// A channel with the whole record a reader gives (offset and filter included).
VlmChannel recorded(const QString &name, std::vector<float> samples, double fs)
{
    VlmChannel c = channel(name, std::move(samples), fs);
    c.info().insert("offset", 0.0);
    c.info().insert("lowpassfilter", 10000.0);
    return c;
}

std::shared_ptr<VlmSamData> sweeps(int count, size_t n)
{
    std::vector<std::pair<QString, std::vector<VlmChannel>>> list;
    for (int s = 0; s < count; ++s)
        list.push_back({QStringLiteral("Sweep%1").arg(s),
                        {recorded("Current", ramp(n, float(s * 10000)), 1000), recorded("Voltage", ramp(n, -1), 1000)}});
    return samData(std::move(list));
}

void join(Viewer &v, std::optional<bool> incursor)
{
    whenModal([incursor](QDialog *dlg) {
        auto *d = static_cast<DataSelect *>(dlg);
        if (!incursor)
            return QTest::keyClick(d, Qt::Key_Escape);
        (*incursor ? d->radioButton : d->radioButton_2)->setChecked(true);
        pressOk(d);
    });
    v->actioncontainer["actionconcat"]->trigger();
    v->signaltransfer->waitForRun();
}

TEST(WindowConcat, JoinsWholeSweepsOrTheCursorRangeOfEach)
{
    {
        Viewer v(sweeps(2, 1000));
        QSignalSpy edited(v.w, &SampleRecordPanel::edited);
        join(v, false);
        EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));
        ASSERT_EQ(v.data->sweeps(), QStringList{"sweepAll"});
        const VlmChannel &c = (*v.data)["sweepAll"]["Current"];
        EXPECT_EQ(c.size(), 2000);
        EXPECT_EQ(c.data().at(999), 999);
        EXPECT_EQ(c.data().at(1000), 10000);
        EXPECT_DOUBLE_EQ(c.timeseq().back(), 1999.0 / 1000);
        EXPECT_EQ(v->treeWidget->topLevelItem(0)->text(0), "sweepAll");
        EXPECT_EQ(v->currentview.first, "sweepAll");
        EXPECT_LE(v->cv2->bounds().second, 1.999 + 1e-9);
        EXPECT_EQ(edited.count(), 1);
        // One sweep left: the action asks nothing and changes nothing.
        v->actioncontainer["actionconcat"]->trigger();
    v->signaltransfer->waitForRun();
        EXPECT_EQ(c.size(), 2000);
    }
    {
        Viewer v(sweeps(3, 1000));
        v->cv1->setPos(0.1);
        v->cv2->setPos(0.3);
        join(v, true);
        const VlmChannel &c = (*v.data)["sweepAll"]["Current"];
        ASSERT_EQ(c.size(), 600);
        EXPECT_EQ(c.data().at(0), 100);
        EXPECT_EQ(c.data().at(200), 10100);
        EXPECT_EQ(c.data().at(599), 20299);
    }
    {
        Viewer v(sweeps(2, 100));
        QSignalSpy edited(v.w, &SampleRecordPanel::edited);
        join(v, std::nullopt);
        v->cv1->setPos(0.05);
        v->cv2->setPos(0.05);
        join(v, true);   // an empty range joins nothing
        EXPECT_EQ(v.data->sweeps().size(), 2);
        EXPECT_EQ(edited.count(), 0);
    }
}

// ---- table, MATLAB file, sound -----------------------------------------------------------

TEST(WindowTransfer, TheCursorRangeBecomesAWorkbookOfTimeAndSamples)
{
    auto data = samData({{"S", {channel("Volt", ramp(1000, 5), 1000, "a unit longer than twenty")}}});
    Viewer v(data);
    ASSERT_TRUE(v->actioncontainer["actiontranstotb"]->isEnabled());
    QSignalSpy sent(v->signaltransfer, &SignalTransfer::transdatasignal);
    v->cv1->setPos(0.1);
    v->cv2->setPos(0.3);
    v->actioncontainer["actiontranstotb"]->trigger();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].value<Record>(), v->info.toLocator());
    auto book = sent[0][1].value<std::shared_ptr<VlmTbModel>>();
    ASSERT_TRUE(book);
    ASSERT_EQ(book->keys(), QStringList{"result"});
    const VlmArray &sheet = book->at("result");
    ASSERT_EQ(sheet.rowcount(), 200);
    const frame::DataFrame values = sheet.data();
    EXPECT_DOUBLE_EQ(values.iat(0, 0).toDouble(), 0.1);   // the channel's own times
    EXPECT_EQ(values.iat(0, 1).toDouble(), 105);
    EXPECT_EQ(sheet.names(), (QStringList{"Time", "Current"}));
    EXPECT_EQ(sheet.units(), (QStringList{"s", "a unit longer than t"}));
    EXPECT_EQ(sheet.xylabel(), (QStringList{"X", "Y"}));
    EXPECT_EQ(sheet.attrinfo().value("model").asString(), "customized");
}

struct Asked {
    QString caption, proposed, filter;
};

TEST(WindowTransfer, TheMatlabFileHoldsTheRangeAsD0)
{
    test::TempDir dir;
    Viewer v(twoChannels());
    std::vector<Asked> asked;
    QString answer = dir.file("range");
    v->signaltransfer->askSaveFileName = [&](const QString &c, const QString &p, const QString &f) {
        asked.push_back({c, p, f});
        return answer;
    };
    v->cv1->setPos(0.25);
    v->cv2->setPos(0.5);
    v->actioncontainer["actiontomat"]->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Export data in curose");
    EXPECT_EQ(asked[0].filter, "matlab v7.0 File (*.mat)");
    const QString read = R"(
import sys, scipy.io
d = scipy.io.loadmat(sys.argv[1])['d0']
print(d.shape[0], d.shape[1], repr(float(d[0, 0])) if d.size else '-', repr(float(d[-1, 1])) if d.size else '-')
)";
    EXPECT_EQ(test::runPython(read, {dir.file("range.mat")}).trimmed(), "250 2 0.25 500.0");

    // A cancelled question writes nothing.
    answer.clear();
    v->actioncontainer["actiontomat"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Cursors on one spot, or in reverse order, select no sample: the range goes out as it
// is. "to Table" sends a sheet without rows, "ToMatFile" writes "d0" of 0 rows and 2
// columns, and "Nanopore" hands it to the run, which fails with the engine's message.
TEST(WindowTransfer, AnEmptyCursorRangeGoesOutAsItIs)
{
    struct Case {
        const char *what;
        double t1, t2;
    };
    for (const Case c : {Case{"on one spot", 0.25, 0.25}, Case{"reversed", 0.5, 0.25}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        Viewer v(twoChannels());
        v->cv1->setPos(c.t1);
        v->cv2->setPos(c.t2);
        QSignalSpy sent(v->signaltransfer, &SignalTransfer::transdatasignal);
        v->actioncontainer["actiontranstotb"]->trigger();
        ASSERT_EQ(sent.count(), 1);
        const VlmArray &sheet = sent[0][1].value<std::shared_ptr<VlmTbModel>>()->at("result");
        EXPECT_EQ(sheet.rowcount(), 0);
        EXPECT_EQ(sheet.names(), (QStringList{"Time", "Current"}));

        v->signaltransfer->askSaveFileName = [&](const QString &, const QString &, const QString &) {
            return dir.file("none");
        };
        v->actioncontainer["actiontomat"]->trigger();
        v->signaltransfer->waitForRun();
        EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));
        const QString read = R"(
import sys, scipy.io
d = scipy.io.loadmat(sys.argv[1])['d0']
print(d.shape[0], d.shape[1])
)";
        EXPECT_EQ(test::runPython(read, {dir.file("none.mat")}).trimmed(), "0 2");

        whenModal([](QDialog *d) { pressOk(d); });   // the parameters as they come, on the cursor range
        v->actioncontainer["actionnanoporeanalysis"]->trigger();
        // The run ends on its worker; its result comes back queued.
        QDeadlineTimer deadline(20000);
        while (v->signalextraction && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(v->signalextraction);
        QCoreApplication::processEvents();
        auto *box = v->findChild<QMessageBox *>("extractionNotice");
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text().contains("The trace to analyse holds no samples: its range is empty."))
            << box->text().toStdString();
        EXPECT_EQ(v->statusbar->currentMessage(), "Signal extraction failed!..Idle...");
    }
}

TEST(SoundOf, ResamplesTo44100HzAndScalesToThePeak)
{
    const struct {
        double fs;
        size_t n;
        size_t expected;
    } cases[] = {{10000, 10000, 44100}, {100000, 100000, 44100}, {250000, 1000, 176}, {44100, 1, 1}, {250000, 5, 0}};
    for (const auto &c : cases) {
        std::vector<float> x(c.n);
        for (size_t i = 0; i < c.n; ++i)
            x[i] = float(std::sin(double(i) * 0.05) * 3 + 1);
        const auto sound = SignalTransfer::soundOf(NdArray::fromVector(x), c.fs);
        ASSERT_EQ(sound.size(), c.expected) << c.fs << " " << c.n;
        if (sound.empty())
            continue;
        int peak = 0;
        for (auto s : sound)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_EQ(peak, 32767);
    }
    // No peak to scale by: silence, not noise.
    for (const std::vector<float> &x : {std::vector<float>(2000, 0.0f), std::vector<float>(2000, NAN)}) {
        const auto sound = SignalTransfer::soundOf(NdArray::fromVector(x), 10000);
        ASSERT_EQ(sound.size(), 8820u);
        EXPECT_TRUE(std::all_of(sound.begin(), sound.end(), [](std::int16_t s) { return s == 0; }));
    }
    // Magnitudes at the ends of the doubles give the sound of the same wave at a unit
    // scale: near the largest double the transform overflowed and gave silence.
    std::vector<double> wave(3000);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::sin(double(i) * 0.05) * 3 + 1;
    const auto unit = SignalTransfer::soundOf(NdArray::fromVector(wave), 10000);
    for (double scale : {1e305, 1e-300, 1e-310}) {
        std::vector<double> x = wave;
        for (double &v : x)
            v *= scale;
        const auto sound = SignalTransfer::soundOf(NdArray::fromVector(x), 10000);
        ASSERT_EQ(sound.size(), unit.size()) << scale;
        int differ = 0;
        for (size_t i = 0; i < sound.size(); ++i)
            differ = std::max(differ, std::abs(int(sound[i]) - int(unit[i])));
        EXPECT_LE(differ, scale == 1e-310 ? 8 : 1) << scale;   // a subnormal keeps fewer digits
    }
}

// A sound longer than a WAV file holds (its lengths are 32 bits) is refused with its
// reason before anything is made; it used to be written with a wrapped length over
// the end of its buffer.
TEST(SoundOf, ASoundLongerThanAWavFileHoldsIsRefused)
{
    const struct {
        double fs;
        size_t n;
    } cases[] = {{0.001, 1000}, {1, 100000}, {44100.0 / 2147483700.0 * 10, 10}};
    for (const auto &c : cases) {
        try {
            SignalTransfer::soundOf(NdArray::fromVector(std::vector<float>(c.n, 1.0f)), c.fs);
            ADD_FAILURE() << c.fs << " " << c.n;
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains("more than a WAV file holds (2147483629)")) << e.message().toStdString();
        }
    }
    // Within a WAV file's length but more than the memory free to make it: refused
    // with the figures, where it took the memory until the system ended the program.
    try {
        SignalTransfer::soundOf(NdArray::fromVector(std::vector<float>(1000, 1.0f)), 10000, 100000);
        ADD_FAILURE();
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "The sound would have 4410 samples at 44100 Hz, which need 157.1 kB of memory to make, "
                               "and 100.0 kB are free: select a shorter range or check the sampling rate (10000 Hz).");
    }
    EXPECT_EQ(SignalTransfer::soundOf(NdArray::fromVector(std::vector<float>(1000, 1.0f)), 10000, 200000).size(), 4410u);
    EXPECT_THROW(SignalTransfer::writeWav("/nonexistent/x.wav", std::span<const std::int16_t>(
                                                                     static_cast<const std::int16_t *>(nullptr),
                                                                     SignalTransfer::maxWavSamples + 1)),
                 ValueError);
}

TEST(WindowTransfer, TheSoundIsA16BitWavFileAndAPlayerOpensOnIt)
{
    test::TempDir dir;
    auto data = samData({{"S", {channel("Current", std::vector<float>(20000, 0.0f), 10000)}}});
    Viewer v(data);
    v->setWindowTitle("rec");
    std::vector<Asked> asked;
    v->signaltransfer->askSaveFileName = [&](const QString &c, const QString &p, const QString &f) {
        asked.push_back({c, p, f});
        return dir.file(QStringLiteral("s%1.wav").arg(asked.size()));
    };
    v->cv1->setPos(0);
    v->cv2->setPos(1);
    v->actioncontainer["actiontomusic"]->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Save music file");
    EXPECT_EQ(asked[0].proposed, "rec.wav");
    EXPECT_EQ(asked[0].filter, "wav file(*.wav)");
    const QString read = R"(
import sys, wave, struct
w = wave.open(sys.argv[1])
n = w.getnframes()
s = struct.unpack('<%dh' % n, w.readframes(n))
print(w.getnchannels(), w.getsampwidth(), w.getframerate(), n, max(abs(x) for x in s))
)";
    EXPECT_EQ(test::runPython(read, {dir.file("s1.wav")}).trimmed(), "1 2 44100 44100 0");   // silence
    MusicPlayer *first = v->signaltransfer->musicplayer;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Play Data as Music");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->file, dir.file("s1.wav"));

    // A real signal reaches the full 16-bit peak; a second sound opens a second player.
    auto &ch = (*data)["S"]["Current"];
    std::vector<float> tone(20000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(double(i) * 0.3)) * 0.001f;
    ch.setData(NdArray::fromVector(tone));
    v->actioncontainer["actiontomusic"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_EQ(test::runPython(read, {dir.file("s2.wav")}).trimmed(), "1 2 44100 44100 32767");
    EXPECT_NE(v->signaltransfer->musicplayer, first);
    EXPECT_TRUE(first->isVisible());

    // Too short a range for one sound sample: told, nothing written.
    v->cv2->setPos(0);
    v->actioncontainer["actiontomusic"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_TRUE(v->findChild<QMessageBox *>("transferAlert"));
    EXPECT_FALSE(QFile::exists(dir.file("s3.wav")));
}

TEST(WindowTransfer, ASoundTooLongForAWavFileIsToldAndNothingWritten)
{
    test::TempDir dir;
    auto data = samData({{"S", {channel("Current", std::vector<float>(1000, 1.0f), 0.01)}}});
    Viewer v(data);
    v->signaltransfer->askSaveFileName = [&](const QString &, const QString &, const QString &) {
        return dir.file("long.wav");
    };
    v->cv1->setPos(0);
    v->cv2->setPos(100000);   // the whole channel, at 0.01 Hz
    v->actioncontainer["actiontomusic"]->trigger();
    v->signaltransfer->waitForRun();
    auto *box = v->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().startsWith("The sound would have 4405590000 samples at 44100 Hz, more than a WAV file "
                                       "holds (2147483629)"))
        << box->text().toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("long.wav")));
    EXPECT_FALSE(v->signaltransfer->musicplayer);
}

// ---- IV curve ------------------------------------------------------------------------------

// Two sweeps of 1000 samples at 1 kHz: Current a ramp from 100 k, Voltage 10 (k + 1) mV.
std::shared_ptr<VlmSamData> ivSweeps(size_t sweeps = 2, bool voltage = true)
{
    std::vector<std::pair<QString, std::vector<VlmChannel>>> list;
    for (size_t k = 0; k < sweeps; ++k) {
        std::vector<VlmChannel> chs{channel("Current", ramp(1000, float(100 * k)), 1000)};
        if (voltage)
            chs.push_back(channel("Voltage", std::vector<float>(1000, float(10 * (k + 1))), 1000, "mV"));
        list.emplace_back(QStringLiteral("Sweep%1").arg(k), std::move(chs));
    }
    return samData(std::move(list));
}

TEST(WindowIvCurve, EverySweepGivesAPointOfTheMeansAsATableItem)
{
    const struct {
        const char *range;
        bool full;
        double current0, current1;   // the mean current of each sweep
    } cases[] = {
        {"between the cursors", false, (250 + 499) / 2.0, 100 + (250 + 499) / 2.0},
        {"the whole sweeps", true, 999 / 2.0, 100 + 999 / 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        Viewer v(ivSweeps());
        ASSERT_TRUE(v->actioncontainer["actionIVcurve"]->isEnabled());
        QSignalSpy sent(v.w, &SampleRecordPanel::sigVisualanalysis);
        v->cv1->setPos(0.25);
        v->cv2->setPos(0.5);
        QString title;
        whenModal([&](QDialog *d) {
            title = d->windowTitle();
            if (c.full)
                QTest::mouseClick(static_cast<IvCurve *>(d)->radioButton_2, Qt::LeftButton);
            pressOk(d);
        });
        v->actioncontainer["actionIVcurve"]->trigger();
        v->signaltransfer->waitForRun();
        EXPECT_EQ(title, "IV Curve");
        ASSERT_EQ(sent.count(), 1);
        const auto result = sent[0][0].value<VisualAnalysis>();
        EXPECT_EQ(result.name, "ivcurve");
        EXPECT_EQ(result.info, v->info.toLocator());
        EXPECT_FALSE(result.content.widgetID);
        auto book = result.table;
        ASSERT_TRUE(book);
        ASSERT_EQ(book->keys(), QStringList{"IV"});
        const VlmArray &sheet = book->at("IV");
        EXPECT_EQ(sheet.names(), (QStringList{"Voltage", "Current"}));
        EXPECT_EQ(sheet.units(), (QStringList{"mV", "pA"}));
        ASSERT_EQ(sheet.rowcount(), 2);
        const frame::DataFrame values = sheet.data();
        EXPECT_DOUBLE_EQ(values.iat(0, 0).toDouble(), 10);
        EXPECT_DOUBLE_EQ(values.iat(1, 0).toDouble(), 20);
        EXPECT_DOUBLE_EQ(values.iat(0, 1).toDouble(), c.current0);
        EXPECT_DOUBLE_EQ(values.iat(1, 1).toDouble(), c.current1);
        // Its line chart, drawn here: current over voltage, named after the item, in its folder.
        vlmfig::Fig2DCore *fig = handedFigure(result.fig, *v.w, "_IV", "LineChart1ax");
        ASSERT_TRUE(fig);
        const auto [x, y] = curveOf(*fig);
        EXPECT_EQ(x, (std::vector<double>{10, 20}));
        EXPECT_EQ(y, (std::vector<double>{c.current0, c.current1}));
    }
}

TEST(WindowIvCurve, NothingIsAskedOfOneSweepOrOneChannelNorSentWhenCancelled)
{
    const struct {
        const char *file;
        std::shared_ptr<VlmSamData> data;
        bool asks;
    } cases[] = {
        {"one sweep", ivSweeps(1), false},
        {"one channel", ivSweeps(2, false), false},
        {"cancelled", ivSweeps(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Viewer v(c.data);
        QSignalSpy sent(v.w, &SampleRecordPanel::sigVisualanalysis);
        bool asked = false;
        QTimer cancel;   // declines any dialog that opens
        cancel.setInterval(5);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                asked = true;
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        cancel.start();
        v->actioncontainer["actionIVcurve"]->trigger();
        v->signaltransfer->waitForRun();
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(sent.count(), 0);
        EXPECT_FALSE(v->signaltransfer->running());
    }
}

// Reversed cursors leave every mean NaN: the line chart has nothing to draw, which the
// window says in its "Alert" box; no figure window is left and nothing is sent.
TEST(WindowIvCurve, ACurveWithNothingToDrawIsToldAndNotSent)
{
    Viewer v(ivSweeps());
    QSignalSpy sent(v.w, &SampleRecordPanel::sigVisualanalysis);
    v->cv1->setPos(0.5);
    v->cv2->setPos(0.25);
    whenModal([](QDialog *d) { pressOk(d); });
    v->actioncontainer["actionIVcurve"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_EQ(sent.count(), 0);
    auto *box = v->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->text().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(v->findChildren<vlmfig::Fig2DCore *>().isEmpty());
}

// A sweep without one of the two channels has no point to give: the box names the sweep
// and the channel (it showed the bare 'Voltage' of the failed lookup), and nothing is sent.
TEST(WindowIvCurve, ASweepLackingAChannelIsNamed)
{
    auto data = samData({{"Sweep0", {channel("Current", ramp(1000), 1000), channel("Voltage", ramp(1000), 1000, "mV")}},
                         {"Sweep1", {channel("Current", ramp(1000), 1000), channel("V2", ramp(1000), 1000, "mV")}}});
    Viewer v(data);
    QSignalSpy sent(v.w, &SampleRecordPanel::sigVisualanalysis);
    whenModal([](QDialog *d) { pressOk(d); });
    v->actioncontainer["actionIVcurve"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_EQ(sent.count(), 0);
    auto *box = v->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "The IV curve takes the channels \"Voltage\" and \"Current\" of every sweep, and sweep "
                           "\"Sweep1\" has no channel \"Voltage\".");
    EXPECT_FALSE(v->signaltransfer->running());
}

// ---- all-point histogram ------------------------------------------------------------------

// NumPy's histogram(values, 120) over the finite values, as densities, with the right
// edges of its bins.
TEST(WindowAllPointHist, ACursorRangeBecomes120DensitiesOfItsFiniteSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *what;
        std::vector<float> samples;
        double lo, hi;   // the span counted
        std::vector<std::pair<int, double>> densities;   // bins checked: (index, density)
    } cases[] = {
        // 0 .. 239: two values per bin of width 2.
        {"a ramp", ramp(240), 0, 239, {{0, 2 / (240 * (239 / 120.0))}, {119, 2 / (240 * (239 / 120.0))}}},
        // One value: the span is v +- 0.5, all of it in the middle bin.
        {"one value", std::vector<float>(50, 7.f), 6.5, 7.5, {{60, 120}, {0, 0}, {119, 0}}},
        // A NaN and an infinity are left out.
        {"gaps", {1, float(nan), 3, std::numeric_limits<float>::infinity(), 5}, 1, 5, {{0, 1 / (3 * (4 / 120.0))}, {119, 1 / (3 * (4 / 120.0))}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const VlmArray sheet = SignalTransfer::histogramSheet(NdArray::fromVector(c.samples), "pA");
        EXPECT_EQ(sheet.names(), (QStringList{"Current", "Density"}));
        EXPECT_EQ(sheet.units(), (QStringList{"pA", ""}));
        ASSERT_EQ(sheet.rowcount(), 120);
        const frame::DataFrame values = sheet.data();
        std::vector<double> right, density;
        for (qint64 r = 0; r < values.rows(); ++r) {
            right.push_back(values.iat(r, 0).toDouble());
            density.push_back(values.iat(r, 1).toDouble());
        }
        const double width = (c.hi - c.lo) / 120;
        EXPECT_NEAR(right.front(), c.lo + width, 1e-12);
        EXPECT_DOUBLE_EQ(right.back(), c.hi);
        double area = 0;
        for (double d : density)
            area += d * width;
        EXPECT_NEAR(area, 1, 1e-12);
        for (const auto &[bin, d] : c.densities)
            EXPECT_NEAR(density[size_t(bin)], d, 1e-9) << bin;
    }
    EXPECT_THROW(SignalTransfer::histogramSheet(NdArray::fromVector(std::vector<float>{float(nan)}), "pA"), ValueError);
}

// Samples on the bin edges, as a quantised recording has them, fall into NumPy's bins:
// 0, 0.3, ..., 36 put one sample into each bin and two into the last
// (numpy.histogram(numpy.arange(121) * 0.3, 120)); edges rounded otherwise moved 54 of
// them into the bin beside.
TEST(AllPointHistogram, SamplesOnTheEdgesFallIntoNumPysBins)
{
    std::vector<double> samples;
    for (int k = 0; k <= 120; ++k)
        samples.push_back(double(k) * 0.3);
    const VlmArray sheet = SignalTransfer::histogramSheet(NdArray::fromVector(samples), "pA");
    const std::vector<double> right = sheet["A"]->values().toDoubles(), density = sheet["B"]->values().toDoubles();
    ASSERT_EQ(density.size(), 120u);
    EXPECT_EQ(right[16], 5.1);   // numpy's edge 17: 17 * 0.3 as linspace makes it
    const double width = 36.0 / 120;
    for (size_t bin = 0; bin < 120; ++bin)
        EXPECT_NEAR(density[bin] * 121 * width, bin == 119 ? 2 : 1, 1e-9) << bin;
}

TEST(WindowAllPointHist, TheHistActionSendsItsFigureOrSaysWhyNot)
{
    Viewer v(twoChannels());
    QSignalSpy figures(v.w, &SampleRecordPanel::sigVisualanalysis);
    QAction *hist = v->actioncontainer["actionallhist"];
    ASSERT_TRUE(hist->isEnabled());
    v->cv1->setPos(0.25);
    v->cv2->setPos(0.5);
    hist->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(figures.count(), 1);
    const auto result = figures[0][0].value<VisualAnalysis>();
    EXPECT_EQ(result.name, "allpointhist");
    EXPECT_FALSE(result.fig.widgetID);
    EXPECT_FALSE(result.table);
    vlmfig::Fig2DCore *fig = handedFigure(result.content, *v.w, "_allhist", "Histfitline1ax");
    ASSERT_TRUE(fig);
    // The bars and the line over them stand on the same 120 points.
    const auto [x, y] = curveOf(*fig);
    const VlmArray sheet = SignalTransfer::histogramSheet(v->model->maskdata(), v->model->viewdata().unit());
    EXPECT_EQ(x, sheet["A"]->values().toDoubles());
    EXPECT_EQ(y, sheet["B"]->values().toDoubles());
    EXPECT_EQ(x.size(), 120u);
    EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));

    // Cursors on one spot, or a sample in the range that is not finite: no span to
    // count over; the window says so and sends nothing.
    v->cv2->setPos(0.25);
    hist->trigger();
    EXPECT_EQ(figures.count(), 1);
    auto *box = v->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "The cursor range holds no sample: place the cursors apart.");
    delete box;
    v->cv2->setPos(0.5);
    v->model->viewdata().data().mutableData<float>()[300] = std::numeric_limits<float>::quiet_NaN();
    hist->trigger();
    EXPECT_EQ(figures.count(), 1);
    box = v->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("not finite")) << box->text().toStdString();
}

// The samples are checked where they lie, in their own type: an infinite float64 sample
// is refused, integer samples are always finite.
TEST(WindowAllPointHist, SamplesOfEveryTypeAreCheckedInTheirOwnType)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        NdArray samples;
        bool counted;
    };
    std::vector<double> spike(200, 1.0);
    spike[150] = inf;
    const Case cases[] = {
        {"float64", NdArray::fromVector(std::vector<double>(200, 2.5)), true},
        {"float64 with inf", NdArray::fromVector(spike), false},
        {"int16", NdArray::fromVector(std::vector<std::int16_t>(200, 7)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Viewer v(samData({{"S", {VlmChannel(c.samples, Record{{"channelname", "Current"}, {"unit", "pA"}, {"fs", 100.0}})}}}));
        QSignalSpy figures(v.w, &SampleRecordPanel::sigVisualanalysis);
        v->cv1->setPos(0);
        v->cv2->setPos(1.9);
        v->actioncontainer["actionallhist"]->trigger();
        v->signaltransfer->waitForRun();
        EXPECT_EQ(figures.count(), c.counted ? 1 : 0);
        EXPECT_EQ(v->findChild<QMessageBox *>("transferAlert") != nullptr, !c.counted);
    }
}

// ---- frequency analyses ---------------------------------------------------------------------

// The periodogram's table: n / 2 + 1 rows stepping by fs / n, the mean removed, and (the
// Hann window's Parseval identity) the densities summing to the windowed variance.
TEST(WindowPsd, TheSpectrumTableOfTheCursorRange)
{
    const double fs = 2000;
    struct Case {
        const char *what;
        std::vector<double> samples;
    } cases[] = {
        {"even", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8}},
        {"odd", {2, 7, 1, 8, 2, 8, 1, 8, 2}},
        {"constant", std::vector<double>(16, 42.0)},
        {"one sample", {5}},
        {"none", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VlmArray sheet = SignalTransfer::psdSheet(NdArray::fromVector(c.samples), fs, "nA");
        EXPECT_EQ(sheet.names(), (QStringList{"Frequency", "psd"}));
        EXPECT_EQ(sheet.units(), (QStringList{"Hz", "$nA^2/Hz$"}));
        const size_t n = c.samples.size();
        ASSERT_EQ(sheet.rowcount(), n == 0 ? 0 : qint64(n / 2 + 1));
        if (n == 0)
            continue;
        const frame::DataFrame values = sheet.data();
        double mean = 0, windowed = 0, weights = 0, total = 0;
        for (double v : c.samples)
            mean += v / double(n);
        for (size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
            windowed += w * w * (c.samples[i] - mean) * (c.samples[i] - mean);
            weights += w * w;
        }
        for (qint64 r = 0; r < values.rows(); ++r) {
            EXPECT_NEAR(values.iat(r, 0).toDouble(), double(r) * fs / double(n), 1e-9);
            total += values.iat(r, 1).toDouble() * fs / double(n);
        }
        EXPECT_NEAR(total, weights > 0 ? windowed / weights : 0.0, 1e-9);
    }
    EXPECT_THROW(SignalTransfer::psdSheet(NdArray::fromVector(std::vector<double>{1, 2}), 0, "pA"), ValueError);
}

TEST(WindowPsd, ThePsdActionSendsItsLineChartOrSaysWhyNot)
{
    Viewer v(twoChannels());
    QSignalSpy figures(v.w, &SampleRecordPanel::psdsignal);
    QAction *psd = v->actioncontainer["actionPSD"];
    ASSERT_TRUE(psd->isEnabled());
    v->cv1->setPos(0.25);
    v->cv2->setPos(0.5);
    psd->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(figures.count(), 1);
    // The window's own item record; the main window names the figure.
    EXPECT_EQ(figures[0][0].value<Record>(), v->info.toLocator());
    const auto data = figures[0][1].value<FigureData>();
    ASSERT_EQ(data.at("X").size(), 1u);
    ASSERT_EQ(data.at("Y").size(), 1u);
    const size_t n = v->model->maskdata().size();
    EXPECT_EQ(data.at("X")[0].values().toDoubles().size(), n / 2 + 1);
    EXPECT_EQ(data.at("Y")[0].unit(), "$pA^2/Hz$");
    EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));

    // Cursors on one spot: the table without rows goes out.
    v->cv2->setPos(0.25);
    psd->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(figures.count(), 2);
    const auto none = figures[1][1].value<FigureData>();
    EXPECT_EQ(none.at("X")[0].values().toDoubles().size(), 0u);
    EXPECT_EQ(none.at("Y")[0].unit(), "$pA^2/Hz$");
    EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));

    // A NaN in the range: the window says so and sends nothing.
    v->cv2->setPos(0.5);
    v->model->viewdata().data().mutableData<float>()[300] = std::numeric_limits<float>::quiet_NaN();
    psd->trigger();
    EXPECT_FALSE(v->signaltransfer->running());
    EXPECT_EQ(figures.count(), 2);
    EXPECT_TRUE(v->findChild<QMessageBox *>("transferAlert"));
}

// The spectrum and the histogram are computed on the worker: the window's busy bar and
// Cancel meanwhile, the event loop turning, the result sent once the run ends; Cancel
// sends nothing, and the next request is taken.
TEST(WindowPsd, ThePsdAndTheHistogramRunOffTheGuiThreadAndCancelSendsNothing)
{
    struct Case {
        const char *action;
        bool psd;   // sent through psdsignal, else sigVisualanalysis
    };
    for (const Case c : {Case{"actionPSD", true}, Case{"actionallhist", false}}) {
        SCOPED_TRACE(c.action);
        Viewer v(twoChannels(1 << 21));
        QSignalSpy spectra(v.w, &SampleRecordPanel::psdsignal);
        QSignalSpy analyses(v.w, &SampleRecordPanel::sigVisualanalysis);
        QSignalSpy &sent = c.psd ? spectra : analyses;
        SignalTransfer *tr = v->signaltransfer;
        v->cv1->setPos(0);
        v->cv2->setPos(1e9);
        QAction *action = v->actioncontainer[c.action];
        action->trigger();
        ASSERT_TRUE(tr->running());
        EXPECT_EQ(sent.count(), 0);
        EXPECT_FALSE(v->statusbar->progressbar->isHidden());
        ASSERT_TRUE(tr->cancelButton());
        EXPECT_TRUE(tr->cancelButton()->isVisible() && tr->cancelButton()->isEnabled());
        int ticks = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
        probe.start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tr->running(); }, 60000));
        probe.stop();
        EXPECT_GT(ticks, 0);
        ASSERT_EQ(sent.count(), 1);
        if (c.psd)
            EXPECT_EQ(spectra[0][1].value<FigureData>().at("Y")[0].values().toDoubles().size(), v->model->maskdata().size() / 2 + 1);
        else
            EXPECT_TRUE(handedFigure(analyses[0][0].value<VisualAnalysis>().content, *v.w, "_allhist", "Histfitline1ax"));
        EXPECT_TRUE(v->statusbar->progressbar->isHidden());

        action->trigger();
        ASSERT_TRUE(tr->running());
        QTest::mouseClick(tr->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tr->running(); }, 60000));
        EXPECT_EQ(sent.count(), 1);
        EXPECT_TRUE(v->statusbar->currentMessage().contains("Cancelled"));
        EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));

        action->trigger();
        tr->waitForRun();
        EXPECT_EQ(sent.count(), 2);
    }
}

// The superlet map is computed off the GUI thread and handed over with the samples it
// was made from; a rate too low for its 5000 Hz is refused before anything runs.
TEST(WindowSuperlets, TheMapOfTheCursorRangeOrWhyNot)
{
    Viewer v(samData({{"Group1", {channel("Current", ramp(4000, 1), 20000)}}}));
    QSignalSpy maps(v.w, &SampleRecordPanel::sigVisualanalysis);
    QAction *superlets = v->actioncontainer["actionsuperfreq"];
    ASSERT_TRUE(superlets->isEnabled());
    v->cv1->setPos(0.01);
    v->cv2->setPos(0.06);
    superlets->trigger();
    EXPECT_TRUE(v->signaltransfer->running());
    v->signaltransfer->waitForRun();
    ASSERT_EQ(maps.count(), 1);
    const auto result = maps[0][0].value<VisualAnalysis>();
    EXPECT_EQ(result.name, "timefreq");
    vlmfig::Fig2DCore *fig = handedFigure(result.content, *v.w, "_timefreq", "TimeFreq");
    ASSERT_TRUE(fig);
    // The samples above, the map of 1000 frequencies up to 5000 Hz below.
    EXPECT_EQ(fig->setupio().axs().size(), 2u);
    EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));

    Viewer slow(twoChannels());
    QSignalSpy none(slow.w, &SampleRecordPanel::sigVisualanalysis);
    slow->actioncontainer["actionsuperfreq"]->trigger();
    EXPECT_FALSE(slow->signaltransfer->running());
    EXPECT_EQ(none.count(), 0);
    auto *box = slow->findChild<QMessageBox *>("transferAlert");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().contains("endfs")) << box->text().toStdString();
}

// Cancel stops a long superlet map before its next frequency: the map of 10^5 samples
// went on for half a minute after it, the window refusing every other request meanwhile.
TEST(WindowSuperlets, CancelStopsALongMapWithinItsNextFrequency)
{
    std::vector<float> s(100'010);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(std::sin(double(i) * 0.01) + 0.1 * std::sin(double(i) * 0.3));
    Viewer v(samData({{"Group1", {channel("Current", s, 100'000)}}}));
    QSignalSpy maps(v.w, &SampleRecordPanel::sigVisualanalysis);
    v->extendcursor();
    v->actioncontainer["actionsuperfreq"]->trigger();
    ASSERT_TRUE(v->signaltransfer->running());
    QTest::qWait(200);
    auto *cancel = v->statusbar->findChild<QToolButton *>("transferCancel");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QDeadlineTimer deadline(10'000);
    while (v->signaltransfer->running() && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_FALSE(v->signaltransfer->running());
    EXPECT_EQ(v->statusbar->currentMessage(), "Cancelled: nothing was written.");
    v->signaltransfer->waitForRun();
    EXPECT_EQ(maps.count(), 0);
    EXPECT_FALSE(v->findChild<QMessageBox *>("transferAlert"));
}

// ---- runs on the worker thread -------------------------------------------------------------

// The four runs of the window, each started from its action with its question answered;
// written() tells whether its result reached the samples or the file.
struct TransferRun {
    const char *name;
    std::function<void(Viewer &)> start;
    std::function<bool(Viewer &, const QString &file)> written;
};

const std::vector<TransferRun> &runs()
{
    static const std::vector<TransferRun> list{
        {"eval",
         [](Viewer &v) {
             whenModal([](QDialog *d) {
                 auto *eval = static_cast<DataEvalDia *>(d);
                 eval->lineEdit_expr->setText("Current * 0 + 5");
                 eval->radioButton_fulltrace->setChecked(true);
                 pressOk(d);
             });
             v->actioncontainer["actioneval"]->trigger();
         },
         [](Viewer &v, const QString &) { return (*v.data)["Sweep0"]["Current"].data().at(7) == 5; }},
        {"concat",
         [](Viewer &v) {
             whenModal([](QDialog *d) { pressOk(d); });
             v->actioncontainer["actionconcat"]->trigger();
         },
         [](Viewer &v, const QString &) { return v.data->sweeps() == QStringList{"sweepAll"}; }},
        {"mat", [](Viewer &v) { v->actioncontainer["actiontomat"]->trigger(); },
         [](Viewer &, const QString &file) { return QFile::exists(file + ".mat"); }},
        {"sound", [](Viewer &v) { v->actioncontainer["actiontomusic"]->trigger(); },
         [](Viewer &, const QString &file) { return QFile::exists(file + ".wav"); }},
    };
    return list;
}

// A window of two sweeps whose file questions are answered by file (+ the suffix asked).
struct RunWindow {
    explicit RunWindow(const test::TempDir &dir) : v(sweeps(2, 20000)), file(dir.file("out"))
    {
        v->signaltransfer->askSaveFileName = [this](const QString &, const QString &, const QString &filter) {
            ++asked;
            return file + (filter.contains("wav") ? ".wav" : ".mat");
        };
        v->cv1->setPos(0);
        v->cv2->setPos(20);
    }
    // Nothing of the run reached the samples, and no file (nor, once the run is over,
    // its part) was written.
    void expectUntouched(const char *name, bool over = true)
    {
        EXPECT_EQ(v.data->sweeps().size(), 2) << name;
        EXPECT_EQ((*v.data)["Sweep0"]["Current"].data().at(7), 7) << name;
        for (const char *suffix : {".mat", ".wav", ".mat.part", ".wav.part"}) {
            if (over || !QString(suffix).endsWith(".part")) {
                EXPECT_FALSE(QFile::exists(file + suffix)) << name << suffix;
            }
        }
    }
    Viewer v;
    QString file;
    int asked = 0;
};

TEST(TransferRuns, ARunLeavesTheWindowFreeAndWritesOnlyWhenItEnds)
{
    for (const TransferRun &run : runs()) {
        test::TempDir dir;
        RunWindow t(dir);
        QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
        run.start(t.v);
        SignalTransfer *tr = t.v->signaltransfer;
        ASSERT_TRUE(tr->running()) << run.name;
        EXPECT_FALSE(t.v->statusbar->progressbar->isHidden()) << run.name;
        ASSERT_TRUE(tr->cancelButton()) << run.name;
        EXPECT_TRUE(tr->cancelButton()->isVisible() && tr->cancelButton()->isEnabled()) << run.name;
        t.expectUntouched(run.name, false);

        // Meanwhile a second request of any kind is refused before it asks anything, and
        // the table transfer, which computes nothing, still goes.
        const int asked = t.asked;
        tr->applyExpression(Record{{"index", false}, {"expr", "Current * 3"}});
        tr->joinSweeps(false);
        tr->exportdata();
        tr->tomusic();
        EXPECT_EQ(t.asked, asked) << run.name;
        EXPECT_TRUE(t.v->statusbar->currentMessage().contains("still working")) << run.name;
        QSignalSpy sent(tr, &SignalTransfer::transdatasignal);
        t.v->actioncontainer["actiontranstotb"]->trigger();
        EXPECT_EQ(sent.count(), 1) << run.name;

        tr->waitForRun();
        EXPECT_FALSE(tr->running());
        EXPECT_TRUE(run.written(t.v, t.file)) << run.name;
        EXPECT_EQ(edited.count(), run.name == std::string("eval") || run.name == std::string("concat") ? 1 : 0);
        EXPECT_TRUE(t.v->statusbar->progressbar->isHidden()) << run.name;
        EXPECT_FALSE(tr->cancelButton()->isVisible()) << run.name;
        for (const char *part : {".mat.part", ".wav.part"})
            EXPECT_FALSE(QFile::exists(t.file + part)) << run.name;
        EXPECT_FALSE(t.v->findChild<QMessageBox *>("transferAlert")) << run.name;
    }
}

// The MATLAB export and the sound are written aside under a hidden working name of
// their own: a file of the user's beside the target ("out.mat.part") stays as it was,
// where it was written over and then deleted, and a name of 251 to 255 bytes (83
// Chinese characters and the extension), legal for a file, is saved, where the ".part"
// added to it made a name too long and the save failed.
TEST(TransferRuns, TheFileIsWrittenAsideUnderAWorkingNameOfItsOwn)
{
    const QString longName = QString(83, QChar(0x7535));   // 249 bytes in UTF-8
    for (const TransferRun &run : runs()) {
        if (run.name != std::string("mat") && run.name != std::string("sound")) continue;
        const QString suffix = run.name == std::string("mat") ? ".mat" : ".wav";
        for (const QString &name : {QStringLiteral("out"), longName}) {
            test::TempDir dir;
            RunWindow t(dir);
            t.file = dir.file(name);
            QFile own(t.file + suffix + ".part");
            if (name == QStringLiteral("out")) {
                ASSERT_TRUE(own.open(QIODevice::WriteOnly));
                own.write("the user's own file");
                own.close();
            }
            run.start(t.v);
            t.v->signaltransfer->waitForRun();
            EXPECT_TRUE(run.written(t.v, t.file)) << run.name << " " << name.size();
            EXPECT_FALSE(t.v->findChild<QMessageBox *>("transferAlert")) << run.name << " " << name.size();
            QStringList expected{QFileInfo(t.file + suffix).fileName()};
            if (name == QStringLiteral("out")) {
                expected << QFileInfo(own).fileName();
                ASSERT_TRUE(own.open(QIODevice::ReadOnly));
                EXPECT_EQ(own.readAll(), "the user's own file") << run.name;
                own.close();
            }
            expected.sort();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << run.name;
        }
    }
    // The writers the window's runs share, called on their own.
    const struct {
        const char *name;
        std::function<void(const QString &)> write;
    } writers[] = {
        {"columns", [](const QString &p) { SignalTransfer::writeColumnsMat(p, "d0", {1, 2}, NdArray::fromVector(std::vector<double>{3, 4})); }},
        {"wav", [](const QString &p) { SignalTransfer::writeWav(p, std::vector<std::int16_t>(441, 1000)); }},
    };
    for (const auto &w : writers) {
        test::TempDir dir;
        const QString target = dir.file(longName + ".dat");
        EXPECT_NO_THROW(w.write(target)) << w.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()}) << w.name;
    }
}

// The window's MATLAB and sound writers into a full folder: the message names the file
// chosen and the cause (the MATLAB file's said only that it could not be written), the
// old file stays and nothing is left beside it.
TEST(TransferFiles, AFullFolderSaysWhichFileAndWhy)
{
    test::TempDir tmp;
    const QString folder = tmp.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = test::inSmallTmpfs(folder, 1 << 20, [&]() -> QString {
        const struct {
            const char *file;
            std::function<void(const QString &)> write;
        } writers[] = {
            {"x.mat", [](const QString &p) {
                 SignalTransfer::writeColumnsMat(p, "d0", std::vector<double>(200000, 1.5),
                                                 NdArray::fromVector(std::vector<double>(200000, 2.5)));
             }},
            {"x.wav", [](const QString &p) { SignalTransfer::writeWav(p, std::vector<std::int16_t>(1000000, 1000)); }},
        };
        QStringList faults;
        for (const auto &w : writers) {
            const QString target = folder + u'/' + w.file;
            const QByteArray old(16 << 10, 'o');
            test::writeBytes(target, old);
            try {
                w.write(target);
                faults << QStringLiteral("%1: no error").arg(target);
            } catch (const Error &e) {
                if (!e.message().contains(target) || !e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                    faults << QStringLiteral("%1 says: %2").arg(target, e.message());
            }
            if (test::readBytes(target) != old) faults << QStringLiteral("%1 changed").arg(target);
            QFile::remove(target);
        }
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!left.isEmpty()) faults << QStringLiteral("left: %1").arg(left.join(u','));
        return faults.join(u'\n');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

// A tool writes its result into the cursor range in place (once the samples are its
// own, after a first edit), so they keep their storage: an expression computed
// meanwhile from the samples as they were must not be written over that edit.
TEST(TransferRuns, AnExpressionDoesNotOverwriteARangeEditMadeWhileItRan)
{
    test::TempDir dir;
    RunWindow t(dir);
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    SignalTransfer *tr = t.v->signaltransfer;
    const VlmChannel &ch = (*t.v.data)["Sweep0"]["Current"];
    // Savitzky-Golay over the cursor range: the ramp's value, then its slope.
    auto smoothRange = [&](int deriv) {
        t.v->actioncontainer.value("actiondenoise")->trigger();
        auto *d = qobject_cast<Denoise *>(t.v->signaltools->dialog());
        ASSERT_NE(d, nullptr);
        d->radioButton->setChecked(true);
        d->comboBox_method->setCurrentText("savgol_filter");
        d->spinBox_wl->setValue(5);
        d->spinBox_poly->setValue(2);
        d->spinBox_deriv->setValue(deriv);
        d->accept();
        t.v->signaltools->waitForTool();
    };
    smoothRange(0);
    ASSERT_EQ(edited.count(), 1);
    ASSERT_FLOAT_EQ(float(ch.data().at(7)), 7.0f);

    const NdArray read = ch.data();   // what the run shares
    tr->applyExpression(Record{{"index", false}, {"expr", "Current * 3"}});
    ASSERT_TRUE(tr->running());
    smoothRange(1);
    ASSERT_EQ(edited.count(), 2);
    ASSERT_FLOAT_EQ(float(ch.data().at(7)), 1.0f);
    // The edit went to samples of their own: the run's are not written under it.
    EXPECT_FALSE(ch.data().sharesStorageWith(read));
    EXPECT_FLOAT_EQ(float(read.at(7)), 7.0f);

    tr->waitForRun();
    EXPECT_FLOAT_EQ(float(ch.data().at(7)), 1.0f);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_TRUE(t.v->statusbar->currentMessage().contains("changed")) << t.v->statusbar->currentMessage().toStdString();
}

TEST(TransferRuns, CancelDropsTheRunAndTheNextRequestIsTaken)
{
    for (const TransferRun &run : runs()) {
        test::TempDir dir;
        RunWindow t(dir);
        QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
        run.start(t.v);
        SignalTransfer *tr = t.v->signaltransfer;
        ASSERT_TRUE(tr->running()) << run.name;
        QTest::mouseClick(tr->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(tr->cancelButton()->isEnabled()) << run.name;
        // The run ends on the worker, then the window lets it go.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tr->running(); }, 10000)) << run.name;
        t.expectUntouched(run.name);
        EXPECT_EQ(edited.count(), 0) << run.name;
        EXPECT_TRUE(t.v->statusbar->currentMessage().contains("Cancelled")) << run.name;
        EXPECT_TRUE(t.v->statusbar->progressbar->isHidden()) << run.name;

        run.start(t.v);
        EXPECT_TRUE(tr->running()) << run.name;
        tr->waitForRun();
        EXPECT_TRUE(run.written(t.v, t.file)) << run.name;
    }
}

TEST(TransferRuns, AWindowClosedDuringARunLeavesTheItemAndTheFilesAsTheyWere)
{
    for (const TransferRun &run : runs()) {
        test::TempDir dir;
        RunWindow t(dir);
        QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
        run.start(t.v);
        ASSERT_TRUE(t.v->signaltransfer->running()) << run.name;
        QString asked;
        whenModal([&](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box) return d->reject();
            asked = box->text();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        EXPECT_TRUE(t.v->close()) << run.name;
        EXPECT_TRUE(asked.startsWith("A computation of this window is still going on")) << asked.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.v.w = nullptr;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        t.expectUntouched(run.name);
        EXPECT_EQ(edited.count(), 0) << run.name;
    }
}

// A run takes seconds over a long recording: closing the window under it asks, and No
// keeps the window and the run, whose result is written as ever.
TEST(TransferRuns, ClosingTheWindowDuringARunAsksAndNoKeepsTheRun)
{
    for (const TransferRun &run : runs()) {
        test::TempDir dir;
        RunWindow t(dir);
        run.start(t.v);
        SignalTransfer *tr = t.v->signaltransfer;
        ASSERT_TRUE(tr->running()) << run.name;
        QString asked;
        whenModal([&](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box) return d->reject();
            asked = box->text();
            EXPECT_EQ(box->windowTitle(), "Close");
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QPointer<SampleRecordViewer> window(t.v.w);
        EXPECT_FALSE(window->close()) << run.name;
        EXPECT_EQ(asked.toStdString(), "A computation of this window is still going on: closing stops it, and its "
                                       "result is lost.\n\nYes stops the run and closes the window; No keeps it open.");
        ASSERT_TRUE(window) << run.name;
        EXPECT_TRUE(window->isVisible()) << run.name;
        // The run goes on (an end that came while the question was open is handed on).
        tr->waitForRun();
        EXPECT_TRUE(run.written(t.v, t.file)) << run.name;
        // Once the run is over the window closes without a question.
        EXPECT_FALSE(window->runLostByClose());
    }
}

TEST(TransferRuns, AnExpressionKeepsItsRangeAndIsDroppedWhenTheChannelChanged)
{
    test::TempDir dir;
    RunWindow t(dir);
    SignalTransfer *tr = t.v->signaltransfer;
    // The cursors moved during the run: the range of the request is written.
    t.v->cv1->setPos(0.2);
    t.v->cv2->setPos(0.5);
    tr->applyExpression(Record{{"index", true}, {"expr", "Current * 0"}});
    ASSERT_TRUE(tr->running());
    t.v->cv1->setPos(0);
    tr->waitForRun();
    const NdArray &cur = (*t.v.data)["Sweep0"]["Current"].data();
    EXPECT_EQ(cur.at(199), 199);
    EXPECT_EQ(cur.at(200), 0);
    EXPECT_EQ(cur.at(499), 0);
    EXPECT_EQ(cur.at(500), 500);

    // The channel rewritten by another edit meanwhile: the run writes nothing.
    QSignalSpy edited(t.v.w, &SampleRecordPanel::edited);
    tr->applyExpression(Record{{"index", false}, {"expr", "Current + 1"}});
    t.v->signalreverse();
    tr->waitForRun();
    EXPECT_EQ((*t.v.data)["Sweep0"]["Current"].data().at(500), -500);
    EXPECT_TRUE(t.v->statusbar->currentMessage().contains("changed")) << t.v->statusbar->currentMessage().toStdString();
    EXPECT_EQ(edited.count(), 1);   // the reversal only
}

// ---- the player ------------------------------------------------------------------------

TEST(MusicPlayerTime, MinutesSecondsAndUnfilledMilliseconds)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "00:00.0"},       {5, "00:00.5"},          {1005, "00:01.5"},     {1050, "00:01.50"},
        {59999, "00:59.999"}, {61000, "01:01.0"},      {599999, "09:59.999"}, {600000, "10:00.0"},
        {3600000, "60:00.0"}, {6000000, "100:00.0"},   {-1, "-1:59.999"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(convertMillis(ms), text) << ms;
}

TEST(MusicPlayerTime, SliderAndPositionInWholePercent)
{
    EXPECT_EQ(MusicPlayer::sliderValueAt(570, 1000), 56);
    EXPECT_EQ(MusicPlayer::sliderValueAt(250, 1000), 25);
    EXPECT_EQ(MusicPlayer::sliderValueAt(1000, 1000), 100);
    EXPECT_EQ(MusicPlayer::sliderValueAt(10, 0), std::nullopt);
    EXPECT_EQ(MusicPlayer::positionAt(57, 100), 56);
    EXPECT_EQ(MusicPlayer::positionAt(57, 1000), 570);
    EXPECT_EQ(MusicPlayer::positionAt(50, 1000), 500);
    EXPECT_EQ(MusicPlayer::positionAt(50, 0), 0);
}

TEST(MusicPlayerDialog, BuildsItsRowAndSaysWhyNothingCanBePlayed)
{
    test::TempDir dir;
    SignalTransfer::writeWav(dir.file("t.wav"), std::vector<std::int16_t>(4410, 1000));
    auto *p = new MusicPlayer(dir.file("t.wav"));
    QPointer<MusicPlayer> guard(p);
    p->show();
    EXPECT_EQ(p->windowTitle(), "Play Data as Music");
    EXPECT_TRUE(p->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(p->label->text(), "00:00:00");
    EXPECT_EQ(p->btn_play->size(), QSize(25, 25));
    EXPECT_EQ(p->slider->height(), 25);
    EXPECT_EQ(p->slider->orientation(), Qt::Horizontal);
    for (QPushButton *b : {p->btn_play, p->btn_pause, p->btn_stop})
        EXPECT_TRUE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // No audio device here (as on CI): the dialog says so and offers no dead buttons.
        EXPECT_TRUE(p->message().contains("no audio output device")) << p->message().toStdString();
        EXPECT_FALSE(p->btn_play->isEnabled());
        // The player stays open beside the window: its message follows a switch of the
        // language, and back.
        lang_resources::qInitResources();
        QTranslator chinese;
        ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
        QCoreApplication::installTranslator(&chinese);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(p->message().startsWith(QString::fromUtf8("无法播放声音"))) << p->message().toStdString();
        QCoreApplication::removeTranslator(&chinese);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(p->message().contains("no audio output device")) << p->message().toStdString();
    } else {
        EXPECT_TRUE(p->message().isEmpty()) << p->message().toStdString();
        QTest::mouseClick(p->btn_play, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->totaltime == 100; }, 5000)) << p->totaltime;
    }
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

// Play with no audio output device left (the only one unplugged since the player opened)
// says so and plays nothing: Qt's FFmpeg player ended the program when it played.
TEST(MusicPlayerDialog, PlayWithNoAudioDeviceLeftSaysSoAndPlaysNothing)
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this computer has an audio output device";
    test::TempDir dir;
    SignalTransfer::writeWav(dir.file("t.wav"), std::vector<std::int16_t>(44100, 1000));
    auto *p = new MusicPlayer(dir.file("t.wav"));
    QPointer<MusicPlayer> guard(p);
    p->show();
    p->messageLabel->hide();   // as when the dialog opened with a device
    for (QPushButton *b : {p->btn_play, p->btn_pause, p->btn_stop})
        b->setEnabled(true);
    QTest::mouseClick(p->btn_play, Qt::LeftButton);
    QTest::qWait(1000);   // the player's own threads ended the program within this time
    EXPECT_TRUE(p->message().contains("no audio output device")) << p->message().toStdString();
    EXPECT_EQ(p->states(), QMediaPlayer::StoppedState);
    EXPECT_FALSE(p->btn_play->isEnabled());
    EXPECT_EQ(p->label_2->text(), convertMillis(p->mediaPlayer->duration()));
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

// The handle held by the user stays where it is dragged while the sound plays on, and
// letting go seeks there: a position report put it back under the mouse, so that the
// seek went to where the sound already was.
TEST(MusicPlayerDialog, LettingGoOfTheHeldSliderSeeksWhereItWasDragged)
{
    test::TempDir dir;
    SignalTransfer::writeWav(dir.file("t.wav"), std::vector<std::int16_t>(44100, 1000));
    auto *p = new MusicPlayer(dir.file("t.wav"));
    p->resize(400, p->height());
    p->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    p->slider->setEnabled(true);   // as where an audio device plays it
    p->totaltime = 1000;
    std::optional<int> released;
    QObject::connect(p->slider, &QSlider::sliderReleased, [&] { released = p->slider->value(); });
    QStyleOptionSlider opt;
    opt.initFrom(p->slider);
    opt.minimum = p->slider->minimum();
    opt.maximum = p->slider->maximum();
    opt.sliderPosition = p->slider->value();
    opt.orientation = Qt::Horizontal;
    const QPoint handle =
        p->slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, p->slider).center();
    const QPoint to(p->slider->width() * 7 / 10, handle.y());
    QTest::mousePress(p->slider, Qt::LeftButton, {}, handle);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(p->slider->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(p->slider, &move);
    const int dragged = p->slider->value();
    ASSERT_GT(dragged, 50);
    p->updatelabel();   // the sound reports its position (0 ms) while the handle is held
    EXPECT_EQ(p->label->text(), "00:00.0");
    EXPECT_EQ(p->slider->value(), dragged);
    QTest::mouseRelease(p->slider, Qt::LeftButton, {}, to);
    EXPECT_EQ(released, dragged);
    EXPECT_EQ(p->mediaPlayer->position(), MusicPlayer::positionAt(dragged, 1000));
    p->close();
}


// A file named in other letters than ASCII plays as any other: the FFmpeg player took
// its name in Latin-1 and found no such file. A file that cannot be opened is said at
// once, where its report came before the dialog listened and Play stood enabled.
TEST(MusicPlayerDialog, PlaysAFileOfAnyNameAndSaysWhenOneCannotBeOpened)
{
    test::TempDir dir;
    for (const QString &name : {QStringLiteral("plain.wav"), QStringLiteral("a b#1.wav"), QString::fromUtf8("电流 é.wav")}) {
        SignalTransfer::writeWav(dir.file(name), std::vector<std::int16_t>(4410, 1000));
        MusicPlayer p(dir.file(name));
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.mediaPlayer->duration() == 100; }, 5000))
            << name.toStdString() << ": " << p.mediaPlayer->errorString().toStdString();
        EXPECT_EQ(p.mediaPlayer->error(), QMediaPlayer::NoError) << name.toStdString();
        EXPECT_EQ(p.totaltime, 100) << name.toStdString();
    }
    QFile noise(dir.file("noise.wav"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write("not a sound");
    noise.close();
    for (const QString &name : {QStringLiteral("missing.wav"), QStringLiteral("noise.wav"), QString::fromUtf8("无.wav")}) {
        MusicPlayer p(dir.file(name));
        p.show();
        QTest::qWait(100);
        EXPECT_TRUE(p.message().startsWith("The sound cannot be played: ")) << p.message().toStdString();
        EXPECT_FALSE(p.message().contains("audio output device")) << p.message().toStdString();
        EXPECT_FALSE(p.btn_play->isEnabled()) << name.toStdString();
    }
}


// Letting go of the slider behind the playing position while the sound plays goes on
// playing from there to the end: Qt's FFmpeg player stalled at such a position, silent,
// its time standing still while it said it played.
TEST(MusicPlayerDialog, ASeekBackWhilePlayingPlaysOnFromThere)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no audio output device to play on";
    test::TempDir dir;
    SignalTransfer::writeWav(dir.file("t.wav"), std::vector<std::int16_t>(44100, 1000));
    auto *p = new MusicPlayer(dir.file("t.wav"));
    QPointer<MusicPlayer> guard(p);
    p->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->totaltime == 1000; }, 5000));
    QTest::mouseClick(p->btn_play, Qt::LeftButton);
    for (int value : {60, 10}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->mediaPlayer->position() > 300; }, 5000)) << value;
        p->slider->setSliderDown(true);
        p->slider->setValue(value);
        p->slider->setSliderDown(false);
        QTest::qWait(50);
        const qint64 from = p->mediaPlayer->position();
        EXPECT_LT(from, value * 10 + 150) << value;
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->mediaPlayer->position() > from + 150; }, 3000))
            << value << ": stands at " << p->mediaPlayer->position();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->mediaPlayer->mediaStatus() == QMediaPlayer::EndOfMedia; }, 5000));
    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

} // namespace
} // namespace velmora

#include "transfer_test.moc"
