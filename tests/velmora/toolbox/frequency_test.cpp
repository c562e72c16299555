// The toolbox's frequency analyses: the PSD and STFT set-up dialogs, the batches that
// write each selected signal's spectrum or map (files read back and compared), what
// stops or refuses a batch, and the launches from the window.
#include "toolboxfixture.h"

#include "../../testutil.h"
#include "core/errors.h"
#include "dsp/spectral.h"
#include "h5/h5.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPushButton>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWhatsThis>

#include <matio.h>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>

namespace velmora {
namespace {

using nanoporestore::SignalModel;
using nptbdialog::PsdParamEditerDialog;
using nptbdialog::STFTparamEditerDialog;
using toolwithworker::RunBatch;

constexpr double kRate = 10000;

// A trace of 12000 samples with four signals: signal1 and signal2 have result tables,
// signal2's marks a row. signal0 starts within the margin, signal3 ends at the trace's end.
std::shared_ptr<SignalModel> fourSignals()
{
    const std::vector<float> samples = test::plantedSamples(12000, 3000);
    auto model = nanoporestore::initdata(
        test::traceRecord(samples, kRate, {{100, 1400}, {2500, 3500}, {5500, 6800}, {10500, 11800}}));
    for (int k : {1, 2}) {
        frame::DataFrame table = frame::DataFrame::fromColumns(
            {{frame::Scalar("Current"), frame::ColumnInput(std::vector<double>{80.0, 90.0})},
             {frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{0.0, k == 2 ? 1.0 : 0.0})}});
        model->at(QStringLiteral("signal%1").arg(k)).setSignal(table);
    }
    return model;
}

Record psdRecord(qint64 input, const QString &folder, const QString &suffix = ".csv")
{
    return Record{{"input", input},   {"tofigure", true}, {"tofile", true}, {"folder", folder}, {"suffix", suffix},
                  {"psdparam", Record{{"window", "hanning"}, {"nfft", 256}, {"detrend", "constant"}, {"scaling", "density"}}}};
}

Record stftRecord(qint64 input, const QString &folder, qint64 nperseg = 128)
{
    return Record{{"input", input},   {"tofigure", true}, {"tofile", true}, {"folder", folder}, {"suffix", ".npy"},
                  {"stftparm", Record{{"window", "hann"}, {"nperseg", nperseg}, {"detrend", false}}}};
}

struct RunSeen {
    std::vector<int> progress;
    QStringList written, order;
    QString problem;
};

// Runs one per-signal batch on this thread and records what it emitted.
RunSeen runBatch(std::shared_ptr<SignalModel> model, Record parm, void (RunBatch::*run)(), bool stopFirst = false)
{
    RunBatch runner(std::move(model), std::move(parm));
    RunSeen seen;
    QObject::connect(&runner, &RunBatch::_trigger, [&](int p) { seen.progress.push_back(p); });
    QObject::connect(&runner, &RunBatch::filesreport, [&](const QStringList &w, const QString &p) {
        seen.written = w;
        seen.problem = p;
        seen.order << "filesreport";
    });
    QObject::connect(&runner, &RunBatch::finished, [&](bool) { seen.order << "finished"; });
    if (stopFirst)
        runner.requestStop();
    (runner.*run)();
    return seen;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<double> csvColumn(const QString &path, int column, QString *header = nullptr)
{
    QStringList lines = QString::fromUtf8(test::readBytes(path)).split('\n', Qt::SkipEmptyParts);
    if (header && !lines.isEmpty())
        *header = lines.front();
    std::vector<double> out;
    for (int i = 1; i < lines.size(); ++i)
        out.push_back(lines[i].split(',').value(column).toDouble());
    return out;
}

// The periodogram of the window the batch takes: the margin on each side, within the
// trace, the trace's last sample left out.
dsp::Spectrum expectedPsd(const SignalModel &m, const QString &key)
{
    const auto s = m.at(key);
    const qint64 n = m.datasize();
    const qint64 start = std::max<qint64>(s.startindex() - m.baseindex, 0);
    qint64 stop = s.stopindex() + m.baseindex;
    if (stop >= n)
        stop = n - 1;
    const std::vector<double> x = m.rawdata()->slice(start, stop).toDoubleVector();
    return dsp::periodogram(x, kRate, "hann", 256, dsp::Detrend::Constant, true, dsp::Scaling::Density);
}

void expectNear(const std::vector<double> &got, const std::vector<double> &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::abs(want[i]))) << what << " at " << i;
}

// ---- the dialogs ------------------------------------------------------------------------------

TEST(ToolboxFrequencyDialogs, PsdDefaultsAndItsRecord)
{
    test::TempDir dir;
    PsdParamEditerDialog d(nullptr, dir.path());
    EXPECT_EQ(d.windowTitle(), "PSD Analysis Setup");
    EXPECT_EQ(d.lineEdit->text(), dir.path());
    EXPECT_EQ(d.comboBox_window->currentText(), "hanning");
    // SciPy's window names in its order, "hanning" beside "hann" for the preset.
    QStringList windows;
    for (int i = 0; i < d.comboBox_window->count(); ++i)
        windows << d.comboBox_window->itemText(i);
    EXPECT_EQ(windows, (QStringList{"boxcar", "triang", "parzen", "bohman", "blackman", "nuttall", "blackmanharris",
                                    "flattop", "bartlett", "barthann", "hamming", "cosine", "hann", "hanning",
                                    "exponential", "tukey", "taylor", "lanczos"}));
    EXPECT_EQ(d.size(), QSize(300, 380));
    const Record r = d.getparm();
    EXPECT_EQ(r.keys(), (QStringList{"input", "tofigure", "tofile", "folder", "suffix", "psdparam"}));
    EXPECT_EQ(r.at("input").toInt(), 0);
    EXPECT_TRUE(r.at("tofigure").toBool());
    EXPECT_TRUE(r.at("tofile").toBool());
    EXPECT_EQ(r.at("suffix").toString(), ".mat");
    const Record &p = r.at("psdparam").toRecord();
    EXPECT_EQ(p.keys(), (QStringList{"window", "nfft", "detrend", "scaling"}));
    EXPECT_EQ(p.at("nfft").toInt(), 256);
    EXPECT_EQ(p.at("detrend").toString(), "constant");
    EXPECT_EQ(p.at("scaling").toString(), "density");
    d.comboBox_input->setCurrentIndex(3);
    d.comboBox_suffix->setCurrentText(".xlsx");
    EXPECT_EQ(d.getparm().at("input").toInt(), 3);
    EXPECT_EQ(d.getparm().at("suffix").toString(), ".xlsx");
}

TEST(ToolboxFrequencyDialogs, OneOutputAlwaysStaysOn)
{
    struct Case {
        bool figure, data;
        int untick;   // 0 Figure, 1 Result Data
        bool figureAfter, dataAfter;
    };
    const Case cases[] = {{true, true, 0, false, true}, {true, true, 1, true, false},
                          {false, true, 1, true, false}, {true, false, 0, true, false}};
    for (const Case &c : cases) {
        PsdParamEditerDialog d;
        d.checkBox->setChecked(c.figure);
        d.checkBox_2->setChecked(c.data);
        QCheckBox *box = c.untick == 0 ? d.checkBox : d.checkBox_2;
        d.show();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(d.checkBox->isChecked(), c.figureAfter) << c.figure << c.data << c.untick;
        EXPECT_EQ(d.checkBox_2->isChecked(), c.dataAfter) << c.figure << c.data << c.untick;
    }
}

// OK keeps a dialog open only for a number field that holds no whole number (naming the
// field); a length of 0 or below and a missing folder reach the record as they stand.
TEST(ToolboxFrequencyDialogs, OkKeepsOnlyAFieldThatHoldsNoWholeNumber)
{
    test::TempDir dir;
    struct Case {
        QString length;
        int input;
        QString folder;
        const char *named;   // empty: accepted, the record holding the length
    };
    const Case cases[] = {{"", 0, "", "nfft"},         {"-", 1, dir.path(), "nfft"},
                          {"0", 0, "", nullptr},       {"-5", 0, "", nullptr},
                          {"256", 1, dir.file("missing"), nullptr}, {"256", 2, "", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length.toStdString() + " " + c.folder.toStdString());
        PsdParamEditerDialog d;
        d.lineEdit_nfft->setText(c.length);
        d.comboBox_input->setCurrentIndex(c.input);
        d.lineEdit->setText(c.folder);
        d.show();
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (c.named) {
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(d.label_problem->isVisible());
            EXPECT_TRUE(d.label_problem->text().contains(c.named)) << d.label_problem->text().toStdString();
            EXPECT_EQ(d.lineEdit_nfft->text(), c.length);
            EXPECT_THROW(d.getparm(), ValueError);
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted) << d.label_problem->text().toStdString();
            const Record r = d.getparm();
            EXPECT_EQ(r.at("psdparam").toRecord().at("nfft").toInt(), c.length.toLongLong());
            EXPECT_EQ(r.at("folder").toString(), c.folder);
        }
    }
    // The other set-up dialogs treat their number fields alike and check nothing else.
    STFTparamEditerDialog s;
    s.show();
    s.lineEdit_nperseg->clear();
    s.accept();
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.label_problem->text().contains("nperseg")) << s.label_problem->text().toStdString();
    s.lineEdit_nperseg->setText("0");
    s.lineEdit->setText(dir.file("missing"));
    s.accept();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.getparm().at("stftparm").toRecord().at("nperseg").toInt(), 0);
    nptbdialog::SuperletsparamEditerDialog l;
    l.show();
    l.lineEdit_endfs->setText("-");
    l.accept();
    EXPECT_TRUE(l.label_problem->text().contains("endfs")) << l.label_problem->text().toStdString();
    l.lineEdit_endfs->setText("250");
    l.lineEdit_ds->setText("-3");
    l.spinBox_order_min->setValue(9);
    l.spinBox_order_max->setValue(3);
    l.accept();
    EXPECT_EQ(l.result(), QDialog::Accepted);
    const Record p = l.getparm().at("superletsparm").toRecord();
    EXPECT_EQ(p.at("ds").toInt(), -3);
    EXPECT_EQ(p.at("endfs").toInt(), 250);
    EXPECT_EQ(p.at("order_min").toInt(), 9);
    EXPECT_EQ(p.at("order_max").toInt(), 3);
    nptbdialog::RCplotparamEditerDialog rc(nullptr, dir.file("missing"));
    rc.show();
    rc.accept();
    EXPECT_EQ(rc.result(), QDialog::Accepted);
}

