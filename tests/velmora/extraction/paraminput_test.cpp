// The analysis parameter dialog: the record it returns, the record it is filled from,
// the fields each model shows and enables, and the checks before it closes.
#include "extractionfixture.h"

#include "velmora/ui/stylesheet/theme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace velmora {
namespace {

const double kMinusInf = -std::numeric_limits<double>::infinity();

TEST(ParamInput, AcceptedUnchangedGivesTheDefaultRecord)
{
    ParamInput d;
    EXPECT_EQ(d.windowTitle(), "Nanopore Analysis");
    EXPECT_EQ(d.modeltext, analysisModelNames());
    const Record r = d.getInput();
    const Record expected{{"model", "singleStepOriginal"}, {"dataspan", true}, {"stepThrehold", 0.0},
                          {"baseLine", 0.0}, {"fluctuation", 10.0}, {"fluctuation2", 0.0}, {"end_th", 2.0},
                          {"base_num", 500}, {"end_num", 100}, {"is_up", false}, {"clusterNum", 2},
                          {"kernelSize", 51}, {"sigma", 3}, {"timethrehold", kMinusInf},
                          {"prepareParm", Record{{"waveletChecked", true}, {"filterChecked", false},
                                                 {"filterNum", "100 Hz"}, {"savgolfilterchecked", true},
                                                 {"window_length", 21}, {"polyorder", 3}}}};
    EXPECT_EQ(r, expected) << r.at("timethrehold").repr().toStdString();
    EXPECT_EQ(r.keys(), expected.keys());   // the fifteen keys in their order
}

TEST(ParamInput, LevelPairFillsTheLevelsOnlyWithoutAPreviousRecord)
{
    ParamInput fromLevels(nullptr, std::nullopt, std::make_pair(120.5, 80.25));
    EXPECT_EQ(fromLevels.getInput().at("baseLine").toDouble(), 120.5);
    EXPECT_EQ(fromLevels.getInput().at("stepThrehold").toDouble(), 80.25);

    Record previous = ParamInput().getInput();
    previous.insert("baseLine", 7.0);
    ParamInput fromRecord(nullptr, previous, std::make_pair(120.5, 80.25));
    EXPECT_EQ(fromRecord.getInput().at("baseLine").toDouble(), 7.0);
}

TEST(ParamInput, ARecordComesBackAsItWasGiven)
{
    ParamInput first;
    test::chooseModel(first, "faradayStep");
    first.radioButton_fulltrace->setChecked(true);
    first.comboBox_signalDirection->setCurrentIndex(1);
    first.doubleSpinBox_Threhold->setValue(33.5);
    first.spinBox_BaseNum->setValue(250);
    first.comboBox_filterNum->setCurrentText("1k Hz");
    first.checkBox_isFilter->setChecked(true);
    first.sf_wl->setValue(31);
    const Record r = first.getInput();
    EXPECT_EQ(r.at("dataspan").toBool(), false);
    EXPECT_EQ(r.at("is_up").toBool(), true);
    EXPECT_EQ(r.at("prepareParm").toRecord().at("filterNum").toString(), "1k Hz");

    ParamInput again(nullptr, r);
    EXPECT_EQ(again.getInput(), r);
    // Ignore time 0 travels as negative infinity and shows as 0 again.
    EXPECT_EQ(again.doubleSpinBox_ignortime->value(), 0.0);
    EXPECT_TRUE(std::isinf(again.getInput().at("timethrehold").toDouble()));
}

TEST(ParamInput, ARecordWithoutAKeyOrWithAnUnknownModelIsRefused)
{
    Record missing = ParamInput().getInput();
    missing.remove("sigma");
    EXPECT_THROW(ParamInput(nullptr, missing), std::exception);
    Record unknown = ParamInput().getInput();
    unknown.insert("model", "nosuchmodel");
    EXPECT_THROW(ParamInput(nullptr, unknown), std::exception);
}

// Started by itself, the program shows the dialog with its defaults and runs its event loop
// until the dialog is closed.
TEST(ParamInput, StartedByItselfShowsTheDialog)
{
    QProcess program;
    program.start(QStringLiteral(VELMORA_PARAMINPUT_PROGRAM), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(2000)) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished(5000);
}

TEST(ParamInput, TheWindowLengthStaysOdd)
{
    ParamInput d;
    d.sf_wl->setValue(40);
    EXPECT_EQ(d.sf_wl->value(), 41);
    d.sf_wl->setValue(100);
    EXPECT_EQ(d.sf_wl->value(), 101);
}

// Typed into the field, a window length is the number typed (an even one the odd number
// above it once the field is left), and the arrow keys step from odd to odd both ways.
TEST(ParamInput, TheWindowLengthIsTheOneTypedAndStepsBothWays)
{
    const struct {
        const char *typed;
        int recorded;
    } typed[] = {{"25", 25}, {"24", 25}, {"101", 101}, {"7", 7}, {"10", 11}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        ParamInput d;
        d.show();
        d.sf_wl->setFocus();
        d.sf_wl->selectAll();
        QTest::keyClicks(d.sf_wl, t.typed);
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.getInput().at("prepareParm").toRecord().at("window_length").toInt(), t.recorded);
    }
    ParamInput d;
    d.show();
    d.sf_wl->setFocus();
    QTest::keyClick(d.sf_wl, Qt::Key_Down);
    EXPECT_EQ(d.sf_wl->value(), 19);
    QTest::keyClick(d.sf_wl, Qt::Key_Up);
    QTest::keyClick(d.sf_wl, Qt::Key_Up);
    EXPECT_EQ(d.sf_wl->value(), 23);
}