// A group separator typed into a length field is dropped as it is typed, so "1,024"
// stands as 1024 and OK takes it: the field's validator let the separator stand, and OK
// then refused "1,024" as no whole number. The separator is the one of the locale.
TEST(ToolboxFrequencyDialogs, LengthFieldsDropAGroupSeparatorAsItIsTyped)
{
    struct Case {
        QLocale locale;
        const char *typed;
        const char *field, *group, *key;
    };
    const Case cases[] = {
        {QLocale(QLocale::English), "1,024", "lineEdit_nfft", "psdparam", "nfft"},
        {QLocale(QLocale::Chinese, QLocale::China), "2,048", "lineEdit_nperseg", "stftparm", "nperseg"},
        {QLocale(QLocale::German), "1.200", "lineEdit_ds", "superletsparm", "ds"},
        {QLocale(QLocale::English), "-1,500", "lineEdit_endfs", "superletsparm", "endfs"},
    };
    const QLocale before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QLocale::setDefault(c.locale);
        std::unique_ptr<nptbdialog::FrequencySetupDialog> d;
        if (QLatin1String(c.group) == "psdparam")
            d = std::make_unique<PsdParamEditerDialog>();
        else if (QLatin1String(c.group) == "stftparm")
            d = std::make_unique<STFTparamEditerDialog>();
        else
            d = std::make_unique<nptbdialog::SuperletsparamEditerDialog>();
        auto *field = d->findChild<QLineEdit *>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        d->show();
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        const QString whole = QString::fromLatin1(c.typed).remove(c.locale.groupSeparator());
        EXPECT_EQ(field->text(), whole);
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Accepted) << d->label_problem->text().toStdString();
        EXPECT_EQ(d->getparm().at(QLatin1String(c.group)).toRecord().at(QLatin1String(c.key)).toInt(), whole.toLongLong());
    }
    QLocale::setDefault(before);
}

TEST(ToolboxFrequencyDialogs, StftRecordAndTheFolderChooser)
{
    STFTparamEditerDialog d(nullptr, "/start");
    EXPECT_EQ(d.windowTitle(), "STFT Analysis Setup");
    EXPECT_EQ(d.comboBox_suffix->count(), 2);
    EXPECT_EQ(d.toolButton->maximumSize(), QSize(25, 25));
    d.comboBox_detrend->setCurrentIndex(2);
    d.lineEdit_nperseg->setText("64");
    Record p = d.getparm().at("stftparm").toRecord();
    EXPECT_EQ(p.keys(), (QStringList{"window", "nperseg", "detrend"}));
    EXPECT_TRUE(p.at("detrend").isBool());
    EXPECT_FALSE(p.at("detrend").toBool());
    EXPECT_EQ(p.at("nperseg").toInt(), 64);
    d.comboBox_detrend->setCurrentIndex(1);
    EXPECT_EQ(d.getparm().at("stftparm").toRecord().at("detrend").toString(), "linear");
    // A chosen folder replaces the field; a cancelled chooser keeps it.
    for (const QString &answer : {QString("/chosen"), QString()}) {
        d.existingDirectory = [answer] { return answer; };
        QTest::mouseClick(d.toolButton, Qt::LeftButton);
        EXPECT_EQ(d.lineEdit->text(), "/chosen");
    }
}

// Answers every text with "context|text", as a catalogue would give a foreign word.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

TEST(ToolboxFrequencyDialogs, TranslatedListsStillGiveTheFileTypeDetrendAndScaling)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        // The number fields' start texts come through the translator too; a catalogue
        // keeps them as they are, this one does not, so they are set here.
        PsdParamEditerDialog psd;
        psd.lineEdit_nfft->setText("256");
        EXPECT_EQ(psd.comboBox_suffix->itemText(3), "Dialog|.xlsx");
        psd.comboBox_suffix->setCurrentIndex(3);
        psd.comboBox_detrend->setCurrentIndex(1);
        psd.comboBox->setCurrentIndex(1);
        Record r = psd.getparm();
        EXPECT_EQ(r.at("suffix"), Value(".xlsx"));
        EXPECT_EQ(r.at("psdparam").toRecord().at("detrend"), Value("linear"));
        EXPECT_EQ(r.at("psdparam").toRecord().at("scaling"), Value("spectrum"));

        STFTparamEditerDialog stft;
        stft.lineEdit_nperseg->setText("256");
        EXPECT_EQ(stft.comboBox_detrend->itemText(0), "DialogSTFT|constant");
        stft.comboBox_suffix->setCurrentIndex(1);
        r = stft.getparm();
        EXPECT_EQ(r.at("suffix"), Value(".npy"));
        EXPECT_EQ(r.at("stftparm").toRecord().at("detrend"), Value("constant"));
        stft.comboBox_detrend->setCurrentIndex(2);
        EXPECT_EQ(stft.getparm().at("stftparm").toRecord().at("detrend"), Value(false));

        nptbdialog::SuperletsparamEditerDialog superlets;
        superlets.lineEdit_ds->setText("1000");
        superlets.lineEdit_endfs->setText("1000");
        EXPECT_EQ(superlets.comboBox_suffix->currentText(), "Dialog_Superlets|.mat");
        EXPECT_EQ(superlets.getparm().at("suffix"), Value(".mat"));
        superlets.comboBox_suffix->setCurrentIndex(2);
        EXPECT_EQ(superlets.getparm().at("suffix"), Value(".npy"));

        nptbdialog::RCplotparamEditerDialog rc(nullptr, "/start");
        EXPECT_EQ(rc.comboBox_suffix->itemText(1), "Dialogrcplot|.npy");
        EXPECT_EQ(rc.comboBox_window->itemText(4), "Dialogrcplot|1024");
        rc.comboBox_suffix->setCurrentIndex(1);
        rc.comboBox_window->setCurrentIndex(4);
        r = rc.getparm();
        EXPECT_EQ(r.at("suffix"), Value(".npy"));
        EXPECT_EQ(r.at("plotparm").toRecord().at("pixel"), Value("1024"));
    }
    QCoreApplication::removeTranslator(&marking);
}

// The folder row of a set-up form: the grid shows the folder before its browse button and
// the suffix below it, while the browse button is built first, so Tab reaches it first.
template <class Dialog>
void expectFolderRowBuiltButtonFirst(Dialog &d)
{
    SCOPED_TRACE(d.objectName().toStdString());
    EXPECT_EQ(d.gridLayout->itemAtPosition(0, 0)->widget(), d.lineEdit);
    EXPECT_EQ(d.gridLayout->itemAtPosition(0, 1)->widget(), d.toolButton);
    EXPECT_EQ(d.gridLayout->itemAtPosition(1, 0)->widget(), d.comboBox_suffix);
    EXPECT_EQ(d.label_5->nextInFocusChain(), d.toolButton);
    EXPECT_EQ(d.toolButton->nextInFocusChain(), d.lineEdit);
    EXPECT_EQ(d.lineEdit->nextInFocusChain(), d.comboBox_suffix);
}

TEST(ToolboxFrequencyDialogs, SetupFormsBuildTheBrowseButtonBeforeTheFolderField)
{
    PsdParamEditerDialog psd;
    expectFolderRowBuiltButtonFirst(psd);
    STFTparamEditerDialog stft;
    expectFolderRowBuiltButtonFirst(stft);
    nptbdialog::SuperletsparamEditerDialog superlets;
    expectFolderRowBuiltButtonFirst(superlets);
    nptbdialog::RCplotparamEditerDialog rc(nullptr, "/start");
    expectFolderRowBuiltButtonFirst(rc);
}

// Each set-up dialog is wide enough for its whole title beside the title bar's icon and
// buttons (at the forms' 300 pixels the recurrence title was elided), and its width stays
// fixed.
TEST(ToolboxFrequencyDialogs, EachSetupDialogIsWideEnoughForItsWholeTitle)
{
    PsdParamEditerDialog psd;
    STFTparamEditerDialog stft;
    nptbdialog::SuperletsparamEditerDialog superlets;
    nptbdialog::RCplotparamEditerDialog rc(nullptr, "/start");
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    for (QDialog *d : std::initializer_list<QDialog *>{&psd, &stft, &superlets, &rc}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        d->show();
        EXPECT_GE(d->width() - title.horizontalAdvance(d->windowTitle()), 120);
        EXPECT_EQ(d->minimumWidth(), d->maximumWidth());
        EXPECT_GE(d->width(), 300);
    }
    EXPECT_EQ(rc.windowTitle(), "Recurrence Plot Analysis Setup");
}

TEST(ToolboxFrequencyDialogs, SuperletFormBuildsItsRowsInItsOwnOrder)
{
    nptbdialog::SuperletsparamEditerDialog d;
    // The base-normalisation box of row 5 is built after the label of row 8, so Tab
    // goes from the ds field to it and then on to the end frequency.
    EXPECT_EQ(d.formLayout->itemAt(5, QFormLayout::FieldRole)->widget(), d.checkBox_basenorm);
    EXPECT_EQ(d.formLayout->itemAt(8, QFormLayout::LabelRole)->widget(), d.label_6);
    EXPECT_EQ(d.label_6->nextInFocusChain(), d.checkBox_basenorm);
    EXPECT_EQ(d.checkBox_basenorm->nextInFocusChain(), d.lineEdit_endfs);
}

TEST(ToolboxFrequencyDialogs, RecurrenceRecordKeepsThePixelText)
{
    nptbdialog::RCplotparamEditerDialog d(nullptr, "/start");
    EXPECT_EQ(d.windowTitle(), "Recurrence Plot Analysis Setup");
    EXPECT_EQ(d.comboBox_window->count(), 7);
    Record r = d.getparm();
    EXPECT_EQ(r.keys(), (QStringList{"input", "tofigure", "tofile", "folder", "suffix", "plotparm"}));
    EXPECT_EQ(r.at("folder").toString(), "/start");
    EXPECT_EQ(r.at("plotparm").toRecord().at("pixel").toString(), "0");
    d.comboBox_window->setCurrentText("1024");
    d.comboBox_suffix->setCurrentText(".npy");
    r = d.getparm();
    EXPECT_TRUE(r.at("plotparm").toRecord().at("pixel").isText());
    EXPECT_EQ(r.at("plotparm").toRecord().at("pixel").toString(), "1024");
    EXPECT_EQ(r.at("suffix").toString(), ".npy");
}

TEST(ToolboxFrequencyDialogs, SuperletRecordAsTheDialogOpens)
{
    nptbdialog::SuperletsparamEditerDialog d(nullptr, "/start");
    EXPECT_EQ(d.windowTitle(), "Superlets Analysis Setup");
    const Record p = d.getparm().at("superletsparm").toRecord();
    EXPECT_EQ(p.keys(), (QStringList{"ds", "endfs", "basenorm", "adaptive", "order_max", "order_min", "c_1"}));
    EXPECT_EQ(p.at("ds").toInt(), 1000);
    EXPECT_EQ(p.at("endfs").toInt(), 1000);
    EXPECT_TRUE(p.at("basenorm").toBool());
    EXPECT_TRUE(p.at("adaptive").toBool());
    EXPECT_EQ(p.at("order_max").toInt(), 30);
    EXPECT_EQ(p.at("order_min").toInt(), 1);
    EXPECT_EQ(p.at("c_1").toInt(), 5);
}

// Records the addresses handed to the desktop services.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Each set-up dialog carries the title bar's help button, whose What's-This mode opens the
// periodogram's reference page once; other events open nothing.
TEST(ToolboxFrequencyDialogs, TheHelpButtonsWhatsThisModeOpensThePeriodogramPage)
{
    UrlCatcher urls;
    // One dialog at a time, as the toolbox opens them: the mode is told to every window.
    const std::function<std::unique_ptr<QDialog>()> dialogs[] = {
        [] { return std::make_unique<PsdParamEditerDialog>(); },
        [] { return std::make_unique<STFTparamEditerDialog>(); },
        [] { return std::make_unique<nptbdialog::SuperletsparamEditerDialog>(); },
        [] { return std::make_unique<nptbdialog::RCplotparamEditerDialog>(); }};
    for (const auto &make : dialogs) {
        const std::unique_ptr<QDialog> d = make();
        SCOPED_TRACE(d->windowTitle().toStdString());
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        EXPECT_EQ(d->windowType(), Qt::Dialog);
        urls.urls.clear();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QWhatsThis::enterWhatsThisMode();
        QWhatsThis::leaveWhatsThisMode();
        QEvent other(QEvent::WhatsThisClicked);
        QCoreApplication::sendEvent(d.get(), &other);
        ASSERT_EQ(urls.urls.size(), 1);
        EXPECT_TRUE(urls.urls[0].toString().endsWith("scipy.signal.periodogram.html")) << urls.urls[0].toString().toStdString();
    }
}

// ---- the PSD batch ----------------------------------------------------------------------------

TEST(ToolboxPsdBatch, FilesOfTheSelectedSignalsOnly)
{
    const auto model = fourSignals();
    struct Case {
        qint64 input;
        QStringList keys;
    };
    for (const Case &c : {Case{1, {"signal0", "signal1", "signal2", "signal3"}}, Case{2, {"signal1", "signal2"}},
                          Case{3, {"signal2"}}, Case{0, {}}}) {
        test::TempDir dir;
        const RunSeen seen = runBatch(model, psdRecord(c.input, dir.path()), &RunBatch::runpsd);
        QStringList expected;
        for (const QString &k : c.keys)
            expected << k + ".csv" << k + "_psd.tif";
        expected.sort();
        EXPECT_EQ(filesIn(dir.path()), expected) << c.input;
        EXPECT_EQ(seen.written.size(), expected.size());
        EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
        EXPECT_EQ(seen.order, (QStringList{"filesreport", "finished"}));
        EXPECT_EQ(seen.progress.size(), std::max<size_t>(size_t(c.keys.size()), 1) - 1);
        for (int p : seen.progress)
            EXPECT_LT(p, 100);
    }
}

TEST(ToolboxPsdBatch, TablesReadBackEqualThePeriodogramOfEachWindow)
{
    const auto model = fourSignals();
    test::TempDir dir;
    for (const char *suffix : {".csv", ".mat", ".npy"})
        runBatch(model, psdRecord(1, dir.path(), suffix), &RunBatch::runpsd);
    // signal0 starts within the margin, signal3's margin reaches the trace's end.
    for (const QString key : {"signal0", "signal3"}) {
        const dsp::Spectrum want = expectedPsd(*model, key);
        QString header;
        expectNear(csvColumn(dir.file(key + ".csv"), 0, &header), want.f, "csv f");
        expectNear(csvColumn(dir.file(key + ".csv"), 1), want.pxx, "csv pxx");
        EXPECT_EQ(header, "Frequenct(Hz),PSD($pA^2/Hz$)");
        mat_t *mat = Mat_Open(QFile::encodeName(dir.file(key + ".mat")).constData(), MAT_ACC_RDONLY);
        ASSERT_TRUE(mat);
        matvar_t *v = Mat_VarRead(mat, "f");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->dims[0], want.f.size());
        EXPECT_EQ(v->dims[1], 2u);
        const auto *d = static_cast<const double *>(v->data);
        expectNear(std::vector<double>(d + want.f.size(), d + 2 * want.f.size()), want.pxx, "mat pxx");
        Mat_VarFree(v);
        Mat_Close(mat);
    }
    // The NumPy file opens in NumPy as a float64 table of one row per frequency.
    const QString out = test::runPython(
        "import numpy as np, sys\n"
        "a = np.load(sys.argv[1])\n"
        "print(a.dtype, a.shape[0], a.shape[1])\n",
        {dir.file("signal1.npy")});
    EXPECT_EQ(out.trimmed(), QStringLiteral("float64 %1 2").arg(expectedPsd(*model, "signal1").f.size()));
}

TEST(ToolboxPsdBatch, BadValuesComputeNothing)
{
    const auto model = fourSignals();
    struct Case {
        const char *key;
        Value value;
        const char *named;
    };
    const Case cases[] = {{"nfft", 0, "nfft"}, {"window", "nosuch", "window"}, {"folder", "/no/such/folder", "path"},
                          {"suffix", ".doc", "suffix"}};
    for (const Case &c : cases) {
        test::TempDir dir;
        Record parm = psdRecord(1, dir.path());
        if (QString(c.key) == "folder" || QString(c.key) == "suffix")
            parm.insert(c.key, c.value);
        else
            parm.at("psdparam").record().insert(c.key, c.value);
        const RunSeen seen = runBatch(model, parm, &RunBatch::runpsd);
        EXPECT_TRUE(seen.problem.contains(c.named)) << c.key << ": " << seen.problem.toStdString();
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << c.key;
        EXPECT_TRUE(seen.progress.empty());
        EXPECT_EQ(seen.order, (QStringList{"filesreport", "finished"}));
    }
}

TEST(ToolboxPsdBatch, StoppedOrFailedRunsLeaveOnlyCompleteFiles)
{
    const auto model = fourSignals();
    {
        test::TempDir dir;
        const RunSeen seen = runBatch(model, psdRecord(1, dir.path()), &RunBatch::runpsd, true);
        EXPECT_EQ(seen.problem, RunBatch::stoppedReport(0));
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    }
    // A file that cannot be put in place (a folder of its name, first or last of the
    // signal's files) fails its signal: none of its files land, the run says which
    // signal, and every file there is whole. A folder in the last place used to leave the
    // files moved before it.
    for (const auto &[blocked, other] : {std::pair<QString, QString>{"signal2.csv", "signal2_psd.tif"},
                                         std::pair<QString, QString>{"signal2_psd.tif", "signal2.csv"}}) {
        test::TempDir dir;
        QDir(dir.path()).mkdir(blocked);
        const RunSeen seen = runBatch(model, psdRecord(1, dir.path()), &RunBatch::runpsd);
        EXPECT_TRUE(seen.problem.startsWith("signal2: ")) << seen.problem.toStdString();
        const QStringList files = filesIn(dir.path());
        EXPECT_FALSE(files.contains(other)) << blocked.toStdString();
        for (const QString &f : files) {
            EXPECT_FALSE(f.startsWith('.')) << f.toStdString();
            if (f.endsWith(".csv") && f != "signal2.csv")
                expectNear(csvColumn(dir.file(f), 1), expectedPsd(*model, f.chopped(4)).pxx, "complete csv");
        }
    }
}

// ---- the STFT batch ---------------------------------------------------------------------------

TEST(ToolboxStftBatch, MapsEqualScipyAndOpenInNumpy)
{
    const auto model = fourSignals();
    test::TempDir dir;
    const RunSeen seen = runBatch(model, stftRecord(2, dir.path()), &RunBatch::runstft);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"signal1.npy.npz", "signal1_stft.svg", "signal1_stft.tif",
                                                "signal2.npy.npz", "signal2_stft.svg", "signal2_stft.tif"}));
    const std::vector<double> raw = model->getrawdata(2500, 3500).toDoubleVector();
    // SciPy's stft of the stored samples: 10 ln |Z| to 1e-10 relative.
    const QString out = test::runPython(
        "import numpy as np, sys\n"
        "from scipy import signal\n"
        "z = np.load(sys.argv[1])\n"
        "x = z['rawdata']\n"
        "f, t, Z = signal.stft(x, 10000.0, window='hann', nperseg=128, detrend=False)\n"
        "amp = 10 * np.log(np.abs(Z))\n"
        "ok = np.isfinite(amp)\n"
        "print(sorted(z.files), z['amp'].dtype, z['amp'].shape == amp.shape, x.shape[0],\n"
        "      np.allclose(z['amp'][ok], amp[ok], rtol=1e-10, atol=0), np.allclose(z['f'], f, rtol=1e-12),\n"
        "      np.allclose(z['t'], t, rtol=1e-12))\n",
        {dir.file("signal1.npy.npz")});
    EXPECT_EQ(out.trimmed(), QStringLiteral("['amp', 'f', 'rawdata', 't'] float64 True %1 True True True").arg(raw.size()));
}