// Each model's fields: the Advanced group shown or hidden, and which inputs are on.
// At the height the dialog opens with, every group has the room its fields need: at 450
// pixels the general group was squeezed under its fields, and the ignore-time field of the
// multi-step models was cut in half.
class ParamInputGroupsWhole : public ::testing::TestWithParam<const char *> {};

TEST_P(ParamInputGroupsWhole, NoGroupIsSqueezedUnderItsFields)
{
    ParamInput d;
    test::chooseModel(d, GetParam());
    d.show();
    QCoreApplication::processEvents();
    for (QFrame *group : {d.frameS1, d.frameS2, d.frameS3}) {
        if (group->isHidden())
            continue;
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_GE(group->height(), std::min(group->maximumHeight(), group->layout()->totalMinimumSize().height()));
    }
    const QRect field(d.doubleSpinBox_ignortime->mapTo(d.frameS2, QPoint(0, 0)), d.doubleSpinBox_ignortime->size());
    EXPECT_TRUE(d.frameS2->contentsRect().contains(field)) << field.bottom() << " " << d.frameS2->height();
    EXPECT_LE(d.height(), d.maximumHeight());
}

// The message of a refused OK takes room of its own: in the 600 pixels of the "Advanced"
// group it squeezed the general group under its fields again.
TEST_P(ParamInputGroupsWhole, NoGroupIsSqueezedUnderTheMessageOfARefusedOk)
{
    ParamInput d;
    test::chooseModel(d, GetParam());
    d.show();
    d.sf_wl->setValue(5);
    d.sf_po->setValue(7);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.label_problem->isVisible());
    for (QFrame *group : {d.frameS1, d.frameS2, d.frameS3}) {
        if (group->isHidden())
            continue;
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_GE(group->height(), std::min(group->maximumHeight(), group->layout()->totalMinimumSize().height()));
    }
    EXPECT_GE(d.label_problem->height(), d.label_problem->heightForWidth(d.label_problem->width()));
}

INSTANTIATE_TEST_SUITE_P(Models, ParamInputGroupsWhole,
                         ::testing::Values("singleStepOriginal", "multistepsvlm", "IDMS", "faradayStep", "extremejump"));

// A number typed into a field is the number the field shows and the record gets, in every
// locale: the fields read a comma of an English or Chinese locale (a dot of a German one)
// as a group separator, so "0,5" stood in the field while the record got 5.
struct TypedNumber {
    const char *locale, *typed;
    double recorded;
};

class ParamInputTypedNumber : public ::testing::TestWithParam<TypedNumber> {};