// A segment longer than a signal is cut to the signal's length, as SciPy's stft does:
// signal0's window of 1600 samples with nperseg 4096 gives SciPy's 801 frequencies and
// segments at 0, 0.08 and 0.16 s (it used to refuse the whole batch).
TEST(ToolboxStftBatch, ASegmentLongerThanASignalIsCutToItsLength)
{
    const auto model = fourSignals();
    test::TempDir dir;
    Record parm = stftRecord(1, dir.path(), 4096);
    parm.insert("suffix", ".mat");
    const RunSeen seen = runBatch(model, parm, &RunBatch::runstft);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    EXPECT_EQ(filesIn(dir.path()).size(), 12);
    mat_t *mat = Mat_Open(QFile::encodeName(dir.file("signal0.mat")).constData(), MAT_ACC_RDONLY);
    ASSERT_TRUE(mat);
    matvar_t *f = Mat_VarRead(mat, "f");
    matvar_t *t = Mat_VarRead(mat, "t");
    ASSERT_TRUE(f && t);
    EXPECT_EQ(f->dims[0] * f->dims[1], 801u);
    EXPECT_DOUBLE_EQ(static_cast<const double *>(f->data)[1], 6.25);
    ASSERT_EQ(t->dims[0] * t->dims[1], 3u);
    const auto *tv = static_cast<const double *>(t->data);
    EXPECT_NEAR(tv[1], 0.08, 1e-12);
    EXPECT_NEAR(tv[2], 0.16, 1e-12);
    Mat_VarFree(f);
    Mat_VarFree(t);
    Mat_Close(mat);
}

// A signal whose window holds no samples is refused before anything is computed, said as
// such: it was said to be shorter than nperseg, which no value of the field could mend.
TEST(ToolboxStftBatch, ASignalWithoutSamplesIsNamedAsSuch)
{
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{1000, 1500}, {2500, 2500}}));
    model->baseindex = 0;
    test::TempDir dir;
    const RunSeen seen = runBatch(model, stftRecord(1, dir.path()), &RunBatch::runstft);
    EXPECT_EQ(seen.problem, "signal1: the signal window holds no samples.");
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// A trace in nA: every value of its maps lies below 0, under the colour scale's fixed
// lower end. The bar sorts the range as matplotlib's does and the files are written (the
// figure of every signal failed, and with it the run).
TEST(ToolboxStftBatch, MapsWhoseValuesAllLieBelowZeroAreWritten)
{
    std::vector<float> samples = test::plantedSamples(6000, 3000);
    for (float &v : samples)
        v *= 0.001f;
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2500, 3500}}));
    test::TempDir dir;
    const RunSeen seen = runBatch(model, stftRecord(1, dir.path()), &RunBatch::runstft);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"signal0.npy.npz", "signal0_stft.svg", "signal0_stft.tif"}));
}

// A trace with more signals than the batch runs side by side: two poolfuls and two.
Record manySignalsRecord()
{
    const int n = 2 * QThread::idealThreadCount() + 2;
    std::vector<std::pair<qint64, qint64>> spans;
    for (int k = 0; k < n; ++k)
        spans.emplace_back(1000 + 1500 * k, 2000 + 1500 * k);
    return test::traceRecord(test::plantedSamples(1500 * n + 2000, 1500), kRate, spans);
}

std::shared_ptr<SignalModel> manySignals() { return nanoporestore::initdata(manySignalsRecord()); }

// The signals whose files are in a folder, and whether each one has both figures.
QStringList stftSignalsIn(const QString &folder)
{
    QStringList keys;
    for (const QString &f : filesIn(folder)) {
        const QString key = f.section(u'.', 0, 0).section(u'_', 0, 0);
        if (!keys.contains(key))
            keys << key;
    }
    for (const QString &key : keys)
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(key + "_stft.svg")) &&
                    QFileInfo::exists(QDir(folder).filePath(key + "_stft.tif")))
            << key.toStdString();
    return keys;
}

// A stop after the first signal: the signals begun (at most one per thread) are
// finished, the others are not begun, and the report says how many were written.
TEST(ToolboxStftBatch, AStopMidwayWritesOnlyTheSignalsBegunAndSaysHowMany)
{
    const auto model = manySignals();
    test::TempDir dir;
    RunBatch runner(model, stftRecord(1, dir.path()));
    RunSeen seen;
    QObject::connect(&runner, &RunBatch::_trigger, [&](int p) {
        seen.progress.push_back(p);
        runner.requestStop();
    });
    QObject::connect(&runner, &RunBatch::filesreport, [&](const QStringList &w, const QString &p) {
        seen.written = w;
        seen.problem = p;
    });
    runner.runstft();
    const QStringList keys = stftSignalsIn(dir.path());
    EXPECT_GE(keys.size(), 1);
    EXPECT_LE(keys.size(), QThread::idealThreadCount());
    EXPECT_LT(keys.size(), model->size());
    // Each signal's figures and its archive.
    EXPECT_EQ(seen.written.size(), 3 * keys.size());
    EXPECT_EQ(filesIn(dir.path()).size(), 3 * keys.size());
    EXPECT_EQ(seen.problem, QStringLiteral("The run was stopped. The files of %1 signal(s) were written.").arg(keys.size()));
    // Nothing of the signals not begun, nor of their stages, is left.
    for (const QString &f : filesIn(dir.path()))
        EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString();
}

// ---- the thread-pool STFT tasks -------------------------------------------------------------

struct WorkerSeen {
    std::vector<int> progress;
    QString error;
};

// Starts a WorkerSTFT and waits for its thread's end.
WorkerSeen runWorker(std::shared_ptr<SignalModel> model, Record parm)
{
    toolwithworker::WorkerSTFT worker(std::move(model), std::move(parm));
    WorkerSeen seen;
    QObject::connect(&worker, &toolwithworker::WorkerSTFT::_trigger, [&](int p) { seen.progress.push_back(p); });
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    if (!worker.isFinished())
        loop.exec();
    worker.wait();
    QCoreApplication::processEvents();
    seen.error = worker.task.error;
    EXPECT_EQ(worker.task.pool.maxThreadCount(), 10);
    return seen;
}

// A segment of any length is cut to each signal's, as SciPy's stft cuts it: the record's
// check used to transform nperseg zeros, so a few digits too many in the field asked for
// that much memory (the run failed, or took all memory for one check). The batch and the
// thread-pool tasks write the maps of nperseg = each signal's length.
TEST(ToolboxStftBatch, AnyLongSegmentIsCutToEachSignalWithoutATransformOfItsLength)
{
    const auto model = fourSignals();
    test::TempDir huge, tasks, own;
    const qint64 nperseg = 4000000000000000000;
    const RunSeen seen = runBatch(model, stftRecord(1, huge.path(), nperseg), &RunBatch::runstft);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    const WorkerSeen task = runWorker(model, stftRecord(1, tasks.path(), nperseg));
    EXPECT_TRUE(task.error.isEmpty()) << task.error.toStdString();
    runBatch(model, stftRecord(1, own.path(), 10000), &RunBatch::runstft);
    ASSERT_EQ(filesIn(huge.path()).size(), 12);
    ASSERT_EQ(filesIn(tasks.path()), filesIn(huge.path()));
    for (const char *name : {"signal0.npy.npz", "signal3.npy.npz"}) {
        const QString out = test::runPython("import numpy as np, sys\n"
                                            "a, b, c = (np.load(p) for p in sys.argv[1:4])\n"
                                            "print(all(np.array_equal(a[k], c[k]) and np.array_equal(b[k], c[k]) for k in ['t', 'f', 'amp']))\n",
                                            {huge.file(name), tasks.file(name), own.file(name)});
        EXPECT_EQ(out.trimmed(), "True") << name;
    }
}

// The tasks write what the sequential batch writes, for the signals the record selects;
// progress follows each signal's place when it is queued.
TEST(ToolboxStftTasks, TheSelectedSignalsFilesAsTheBatchWritesThem)
{
    const auto model = fourSignals();
    test::TempDir tasks, batch;
    const WorkerSeen seen = runWorker(model, stftRecord(2, tasks.path()));
    EXPECT_TRUE(seen.error.isEmpty()) << seen.error.toStdString();
    EXPECT_EQ(seen.progress, (std::vector<int>{25, 50}));
    runBatch(model, stftRecord(2, batch.path()), &RunBatch::runstft);
    ASSERT_EQ(filesIn(tasks.path()), filesIn(batch.path()));
    for (const char *name : {"signal1.npy.npz", "signal2.npy.npz"}) {
        const QString out = test::runPython("import numpy as np, sys\n"
                                            "a, b = np.load(sys.argv[1]), np.load(sys.argv[2])\n"
                                            "print(all(np.array_equal(a[k], b[k]) for k in ['t', 'f', 'amp', 'rawdata']))\n",
                                            {tasks.file(name), batch.file(name)});
        EXPECT_EQ(out.trimmed(), "True") << name;
    }
}

// A task's MATLAB file holds t, f and amp, the batch's the samples ("rawdata") too.
TEST(ToolboxStftTasks, TheMatlabFileOfATaskHoldsNoSamples)
{
    const auto model = fourSignals();
    test::TempDir tasks, batch;
    Record parm = stftRecord(2, tasks.path());
    parm.insert("suffix", ".mat");
    EXPECT_TRUE(runWorker(model, parm).error.isEmpty());
    parm.insert("folder", batch.path());
    runBatch(model, parm, &RunBatch::runstft);
    const auto variables = [](const QString &file) {
        QStringList names;
        mat_t *mat = Mat_Open(QFile::encodeName(file).constData(), MAT_ACC_RDONLY);
        EXPECT_TRUE(mat) << file.toStdString();
        if (!mat)
            return names;
        while (matvar_t *v = Mat_VarReadNextInfo(mat)) {
            names << QString::fromLatin1(v->name);
            Mat_VarFree(v);
        }
        Mat_Close(mat);
        names.sort();
        return names;
    };
    EXPECT_EQ(variables(tasks.file("signal1.mat")), (QStringList{"amp", "f", "t"}));
    EXPECT_EQ(variables(batch.file("signal1.mat")), (QStringList{"amp", "f", "rawdata", "t"}));
}

TEST(ToolboxStftTasks, NothingSelectedOrARefusedRecordQueuesNothing)
{
    const auto model = fourSignals();
    test::TempDir dir;
    WorkerSeen seen = runWorker(model, stftRecord(0, dir.path()));
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_TRUE(seen.error.isEmpty());
    seen = runWorker(model, stftRecord(1, dir.path(), 0));
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_TRUE(seen.error.contains("nperseg")) << seen.error.toStdString();
    seen = runWorker(model, stftRecord(1, dir.file("missing")));
    EXPECT_TRUE(seen.error.contains("path")) << seen.error.toStdString();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// A stop asked before the worker's thread gets to the batch holds for it: no task begins.
TEST(ToolboxStftTasks, AStopAskedBeforeTheBatchBeginsWritesNothing)
{
    test::TempDir dir;
    toolwithworker::WorkerSTFT worker(fourSignals(), stftRecord(1, dir.path()));
    worker.task.requestStop();
    worker.start();
    worker.wait();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    // The request ends with that batch: the next one runs.
    worker.start();
    worker.wait();
    EXPECT_EQ(filesIn(dir.path()).size(), 12);
}

// A signal whose transform fails leaves none of its files; the others are written.
TEST(ToolboxStftTasks, OneFailingSignalLeavesTheOthers)
{
    test::TempDir dir;
    const auto parm = std::make_shared<const Record>(stftRecord(1, dir.path()));
    // A signal without samples has no map to draw.
    toolwithworker::Thread faint(std::vector<double>(), kRate, "signal7", parm);
    std::vector<double> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 120 + 40 * std::sin(double(i) / 7);
    toolwithworker::Thread fine(samples, kRate, "signal8", parm);
    faint.run();
    fine.run();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"signal8.npy.npz", "signal8_stft.svg", "signal8_stft.tif"}));
}

// ---- the superlet batch ---------------------------------------------------------------------

Record superletRecord(const QString &folder, bool adaptive, bool basenorm)
{
    return Record{{"input", 1},   {"tofigure", true}, {"tofile", true}, {"folder", folder}, {"suffix", ".npy"},
                  {"superletsparm", Record{{"ds", 20}, {"endfs", 2000}, {"basenorm", basenorm}, {"adaptive", adaptive},
                                           {"order_max", 5}, {"order_min", 1}, {"c_1", 3}}}};
}

// The batch figures of a map: the STFT mesh is Gouraud-shaded (one picture in the SVG,
// where cells were drawn one by one) and both colour bars carry a log locator on their
// short axis (its tick 0.1 labelled beside the bar); the recurrence plot has no bar.
TEST(ToolboxBatchFigures, TheMapsAreShadedAndTheirBarsCarryALogLocator)
{
    const auto model = fourSignals();
    test::TempDir dir;
    Record stft = stftRecord(1, dir.path());
    stft.insert("tofile", false);
    runBatch(model, stft, &RunBatch::runstft);
    Record superlets = superletRecord(dir.path(), true, true);
    superlets.insert("tofile", false);
    runBatch(model, superlets, &RunBatch::runsuperlets);
    runBatch(model, Record{{"input", 1}, {"tofigure", true}, {"tofile", false}, {"folder", dir.path()},
                           {"suffix", ".npy"}, {"plotparm", Record{{"pixel", "64"}}}},
             &RunBatch::runRecurrencePlot);
    const auto svg = [&](const char *name) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(f.readAll());
    };
    EXPECT_EQ(svg("signal0_stft.svg").count("<image"), 1);
    for (const char *name : {"signal0_stft.svg", "signal0_superlets.svg"})
        EXPECT_TRUE(svg(name).contains(">0.1</text>")) << name;
    EXPECT_FALSE(svg("signal0_replot.svg").contains(">0.1</text>"));
}

TEST(ToolboxSuperletBatch, MapsEqualTheNumpyReference)
{
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2400}, {4300, 4500}}));
    QFile script(QStringLiteral(QT_TESTCASE_SOURCEDIR "/velmora/toolbox/superlet_reference.py"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString reference = QString::fromUtf8(script.readAll());
    for (const bool adaptive : {true, false}) {
        test::TempDir dir;
        const RunSeen seen = runBatch(model, superletRecord(dir.path(), adaptive, adaptive), &RunBatch::runsuperlets);
        EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
        EXPECT_EQ(filesIn(dir.path()).size(), 6);
        const QStringList out = test::runPython(reference, {dir.file("signal1.npy.npz"), "10000", "20", "2000", "1", "5", "3",
                                                            adaptive ? "1" : "0", adaptive ? "1" : "0"})
                                    .split(' ');
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0], "True");
        EXPECT_LT(out[1].toDouble(), 1e-10) << adaptive;
    }
}

TEST(ToolboxSuperletBatch, BadSettingsComputeNothing)
{
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2400}}));
    struct Case {
        const char *key;
        Value value;
        const char *named;
    };
    const Case cases[] = {{"endfs", 6000, "endfs"}, {"ds", 0, "ds"}, {"order_max", 0, "order_max"},
                          {"c_1", 0, "c_1"}};
    for (const Case &c : cases) {
        test::TempDir dir;
        Record parm = superletRecord(dir.path(), true, true);
        parm.at("superletsparm").record().insert(c.key, c.value);
        const RunSeen seen = runBatch(model, parm, &RunBatch::runsuperlets);
        EXPECT_TRUE(seen.problem.startsWith(c.named)) << c.key << ": " << seen.problem.toStdString();
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << c.key;
    }
    // The dialog also offers ".csv" and ".xlsx", in which the map has no data file: the
    // figures are written, nothing else, and the run is no failure.
    for (const char *suffix : {".csv", ".xlsx"}) {
        test::TempDir dir;
        Record parm = superletRecord(dir.path(), true, true);
        parm.insert("suffix", suffix);
        const RunSeen seen = runBatch(model, parm, &RunBatch::runsuperlets);
        EXPECT_TRUE(seen.problem.isEmpty()) << suffix << ": " << seen.problem.toStdString();
        EXPECT_EQ(filesIn(dir.path()), (QStringList{"signal0_superlets.svg", "signal0_superlets.tif"})) << suffix;
    }
}

// Superlet maps and spectral densities go side by side only as many as their memory
// allows: a map of the dialog's 1000 frequencies over 10^5 samples takes some 4 GB with
// its figure and file, and a batch of such signals, one per core, ran out of memory and
// the program was killed.
TEST(ToolboxSuperletBatch, LargeMapsGoSideBySideOnlyAsTheirMemoryAllows)
{
    struct Case {
        double each, budget;
        int cores, want;
    };
    const Case cases[] = {{1e6, 6e9, 15, 15}, {1e9, 6e9, 15, 6}, {4e9, 6e9, 15, 1}, {8e9, 6e9, 15, 1},
                          {0, 6e9, 8, 8},     {1e9, 6e9, 4, 4},  {1e9, 6e9, 0, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(toolwithworker::signalsSideBySide(c.each, c.budget, c.cores), c.want)
            << c.each << " " << c.budget << " " << c.cores;
    // The working memory counts the map several times over (its figure and its file):
    // one map of 1000 x 4 x 10^4 cells (320 MB) was seen to peak at 1.43 GB.
    EXPECT_GE(toolwithworker::superletBytes(40000, 1000), 1.43e9);
    EXPECT_LT(toolwithworker::superletBytes(40000, 1000), 3e9);
    EXPECT_EQ(toolwithworker::superletBytes(0, 1000), 0);
    // So do spectral densities, by the longer of the window and the transform: an nfft
    // of 10^7 was seen to peak at 230 MB, and one of 10^8 (a few digits too many) takes
    // some 2.4 GB a signal.
    EXPECT_GE(toolwithworker::psdBytes(3000, 10000000), 2.3e8);
    EXPECT_LT(toolwithworker::psdBytes(3000, 10000000), 5e8);
    EXPECT_EQ(toolwithworker::psdBytes(10000000, 256), toolwithworker::psdBytes(3000, 10000000));
}

// One sample that is no number spreads through every frequency's transform: the map of
// such a signal is NaN throughout. The batch wrote it as an empty figure and said it had
// finished; the current signal's map said only that its image held no finite value.
TEST(ToolboxSuperletBatch, SignalsWhoseSamplesAreNotNumbersSayWhy)
{
    for (const float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        std::vector<float> samples = test::plantedSamples(6000, 3000);
        samples[2150] = bad;
        const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2400}}));
        test::TempDir dir;
        const RunSeen seen = runBatch(model, superletRecord(dir.path(), true, true), &RunBatch::runsuperlets);
        EXPECT_TRUE(seen.problem.startsWith("signal0: ")) << seen.problem.toStdString();
        EXPECT_TRUE(seen.problem.contains("not numbers")) << seen.problem.toStdString();
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << bad;
    }
    std::vector<float> samples = test::plantedSamples(12000, 3000);
    samples[3000] = std::nanf("");
    test::Toolbox t;
    t->initdata(test::traceRecord(samples, kRate, {{2500, 3500}}));
    test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([&](nptbdialog::SuperletsparamEditerDialog &d) {
        d.lineEdit_ds->setText("10");
        d.lineEdit_endfs->setText("2000");
    });
    t->actioncontainer["actionSuperlets"]->trigger();
    EXPECT_TRUE(t->linecontainer.isEmpty());
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_TRUE(t.dialogs->boxes[0].text.contains("not numbers")) << t.dialogs->boxes[0].text.toStdString();
}

// ---- the stand-alone STFT program ------------------------------------------------------------

TEST(ToolboxStftProgram, WritesTheAnalysedSignalsOfAModelFile)
{
    const std::vector<float> samples = test::plantedSamples(20000, 6000);
    auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{1000, 4000}, {6000, 9000}, {12000, 16000}}));
    for (const char *key : {"signal0", "signal2"})
        model->at(key).setSignal(frame::DataFrame::fromColumns(
            {{frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{0.0})}}));
    test::TempDir dir, older;
    model->savemodelv2(dir.file("m.vlmmd"));
    model->savemodel(older.file("m.vlmmd"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Either layout: the older one as its records stand, the current one through the model reader.
    for (const test::TempDir *d : {&older, &dir}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMORA_STFT_PROGRAM), {d->file("m.vlmmd")});
        ASSERT_TRUE(p.waitForStarted());
        p.write("\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
                  "process in Signal0\nprocess in Signal2\nFinished!\nPress <enter>");
        EXPECT_EQ(filesIn(d->path()), (QStringList{"m.vlmmd", "signal0_rawdata.npy", "signal0_result.npy", "signal0_stft.tif",
                                                   "signal2_rawdata.npy", "signal2_result.npy", "signal2_stft.tif"}));
    }
    // The result table is SciPy's stft of the signal's own samples (nperseg 1024).
    const QString out = test::runPython(
        "import numpy as np, sys\n"
        "from scipy import signal\n"
        "raw = np.load(sys.argv[1]); res = np.load(sys.argv[2])\n"
        "f, t, Z = signal.stft(raw[:, 1], 10000.0, nperseg=1024)\n"
        "amp = 10 * np.log(np.abs(Z)); ok = np.isfinite(amp)\n"
        "print(raw.shape, res.dtype, res.shape == (len(f) + 1, len(t) + 1), res[0, 0] == 0,\n"
        "      np.allclose(res[0, 1:], t), np.allclose(res[1:, 0], f),\n"
        "      np.allclose(res[1:, 1:][ok], amp[ok], rtol=1e-10, atol=0), np.allclose(raw[:, 0], np.arange(len(raw)) / 1e4))\n",
        {dir.file("signal2_rawdata.npy"), dir.file("signal2_result.npy")});
    EXPECT_EQ(out.trimmed(), "(4000, 2) float64 True True True True True True");
    // A file the reader refuses ends the program with its message and status 1.
    test::writeBytes(dir.file("bad.vlmmd"), "not a model");
    QProcess bad;
    bad.setProcessEnvironment(env);
    bad.start(QStringLiteral(VELMORA_STFT_PROGRAM), {dir.file("bad.vlmmd")});
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_EQ(bad.exitCode(), 1);
}