TEST_P(ParamInputTypedNumber, IsTheOneShownAndRecorded)
{
    const TypedNumber c = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    {
        ParamInput d;
        d.show();
        QDoubleSpinBox *box = d.doubleSpinBox_fluctuation;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        const QString shown = box->text();
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const double recorded = d.getInput().at("fluctuation").toDouble();
        EXPECT_EQ(recorded, c.recorded) << shown.toStdString();
        EXPECT_EQ(box->locale().toDouble(shown), recorded) << shown.toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

INSTANTIATE_TEST_SUITE_P(Locales, ParamInputTypedNumber,
                         ::testing::Values(TypedNumber{"C", "0.5", 0.5}, TypedNumber{"C", "0,5", 5},
                                           TypedNumber{"en_US", "12,5", 125}, TypedNumber{"zh_CN", "0,25", 25},
                                           TypedNumber{"de_DE", "0,5", 0.5}, TypedNumber{"de_DE", "0.5", 5},
                                           TypedNumber{"en_US", "1234.5", 1234.5}));

TEST(ParamInput, EachModelEnablesTheFieldsItReads)
{
    struct Row {
        const char *model;
        bool advanced;
        bool baseline, threshold, fluct2, ignore, direction;
    };
    const Row rows[] = {
        {"singleStepOriginal", false, true, true, false, false, true},
        {"singleStepAdept2", false, true, true, false, false, false},
        {"multistepsvlm", false, true, true, true, true, false},
        {"IDMS", false, false, false, false, false, false},
        {"faradayStep", true, true, true, false, false, true},
        {"multistepKmeans", true, true, true, false, false, false},
        {"extremejump", true, false, false, false, false, false},
    };
    for (const Row &row : rows) {
        ParamInput d;
        d.show();
        test::chooseModel(d, row.model);
        SCOPED_TRACE(row.model);
        EXPECT_EQ(d.frameS3->isVisible(), row.advanced);
        // 600 with the "Advanced" group, else 450 or the little more the groups need.
        if (row.advanced) {
            EXPECT_EQ(d.height(), 600);
        } else {
            EXPECT_GE(d.height(), 450);
            EXPECT_LT(d.height(), 500);
        }
        EXPECT_EQ(d.doubleSpinBox_baseline->isEnabled(), row.baseline);
        EXPECT_EQ(d.doubleSpinBox_Threhold->isEnabled(), row.threshold);
        EXPECT_EQ(d.doubleSpinBox_fluctuation2->isEnabled(), row.fluct2);
        EXPECT_EQ(d.doubleSpinBox_ignortime->isEnabled(), row.ignore);
        EXPECT_EQ(d.comboBox_signalDirection->isEnabled(), row.direction);
    }
    ParamInput d;
    test::chooseModel(d, "faradayStep");
    EXPECT_TRUE(d.spinBox_BaseNum->isEnabled());
    EXPECT_FALSE(d.spinBox_ClusterNum->isEnabled());
    test::chooseModel(d, "multistepKmeans");
    EXPECT_TRUE(d.spinBox_ClusterNum->isEnabled());
    EXPECT_FALSE(d.spinBox_Sigma->isEnabled());
    test::chooseModel(d, "extremejump");
    EXPECT_TRUE(d.spinBox_Sigma->isEnabled());
    EXPECT_FALSE(d.spinBox_KernelSize->isEnabled());
}

TEST(ParamInput, ADownwardOnlyModelRecordsTheDownwardDirection)
{
    ParamInput d;
    d.comboBox_signalDirection->setCurrentIndex(1);
    EXPECT_TRUE(d.getInput().at("is_up").toBool());
    test::chooseModel(d, "multistepsvlm");
    EXPECT_FALSE(d.getInput().at("is_up").toBool());
    // An upward record of such a model opens as downward.
    Record r = d.getInput();
    r.insert("is_up", true);
    EXPECT_FALSE(ParamInput(nullptr, r).getInput().at("is_up").toBool());
}

TEST(ParamInput, OnlyTheModelsTheCallerRunsAreOffered)
{
    ParamInput d(nullptr, std::nullopt, std::nullopt, {"singleStepOriginal", "multistepsvlm"});
    EXPECT_EQ(d.comboBox_model->count(), 2);
    EXPECT_EQ(d.comboBox_model->itemText(1), "multistepsvlm");
    // A previous record of a model not offered keeps the first one.
    Record r = ParamInput().getInput();
    r.insert("model", "manual");
    ParamInput again(nullptr, r, std::nullopt, {"singleStepOriginal", "multistepsvlm"});
    EXPECT_EQ(again.getInput().at("model").toString(), "singleStepOriginal");
}

TEST(ParamInput, OkKeepsTheDialogOpenWhileThePolyorderIsNotBelowTheWindow)
{
    ParamInput d;
    d.show();
    d.sf_wl->setValue(5);
    d.sf_po->setValue(5);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.label_problem->isVisible());
    EXPECT_TRUE(d.label_problem->text().contains("polyorder (5)")) << d.label_problem->text().toStdString();
    // The smoothing switched off, the order no longer matters.
    d.checkBox_issavgolfilter->setChecked(false);
    EXPECT_FALSE(d.label_problem->isVisible());
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The message of a refused OK reads in every theme the dialog is shown in, also when the
// theme is switched while it is open: in the dark themes its fixed red stood at 2.5:1
// against the window. The light themes keep their red.
TEST(ParamInput, TheMessageOfARefusedOkReadsInEveryThemeAndFollowsASwitch)
{
    VlmTheme &theme = vlmtheme();
    const QString before = theme.style;
    ParamInput d;
    d.show();
    d.sf_wl->setValue(5);
    d.sf_po->setValue(5);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(d.label_problem->isVisible());
    for (const ThemeEntry &entry : stylelist()) {
        SCOPED_TRACE(entry.name.toStdString());
        // As the main window switches a window of its own: the theme, then its sheet.
        theme.style = entry.name;
        d.setStyleSheet(theme.readstyle());
        QCoreApplication::processEvents();
        const QColor back = d.palette().color(QPalette::Window);
        const QColor text = d.label_problem->palette().color(QPalette::WindowText);
        if (back.lightness() < 128) {
            const double lt = luminance(text), lb = luminance(back);
            EXPECT_GE((std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05), 4.5)
                << text.name().toStdString() << " on " << back.name().toStdString();
        } else {
            EXPECT_EQ(text, QColor(200, 0, 0)) << text.name().toStdString();
        }
    }
    theme.style = before;
}

TEST(ParamInput, OkKeepsTheDialogOpenWhileAFieldHoldsWhatTheModelCannotTake)
{
    struct Case {
        const char *model;
        std::function<void(ParamInput &)> set;
        const char *names;   // the field and the key the message names
    };
    const std::vector<Case> cases = {
        // a level line over samples that are not finite: no field can hold its NaN
        {"singleStepOriginal", [](ParamInput &d) { d.autosetup(120.0, std::nan("")); }, "\"Threhold\" (stepThrehold) is not a number"},
        {"IDMS", [](ParamInput &d) { d.doubleSpinBox_fluctuation->setValue(0); }, "\"fluctuation\" (fluctuation)"},
        {"extremejump", [](ParamInput &d) { d.spinBox_Sigma->setValue(0); }, "\"sigma\" (sigma)"},
        {"multistepKmeans", [](ParamInput &d) { d.spinBox_KernelSize->setValue(50); }, "\"Kernel Size\" (kernelSize)"},
        {"multistepKmeans", [](ParamInput &d) { d.spinBox_ClusterNum->setValue(0); }, "\"ClusterNum\" (clusterNum)"},
        {"faradayStep", [](ParamInput &d) { d.spinBox_StopNum->setValue(0); }, "\"StopNum\" (end_num)"},
        // the second fluctuation's default of 0 means the first one, which is 0 too
        {"multistepsadept", [](ParamInput &d) { d.doubleSpinBox_fluctuation->setValue(0); }, "are both 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.names);
        ParamInput d;
        test::chooseModel(d, c.model);
        c.set(d);
        d.show();
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.label_problem->isVisible());
        EXPECT_TRUE(d.label_problem->text().contains(c.names)) << d.label_problem->text().toStdString();
    }
    // Mended, the field takes the message away and OK closes the dialog.
    ParamInput d;
    test::chooseModel(d, "IDMS");
    d.doubleSpinBox_fluctuation->setValue(0);
    d.show();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(d.label_problem->isVisible());
    d.doubleSpinBox_fluctuation->setValue(5);
    EXPECT_FALSE(d.label_problem->isVisible());
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(ParamInput, ALevelNoFieldCanHoldIsToldAtOnceAndForgottenWhenTheFieldIsEdited)
{
    ParamInput d(nullptr, std::nullopt, std::make_pair(std::nan(""), 80.0));
    EXPECT_FALSE(d.label_problem->isHidden());
    EXPECT_TRUE(d.label_problem->text().contains("\"Baseline\" (baseLine) is not a number"))
        << d.label_problem->text().toStdString();
    EXPECT_EQ(d.doubleSpinBox_baseline->value(), 0.0);   // not the field's maximum
    EXPECT_EQ(d.doubleSpinBox_Threhold->value(), 80.0);
    d.doubleSpinBox_baseline->setValue(120);
    EXPECT_TRUE(d.label_problem->isHidden());
    EXPECT_TRUE(d.inputProblem().isEmpty());
    // A previous record's infinite baseline means nothing to IDMS, which reads none.
    Record previous = ParamInput().getInput();
    previous.insert("model", "IDMS");
    previous.insert("baseLine", std::numeric_limits<double>::infinity());
    ParamInput idms(nullptr, previous);
    EXPECT_TRUE(idms.label_problem->isHidden());
    EXPECT_TRUE(idms.inputProblem().isEmpty());
    test::chooseModel(idms, "singleStepOriginal");
    EXPECT_TRUE(idms.inputProblem().contains("(baseLine) is infinite")) << idms.inputProblem().toStdString();
}

TEST(ParamInput, GetValueAnswersThePairOfTheButtonPressed)
{
    {
        ParamInput d;
        test::answerParamDialog([](ParamInput &p) { test::chooseModel(p, "IDMS"); });
        auto [ok, record] = d.getValue();
        EXPECT_TRUE(ok);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->at("model").toString(), "IDMS");
    }
    ParamInput d;
    test::answerParamDialog(nullptr, false);
    auto [ok, record] = d.getValue();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(record);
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

TEST(ParmDialogForm, TextsUnderItsContextOnAFormOfFixedWidth)
{
    ContextMarker marker;
    QCoreApplication::installTranslator(&marker);
    QDialog d;
    d.setObjectName("kept");
    Ui_ParmDialog ui;
    ui.setupUi(&d);
    QCoreApplication::removeTranslator(&marker);
    EXPECT_EQ(d.objectName(), "kept");
    EXPECT_EQ(d.windowTitle(), "[ParmDialog]Dialog");
    EXPECT_EQ(ui.label_4->text(), "[ParmDialog]Data Range");
    EXPECT_EQ(ui.comboBox_signalDirection->itemText(1), "[ParmDialog]Upward");
    EXPECT_EQ(ui.comboBox_signalDirection->currentIndex(), 0);
    EXPECT_EQ(d.size(), QSize(350, 570));
    EXPECT_EQ(d.minimumSize(), QSize(350, 450));
    EXPECT_EQ(d.maximumSize(), QSize(350, 600));
    EXPECT_EQ(ui.verticalLayout_4->count(), 5);
    EXPECT_EQ(ui.verticalLayout_4->itemAt(1)->widget(), ui.frame);
    // Captions are one line high and centred; the window length stays 80 wide.
    for (QLabel *l : {ui.label, ui.label_7, ui.label_11, ui.label_model, ui.label_sigma, ui.label_3}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(l->minimumHeight(), 25);
        EXPECT_EQ(l->maximumHeight(), 25);
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(ui.label_2->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    EXPECT_EQ(ui.sf_wl->maximumWidth(), 25);
    EXPECT_EQ(ui.checkBox_wavelets->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(ui.comboBox_filterNum->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(ui.doubleSpinBox_baseline->minimum(), -1e31);
    EXPECT_DOUBLE_EQ(ui.doubleSpinBox_Threhold->maximum(), 1e22);
    EXPECT_EQ(ui.spinBox_Sigma->maximum(), 99);
    EXPECT_TRUE(ui.buttonBox->styleSheet().contains("height:40;"));
    // The frames' and the button row's style sheets, character for character.
    const QString frameSheet = QStringLiteral(" {\nborder: 1px solid rgb(218, 218, 218);\nborder-radius:10;\n}");
    for (QFrame *f : {ui.frameS1, ui.frameS2, ui.frameS3})
        EXPECT_EQ(f->styleSheet(), u'#' + f->objectName() + frameSheet);
    EXPECT_EQ(ui.buttonBox->styleSheet(),
              QStringLiteral("QPushButton {\n        height:40;\n        max-width:100;\n\t\twidth:80;\n    }"));
    QSignalSpy accepted(&d, &QDialog::accepted);
    ui.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(accepted.count(), 1);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// At the dialog's own size, in English and in Chinese, no name is cut: the model list
// shows every model's whole name and the stage boxes their whole texts.
TEST(ParamInput, NamesAndStageTextsAreWholeInEveryLanguage)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    for (bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh-CN" : "en");
        if (zh)
            QCoreApplication::installTranslator(&chinese);
        {
            ParamInput d;
            d.show();
            QTest::qWait(20);
            const QFontMetrics view = d.comboBox_model->view()->fontMetrics();
            for (int i = 0; i < d.comboBox_model->count(); ++i)
                EXPECT_LE(view.horizontalAdvance(d.comboBox_model->itemText(i)), d.comboBox_model->view()->width() - 16)
                    << d.comboBox_model->itemText(i).toStdString();
            const QFontMetrics box = d.comboBox_model->fontMetrics();
            for (int i = 0; i < d.comboBox_model->count(); ++i)
                EXPECT_LE(box.horizontalAdvance(d.comboBox_model->itemText(i)), d.comboBox_model->width() - 24)
                    << d.comboBox_model->itemText(i).toStdString();
            for (QCheckBox *stage : d.findChildren<QCheckBox *>()) {
                if (!stage->isVisibleTo(&d))
                    continue;
                EXPECT_LE(stage->fontMetrics().horizontalAdvance(stage->text()) + 20, stage->width())
                    << stage->objectName().toStdString() << " " << stage->text().toStdString();
            }
            d.reject();
        }
        QCoreApplication::removeTranslator(&chinese);
    }
}

} // namespace
} // namespace velmora