// The program's reading of a model file of the older layout: its records in the order of
// their numbers (signal2 before signal10), the rate as stored, the whole trace and the
// file's folder; one work item per analysed signal, its samples from start to stop (cut at
// the trace's end, none for a start at its stop). A file of the current layout is read
// through the model reader; a record name without a number is refused.
TEST(ToolboxStftProgram, LoadmodelReadsTheOlderLayoutInTheOrderOfTheSignalNumbers)
{
    std::vector<float> samples(1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(i);
    auto model = nanoporestore::initdata(test::traceRecord(samples, 2500.0));
    const frame::DataFrame table = frame::DataFrame::fromColumns({{frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{0})}});
    struct Signal {
        qint64 number, start, stop;
        bool analysed;
    };
    for (const Signal &g : {Signal{0, 100, 300, true}, Signal{10, 500, 1150, true}, Signal{2, 400, 400, true},
                            Signal{3, 50, 60, false}}) {
        auto r = std::make_shared<nanoporestore::SignalRecord>();
        r->name = g.number;
        r->startindex = g.start;
        r->stopindex = g.stop;
        if (g.analysed)
            r->signal = table;
        model->set(QStringLiteral("signal%1").arg(g.number), nanoporestore::SignalArray(r));
    }
    test::TempDir dir;
    model->savemodel(dir.file("older.vlmmd"));
    const toolwithworker::LoadedModel loaded = toolwithworker::loadmodel(dir.file("older.vlmmd"));
    std::vector<qint64> numbers;
    for (const nanoporestore::SignalRecord &r : loaded.datalist)
        numbers.push_back(r.name);
    EXPECT_EQ(numbers, (std::vector<qint64>{0, 2, 3, 10}));
    EXPECT_EQ(loaded.fs, 2500.0);
    EXPECT_EQ(loaded.rawdata.toDoubleVector(), model->rawdata()->toDoubleVector());
    EXPECT_EQ(loaded.folder, dir.path());
    const std::vector<toolwithworker::StftItem> items =
        toolwithworker::splitdata(loaded.fs, loaded.rawdata, loaded.datalist, loaded.folder);
    ASSERT_EQ(items.size(), 3u);
    struct Want {
        const char *name;
        size_t size;
        double first;
    };
    const Want want[] = {{"0", 200, 100}, {"2", 0, 0}, {"10", 500, 500}};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(items[i].name, want[i].name);
        ASSERT_EQ(items[i].rawdata.size(), want[i].size);
        if (want[i].size) {
            EXPECT_EQ(items[i].rawdata.front(), want[i].first);
            EXPECT_EQ(items[i].rawdata.back(), want[i].first + double(want[i].size) - 1);
        }
        EXPECT_EQ(items[i].fs, 2500.0);
        EXPECT_EQ(items[i].folder, dir.path());
    }

    // A file that holds only what this reading takes: no version, the trace under "data".
    {
        h5::File f = h5::File::create(dir.file("bare.vlmmd"));
        const h5::Group raw = f.root().createGroup("rawdata");
        raw.createArray("data", std::vector<double>{5, 6, 7, 8, 9});
        raw.attrs().writeDouble("fs", 100.0);
        const h5::Group sig = f.root().createGroup("signal");
        sig.attrs().write("signal1", Record{{"startindex", 1}, {"stopindex", 4}, {"name", 1},
                                            {"signal", Record{{"columns", QStringList{"marker"}}, {"dtypes", QStringList{"float64"}},
                                                              {"index", List{Value(0)}}, {"data", List{Value(List{Value(0.0)})}}}}});
        f.close();
    }
    const toolwithworker::LoadedModel bare = toolwithworker::loadmodel(dir.file("bare.vlmmd"));
    const std::vector<toolwithworker::StftItem> one = toolwithworker::splitdata(bare.fs, bare.rawdata, bare.datalist, bare.folder);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].rawdata, (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(one[0].fs, 100.0);

    model->savemodelv2(dir.file("current.vlmmd"));
    const toolwithworker::LoadedModel current = toolwithworker::loadmodel(dir.file("current.vlmmd"));
    numbers.clear();
    for (const nanoporestore::SignalRecord &r : current.datalist)
        numbers.push_back(r.name);
    EXPECT_EQ(numbers, (std::vector<qint64>{0, 10, 2, 3}));   // the model's own order

    model->set("signalX", nanoporestore::SignalArray(std::make_shared<nanoporestore::SignalRecord>()));
    model->savemodel(dir.file("badname.vlmmd"));
    EXPECT_THROW(toolwithworker::loadmodel(dir.file("badname.vlmmd")), ValueError);
    test::writeBytes(dir.file("bad.vlmmd"), "not a model");
    EXPECT_ANY_THROW(toolwithworker::loadmodel(dir.file("bad.vlmmd")));
}

// One signal of the stand-alone STFT program whose files cannot be written whole (the
// process may write no file past 64 kB, as a full disk stops a write): the error names
// the file of the folder that could not be written, never the hidden stage the signal's
// files are made in, and the files of an earlier run stay as they were with nothing
// left beside them. (In this process: the figure is drawn on Qt's threads, which a
// forked child lacks.)
TEST(StftProgram, AFileThatCannotBeWrittenIsNamedAndTheEarlierRunKept)
{
    test::TempDir tmp;
    const QString folder = tmp.path();
    toolwithworker::StftItem item;
    item.fs = 10000;
    item.name = QStringLiteral("1");
    item.folder = folder;
    item.rawdata.resize(100000);
    for (size_t i = 0; i < item.rawdata.size(); ++i) item.rawdata[i] = std::sin(double(i) * 0.37) + double(i % 7);
    const QStringList names{"signal1_stft.tif", "signal1_rawdata.npy", "signal1_result.npy"};
    for (const QString &name : names) test::writeBytes(folder + u'/' + name, "earlier run");
    QString said;
    {
        struct rlimit was {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = was;
        small.rlim_cur = 64 << 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        try {
            toolwithworker::runstftitem(item);
        } catch (const Error &e) {
            said = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_TRUE(said.contains(folder + u'/') && !said.contains(".velmora-stage")) << said.toStdString();
    for (const QString &name : names)
        EXPECT_EQ(test::readBytes(folder + u'/' + name), "earlier run") << name.toStdString();
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names) left.removeOne(name);
    EXPECT_EQ(left, QStringList());
}

// ---- the recurrence-plot batch -----------------------------------------------------------------

Record rcplotRecord(qint64 input, const QString &folder, const QString &pixel)
{
    return Record{{"input", input},   {"tofigure", true}, {"tofile", true}, {"folder", folder}, {"suffix", ".npy"},
                  {"plotparm", Record{{"pixel", pixel}}}};
}

TEST(ToolboxRecurrenceBatch, ImagesEqualTheNumpyReference)
{
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2200}, {4300, 4400}}));
    test::TempDir dir;
    const RunSeen seen = runBatch(model, rcplotRecord(1, dir.path(), "0"), &RunBatch::runRecurrencePlot);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"signal0.npy.npz", "signal0_replot.svg", "signal0_replot.tif",
                                                "signal1.npy.npz", "signal1_replot.svg", "signal1_replot.tif"}));
    // The samples the plot was made from, for the reference.
    test::TempDir ref;
    const std::vector<double> x = model->getrawdata(2100, 2200).toDoubleVector();
    SignalModel::savearrays(".npy", ref.file("x.npy"), {{"x", x, {x.size()}}});
    const QString script =
        "import numpy as np, sys\n"
        "x = np.load(sys.argv[2])['x']\n"
        "z = (x - x.mean()) / x.std()\n"
        "d = np.abs(z[:, None] - z[None, :])\n"
        "want = ((d < np.percentile(d, 20)) * 255).astype(np.uint8)\n"
        "img = np.load(sys.argv[1])['img']\n"
        "print(img.dtype, img.shape[0], img.shape[1], bool((img == want).all()))\n";
    EXPECT_EQ(test::runPython(script, {dir.file("signal0.npy.npz"), ref.file("x.npy.npz")}).trimmed(),
              QStringLiteral("uint8 %1 %1 True").arg(x.size()));
    // A chosen side resamples by the nearest pixel: only 0 and 255 remain.
    test::TempDir small;
    runBatch(model, rcplotRecord(1, small.path(), "128"), &RunBatch::runRecurrencePlot);
    EXPECT_EQ(test::runPython("import numpy as np, sys\n"
                              "img = np.load(sys.argv[1])['img']\n"
                              "print(img.shape, sorted(set(img.ravel().tolist())))\n",
                              {small.file("signal1.npy.npz")})
                  .trimmed(),
              "(128, 128) [0, 255]");
    // A side that is no number names the field and computes nothing.
    test::TempDir bad;
    const RunSeen refused = runBatch(model, rcplotRecord(1, bad.path(), "big"), &RunBatch::runRecurrencePlot);
    EXPECT_TRUE(refused.problem.startsWith("pixel: signal0")) << refused.problem.toStdString();
    EXPECT_TRUE(filesIn(bad.path()).isEmpty());
}

// A window the plot cannot standardise ends the run naming the signal and what is wrong
// with its samples, no file written: a NaN or an infinity was said to make the samples
// all equal.
TEST(ToolboxRecurrenceBatch, WindowsThatCannotBeStandardisedSayWhy)
{
    const struct {
        float value;
        const char *says;
    } cases[] = {{0.0f, "are all equal"}, {std::nanf(""), "are not numbers"}, {INFINITY, "are not numbers"}};
    for (const auto &c : cases) {
        std::vector<float> samples = test::plantedSamples(6000, 3000);
        for (int i = 2100; i < 2200; ++i)
            samples[size_t(i)] = c.value == 0.0f ? 5.0f : (i == 2150 ? c.value : samples[size_t(i)]);
        const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2200}}));
        model->baseindex = 0;
        test::TempDir dir;
        const RunSeen seen = runBatch(model, rcplotRecord(1, dir.path(), "0"), &RunBatch::runRecurrencePlot);
        EXPECT_TRUE(seen.problem.startsWith("signal0: ")) << seen.problem.toStdString();
        EXPECT_TRUE(seen.problem.contains(c.says)) << seen.problem.toStdString();
        EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << c.says;
    }
}

// The MATLAB files of the batch and of the current signal hold "img" as uint8, as
// SciPy's savemat writes the uint8 image (and as the NumPy archive holds it): they held
// doubles.
TEST(ToolboxRecurrenceBatch, MatlabFilesHoldTheImageAsBytes)
{
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    const auto model = nanoporestore::initdata(test::traceRecord(samples, kRate, {{2100, 2200}, {4300, 4400}}));
    test::TempDir npz, mat, current;
    runBatch(model, rcplotRecord(1, npz.path(), "64"), &RunBatch::runRecurrencePlot);
    Record parm = rcplotRecord(1, mat.path(), "64");
    parm.insert("suffix", ".mat");
    const RunSeen seen = runBatch(model, parm, &RunBatch::runRecurrencePlot);
    EXPECT_TRUE(seen.problem.isEmpty()) << seen.problem.toStdString();
    parm.insert("input", 0);
    parm.insert("folder", current.path());
    parm.insert("tofigure", false);
    model->setCurrentindex(QStringLiteral("signal1"));
    model->rcplot(parm);
    const QString script =
        "import numpy as np, scipy.io as sio, sys\n"
        "for mat, npz in ((sys.argv[1], sys.argv[2]), (sys.argv[3], sys.argv[4])):\n"
        "    img = sio.loadmat(mat)['img']\n"
        "    want = np.load(npz)['img']\n"
        "    print(img.dtype, img.shape, bool((img == want).all()))\n";
    EXPECT_EQ(test::runPython(script, {mat.file("signal0.mat"), npz.file("signal0.npy.npz"), current.file("signal1.mat"),
                                       npz.file("signal1.npy.npz")})
                  .trimmed(),
              "uint8 (64, 64) True\nuint8 (64, 64) True");
}

// ---- the launches from the window -------------------------------------------------------------

struct FrequencyToolbox : test::Toolbox {
    FrequencyToolbox()
    {
        const std::vector<float> samples = test::plantedSamples(12000, 3000);
        w->initdata(test::traceRecord(samples, kRate, {{2500, 3500}, {5500, 6800}}));
    }
};

// Every time-frequency map the toolbox's windows show has a height; the frequency span
// of each map of one row is handed to `oneRow`.
void expectMapsWithHeight(FrequencyToolbox &t, const std::function<void(double low, double high)> &oneRow)
{
    for (const QPointer<QWidget> &w : t->linecontainer.values()) {
        auto *fig = qobject_cast<vlmfig::Fig2DCore *>(w.data());
        ASSERT_NE(fig, nullptr);
        auto image = std::dynamic_pointer_cast<vlmfig::VlmImshow>(fig->element("ax1", "image1"));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->extent());
        const auto &e = *image->extent();
        EXPECT_GT(e[3] - e[2], 0) << fig->windowTitle().toStdString();
        if (image->zdata().size() == 1) oneRow(e[2], e[3]);
    }
}

TEST(ToolboxFrequencyLaunch, PsdOfTheCurrentSignalAndOfAllSignals)
{
    FrequencyToolbox t;
    test::TempDir dir;
    QAction *psd = t->actioncontainer["actionPSD"];
    ASSERT_TRUE(psd->isEnabled());
    // Cancel starts nothing.
    test::answerDialog<PsdParamEditerDialog>({}, false);
    psd->trigger();
    EXPECT_TRUE(t->linecontainer.isEmpty());
    EXPECT_FALSE(t->batchRunning());
    // The current signal: its chart in a window of the toolbox's own, its table in the folder.
    test::answerDialog<PsdParamEditerDialog>([&](PsdParamEditerDialog &d) {
        d.lineEdit->setText(dir.path());
        d.comboBox_suffix->setCurrentText(".csv");
    });
    psd->trigger();
    ASSERT_EQ(t->linecontainer.size(), 1);
    const QString title = t->linecontainer.keys().front();
    EXPECT_TRUE(title.startsWith("signal0_PSD")) << title.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.file("signal0.csv")));
    EXPECT_EQ(t->statusbar->currentMessage(), "PSD analysis Finished!");
    // All signals: a batch on the worker thread, the batch actions off until it ends.
    test::TempDir batch;
    test::answerDialog<PsdParamEditerDialog>([&](PsdParamEditerDialog &d) {
        d.lineEdit->setText(batch.path());
        d.comboBox_input->setCurrentIndex(1);
        d.comboBox_suffix->setCurrentText(".npy");
    });
    psd->trigger();
    EXPECT_FALSE(psd->isEnabled());
    ASSERT_TRUE(test::waitForBatch(*t.w));
    EXPECT_TRUE(psd->isEnabled());
    EXPECT_EQ(filesIn(batch.path()), (QStringList{"signal0.npy", "signal0_psd.tif", "signal1.npy", "signal1_psd.tif"}));
    EXPECT_TRUE(t.dialogs->showed("Finished: 4 files written."));
    // Closing the chart forgets it.
    t->deletefig(title);
    EXPECT_TRUE(t->linecontainer.isEmpty());
}

// Cancel once the first signal is done: the status bar says the run was stopped and
// how many signals' files are in the folder.
TEST(ToolboxFrequencyLaunch, CancelSaysHowManySignalsWereWritten)
{
    test::Toolbox t;
    t->initdata(manySignalsRecord());
    test::TempDir dir;
    test::answerDialog<STFTparamEditerDialog>([&](STFTparamEditerDialog &d) {
        d.comboBox_input->setCurrentIndex(1);
        d.lineEdit->setText(dir.path());
        d.lineEdit_nperseg->setText("128");
    });
    bool cancelled = false;
    QObject::connect(t->statusbar->progressbar, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && !cancelled) {
            cancelled = true;
            QTest::mouseClick(t->stopButton, Qt::LeftButton);
        }
    });
    t->actioncontainer["actionSTFT"]->trigger();
    ASSERT_TRUE(t->batchRunning());
    ASSERT_TRUE(test::waitForBatch(*t.w));
    EXPECT_TRUE(cancelled);
    const QStringList keys = stftSignalsIn(dir.path());
    EXPECT_GE(keys.size(), 1);
    EXPECT_EQ(t->statusbar->currentMessage(),
              QStringLiteral("The run was stopped. The files of %1 signal(s) were written.").arg(keys.size()));
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

// Closing the toolbox while a batch of long superlet maps runs drops the maps under way,
// their files unwritten, and the window goes at once: every map begun (one per core) was
// finished first, and the application was frozen until the last one was done (eight
// maps of 10^5 samples: almost two minutes). Neither a file nor a stage folder is left.
TEST(ToolboxFrequencyLaunch, ClosingDuringABatchDropsTheSignalsUnderWay)
{
    test::Toolbox t;
    const int n = 4, length = 40000;
    std::vector<std::pair<qint64, qint64>> spans;
    for (int k = 0; k < n; ++k)
        spans.emplace_back(1000 + (length + 1000) * k, 1000 + (length + 1000) * k + length);
    t->initdata(test::traceRecord(test::plantedSamples((length + 1000) * n + 2000, 1500), kRate, spans));
    test::TempDir dir;
    test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([&](nptbdialog::SuperletsparamEditerDialog &d) {
        d.comboBox_input->setCurrentIndex(1);
        d.lineEdit->setText(dir.path());
    });
    t->actioncontainer["actionSuperlets"]->trigger();
    ASSERT_TRUE(t->batchRunning());
    QPointer<QThread> worker = t->thread;
    // The maps are under way once their stage folders are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filesIn(dir.path()).isEmpty(); }, 30000));
    delete t.w.data();
    EXPECT_TRUE(worker.isNull() || worker->isFinished());
    QTest::qWait(50);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(' ').toStdString();
}

TEST(ToolboxFrequencyLaunch, StftOfTheCurrentSignalOpensItsMap)
{
    FrequencyToolbox t;
    test::answerDialog<STFTparamEditerDialog>([&](STFTparamEditerDialog &d) {
        d.checkBox_2->setChecked(false);
        d.lineEdit_nperseg->setText("128");
    });
    t->actioncontainer["actionSTFT"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 1);
    EXPECT_TRUE(t->linecontainer.keys().front().startsWith("signal0_timefreq"));
    // A segment longer than the signal is cut to its length, as SciPy's stft does: the
    // map opens (it used to be refused).
    t.dialogs->boxes.clear();
    test::answerDialog<STFTparamEditerDialog>([&](STFTparamEditerDialog &d) {
        d.checkBox_2->setChecked(false);
        d.lineEdit_nperseg->setText("100000");
    });
    t->actioncontainer["actionSTFT"]->trigger();
    EXPECT_EQ(t->linecontainer.size(), 2);
    EXPECT_TRUE(t.dialogs->boxes.empty());
    // Segments of one sample give one frequency (0 Hz), drawn as a band about it: over
    // the extent of its first to its last frequency it had no height and showed nothing.
    test::answerDialog<STFTparamEditerDialog>([&](STFTparamEditerDialog &d) {
        d.checkBox_2->setChecked(false);
        d.lineEdit_nperseg->setText("1");
        d.comboBox_detrend->setCurrentIndex(2);   // a segment of one sample detrended is 0
    });
    t->actioncontainer["actionSTFT"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 3);
    EXPECT_TRUE(t.dialogs->boxes.empty());
    expectMapsWithHeight(t, [](double low, double high) {
        EXPECT_DOUBLE_EQ(low, -kRate / 2);
        EXPECT_DOUBLE_EQ(high, kRate / 2);
    });
}

TEST(ToolboxFrequencyLaunch, RecurrencePlotOfTheCurrentSignalAndOfAllSignals)
{
    test::Toolbox t;
    const std::vector<float> samples = test::plantedSamples(6000, 3000);
    t->initdata(test::traceRecord(samples, kRate, {{2100, 2200}, {4300, 4400}}));
    test::answerDialog<nptbdialog::RCplotparamEditerDialog>([&](nptbdialog::RCplotparamEditerDialog &d) {
        d.checkBox_2->setChecked(false);
        d.comboBox_window->setCurrentText("128");
    });
    t->actioncontainer["actionRCplots"]->trigger();
    ASSERT_EQ(t->linecontainer.keys(), QStringList{"signal0_replot"});
    const QPointer<QWidget> first = t->linecontainer.value("signal0_replot");
    // A second plot of the same signal opens a window of its own; the first stays open.
    test::answerDialog<nptbdialog::RCplotparamEditerDialog>([&](nptbdialog::RCplotparamEditerDialog &d) {
        d.checkBox_2->setChecked(false);
        d.comboBox_window->setCurrentText("128");
    });
    t->actioncontainer["actionRCplots"]->trigger();
    QTest::qWait(20);
    ASSERT_EQ(t->linecontainer.size(), 2);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    for (const QPointer<QWidget> &w : t->linecontainer.values()) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "signal0_replot");
    }
    // Closing a window forgets it, and only it.
    first->close();
    QTest::qWait(20);
    EXPECT_EQ(t->linecontainer.size(), 1);
    t->linecontainer.values().front()->close();
    QTest::qWait(20);
    EXPECT_TRUE(t->linecontainer.isEmpty());
    test::TempDir dir;
    test::answerDialog<nptbdialog::RCplotparamEditerDialog>([&](nptbdialog::RCplotparamEditerDialog &d) {
        d.comboBox_input->setCurrentIndex(1);
        d.lineEdit->setText(dir.path());
    });
    t->actioncontainer["actionRCplots"]->trigger();
    ASSERT_TRUE(test::waitForBatch(*t.w));
    EXPECT_EQ(filesIn(dir.path()).size(), 6);
    EXPECT_TRUE(t.dialogs->showed("Finished: 6 files written."));
}

// What the set-up dialogs let through and the analysis of the current signal cannot use
// ends in its message, with no window opened and no file written.
TEST(ToolboxFrequencyLaunch, ValuesTheDialogsPassOnAreRefusedByTheAnalysis)
{
    FrequencyToolbox t;
    test::TempDir dir;
    struct Case {
        const char *action, *named;
        std::function<void()> answer;
    };
    const Case cases[] = {
        {"actionPSD", "nfft",
         [] { test::answerDialog<PsdParamEditerDialog>([](PsdParamEditerDialog &d) { d.lineEdit_nfft->setText("0"); }); }},
        {"actionPSD", "missing",
         [&] {
             test::answerDialog<PsdParamEditerDialog>([&](PsdParamEditerDialog &d) {
                 d.lineEdit->setText(dir.file("missing"));
                 d.checkBox->setChecked(false);
             });
         }},
        {"actionSTFT", "nperseg",
         [] { test::answerDialog<STFTparamEditerDialog>([](STFTparamEditerDialog &d) { d.lineEdit_nperseg->setText("-5"); }); }},
        {"actionSuperlets", "order",
         [] {
             test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([](nptbdialog::SuperletsparamEditerDialog &d) {
                 d.lineEdit_ds->setText("10");
                 d.spinBox_order_min->setValue(9);
                 d.spinBox_order_max->setValue(3);
             });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        t.dialogs->boxes.clear();
        c.answer();
        t->actioncontainer[c.action]->trigger();
        EXPECT_TRUE(t->linecontainer.isEmpty());
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        EXPECT_TRUE(t.dialogs->boxes.back().text.contains(c.named)) << t.dialogs->boxes.back().text.toStdString();
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// A long map or plot of the current signal (its histogram too) runs behind a busy dialog, the window painting
// meanwhile; its Cancel stops the run, opens no window and says so.
TEST(ToolboxFrequencyLaunch, ALongMapOrPlotRunsBehindADialogWhoseCancelStopsIt)
{
    struct Case {
        const char *action, *label, *stopped;
        bool mayEndFirst;   // a run that can end before the dialog is seen
        std::function<void(const QString &folder)> answer;
        int longSignal = 0;   // samples of a signal over the whole trace (0: the two short ones)
    };
    // With their files: a stop before a file is written leaves the folder empty.
    const Case cases[] = {
        {"actionPSD", "Computing the spectral density...", "The spectral density was stopped.", false,
         [](const QString &folder) {
             test::answerDialog<PsdParamEditerDialog>([folder](PsdParamEditerDialog &d) {
                 d.lineEdit->setText(folder);
                 d.lineEdit_nfft->setText("8388608");
                 d.comboBox_suffix->setCurrentText(".csv");
             });
         }},
        {"actionSuperlets", "Computing the superlet map...", "The superlet map was stopped.", false,
         [](const QString &) {
             test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([](nptbdialog::SuperletsparamEditerDialog &d) {
                 d.lineEdit_ds->setText("1000");
                 d.lineEdit_endfs->setText("2000");
             });
         }},
        {"actionRCplots", "Computing the recurrence plot...", "The recurrence plot was stopped.", true,
         [](const QString &folder) {
             test::answerDialog<nptbdialog::RCplotparamEditerDialog>([folder](nptbdialog::RCplotparamEditerDialog &d) {
                 d.lineEdit->setText(folder);
                 d.comboBox_window->setCurrentText("128");
             });
         }},
        {"actionSTFT", "Computing the STFT map...", "The STFT map was stopped.", false,
         [](const QString &folder) {
             test::answerDialog<STFTparamEditerDialog>([folder](STFTparamEditerDialog &d) {
                 d.lineEdit->setText(folder);
                 d.lineEdit_nperseg->setText("64");
                 d.comboBox_suffix->setCurrentText(".npy");
             });
         },
         4000000},
        // The all-point histogram gathers the samples of a long signal behind the dialog.
        {"actionHistFig", "Computing the histogram...", "The histogram was stopped.", false, [](const QString &) {},
         16000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        FrequencyToolbox t;
        if (c.longSignal) {
            std::vector<float> samples(size_t(c.longSignal));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = 100.0f + float(i % 7);
            t->initdata(test::traceRecord(samples, kRate, {{0, c.longSignal}}));
        }
        test::TempDir folder;
        c.answer(folder.path());
        QString label;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *busy = qobject_cast<QProgressDialog *>(w); busy && busy->isVisible() && label.isEmpty()) {
                    label = busy->labelText();
                    if (auto *button = busy->findChild<QPushButton *>())
                        QTest::mouseClick(button, Qt::LeftButton);
                }
        });
        cancel.start(5);
        t->actioncontainer[c.action]->trigger();
        cancel.stop();
        if (label.isEmpty() && c.mayEndFirst)
            continue;
        EXPECT_EQ(label, c.label);
        EXPECT_TRUE(t->linecontainer.isEmpty());
        EXPECT_EQ(t->statusbar->currentMessage(), c.stopped);
        EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    }
}

TEST(ToolboxFrequencyLaunch, SuperletOfTheCurrentSignalOpensItsMap)
{
    FrequencyToolbox t;
    test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([&](nptbdialog::SuperletsparamEditerDialog &d) {
        d.lineEdit_ds->setText("10");
        d.lineEdit_endfs->setText("2000");
        d.spinBox_order_max->setValue(4);
    });
    t->actioncontainer["actionSuperlets"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 1);
    EXPECT_TRUE(t->linecontainer.keys().front().startsWith("signal0_timefreq"));
    // One frequency is one row of the map, drawn as a band about it: over the extent of
    // its first to its last frequency it had no height and the map showed nothing.
    test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([&](nptbdialog::SuperletsparamEditerDialog &d) {
        d.lineEdit_ds->setText("1");
        d.lineEdit_endfs->setText("2000");
        d.spinBox_order_max->setValue(4);
    });
    t->actioncontainer["actionSuperlets"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 2);
    expectMapsWithHeight(t, [](double low, double high) { EXPECT_DOUBLE_EQ((low + high) / 2, 2000); });
    // A frequency above half the rate names endfs and opens nothing.
    test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([&](nptbdialog::SuperletsparamEditerDialog &d) {
        d.lineEdit_ds->setText("10");
        d.lineEdit_endfs->setText("9000");
    });
    t->actioncontainer["actionSuperlets"]->trigger();
    EXPECT_EQ(t->linecontainer.size(), 2);
    ASSERT_FALSE(t.dialogs->boxes.empty());
    EXPECT_TRUE(t.dialogs->boxes.back().text.contains("endfs"));
}

// A toolbox closed from code or deleted later while the superlet map or the recurrence plot
// of its current signal is computed behind the busy dialog goes once the work has ended:
// it was deleted under the dialog's event loop, the dialog on the caller's stack with it.
struct GoingCase {
    const char *action;
    bool deleted;   // deleteLater, else close
};

class ToolboxGoingDuringAMap : public ::testing::TestWithParam<GoingCase> {};

TEST_P(ToolboxGoingDuringAMap, TheWindowGoesOnceTheWorkHasEnded)
{
    const GoingCase c = GetParam();
    FrequencyToolbox t;
    if (QString(c.action) == "actionSuperlets")
        test::answerDialog<nptbdialog::SuperletsparamEditerDialog>([](nptbdialog::SuperletsparamEditerDialog &d) {
            d.lineEdit_ds->setText("200");
            d.lineEdit_endfs->setText("2000");
        });
    else
        test::answerDialog<nptbdialog::RCplotparamEditerDialog>([](nptbdialog::RCplotparamEditerDialog &d) {
            d.checkBox_2->setChecked(false);
            d.comboBox_window->setCurrentText("128");
        });
    bool told = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *busy = qobject_cast<QProgressDialog *>(w); busy && busy->isVisible() && !told) {
                told = true;
                if (c.deleted)
                    t.w->deleteLater();
                else
                    t.w->close();
            }
    });
    poll.start(1);
    t->actioncontainer[c.action]->trigger();
    poll.stop();
    if (!told)
        GTEST_SKIP() << "the work ended before its dialog was seen";
    ASSERT_FALSE(t.w.isNull());
    EXPECT_EQ(t->linecontainer.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(t.w.isNull(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Toolbox, ToolboxGoingDuringAMap,
                         ::testing::Values(GoingCase{"actionSuperlets", false}, GoingCase{"actionSuperlets", true},
                                           GoingCase{"actionRCplots", false}, GoingCase{"actionRCplots", true}),
                         [](const ::testing::TestParamInfo<GoingCase> &info) {
                             return std::string(info.param.action + 6) + (info.param.deleted ? "DeletedLater" : "Closed");
                         });

} // namespace
} // namespace velmora

#include "frequency_test.moc"
