// The frequency tools: FreqAnalysis's spectra of signal columns as one sheet with its
// roles, its set-up dialog VlmPsdParam, and the pore-size calculator.
#include "../extraction/extractionfixture.h"
#include "dsp/spectral.h"
#include "velmora/apps/signalfrequency/vlmfft.h"
#include "velmora/apps/tools/poreestimate.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/toolwidget/psdparam.h"

#include <QLabel>
#include <QLocale>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace velmora {
namespace {

VlmSeriers column(std::vector<double> values, const QString &unit)
{
    return VlmSeriers(frame::ColumnInput(std::move(values)), frame::ColumnInput(QStringList{"Current", "Y", unit, "float64"}));
}

std::vector<double> wave(size_t n, double f)
{
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = std::sin(2 * M_PI * f * double(i) / 1000) + 0.1 * double(i % 7);
    return out;
}

const Record kParm{{"fs", 1000.0}, {"window", "hann"}, {"nfft", 128}, {"detrend", "constant"}, {"return_onesided", true},
                   {"scaling", "density"}};

Record withScaling(Record parm, const char *scaling)
{
    parm.insert("scaling", scaling);
    return parm;
}

std::vector<double> valuesOf(const VlmSeriers &c) { return c.values().toDoubles(); }

// Each input owns a frequency and a density column, lettered in input order, with the
// header of its role; the values are the periodogram of the record's settings.
TEST(FreqAnalysis, ColumnPairsHeaderAndRoles)
{
    struct Case {
        const char *what;
        std::vector<QString> units;
        Record parm;
        QString densityUnit;   // of the first input
    } cases[] = {
        {"one input", {"pA"}, kParm, "$pA^2/Hz$"},
        {"three inputs", {"pA", "nA", "mV"}, kParm, "$pA^2/Hz$"},
        {"spectrum", {"pA"}, withScaling(kParm, "spectrum"), "$pA^2$"},
        {"a unit of 14 characters is cut", {"abcdefghijklmn"}, kParm, "$abcdefghijklmn^2/Hz"},
        {"a unit of 13 characters fits", {"abcdefghijklm"}, kParm, "$abcdefghijklm^2/Hz$"},
        // A character beyond U+FFFF is one of the 20 (a cut of UTF-16 units halved it).
        {"a unit of 13 characters beyond the first plane fits", {QString::fromUcs4(U"\U0001D70F").repeated(13)}, kParm,
         "$" + QString::fromUcs4(U"\U0001D70F").repeated(13) + "^2/Hz$"},
        {"a unit of 14 such characters is cut", {QString::fromUcs4(U"\U0001D70F").repeated(14)}, kParm,
         "$" + QString::fromUcs4(U"\U0001D70F").repeated(14) + "^2/Hz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<VlmSeriers> datas;
        for (size_t i = 0; i < c.units.size(); ++i)
            datas.push_back(column(wave(500, 50.0 * double(i + 1)), c.units[i]));
        const FreqResult r = FreqAnalysis(datas, "psd").psd(c.parm);
        const size_t n = datas.size();
        QStringList letters;
        for (size_t i = 0; i < 2 * n; ++i)
            letters << QString(QChar('A' + int(i)));
        ASSERT_EQ(r.sheet.columns(), letters);
        EXPECT_EQ(r.sheet.rowcount(), 65);
        EXPECT_EQ(r.sheet.names()[0], "Frequency");
        EXPECT_EQ(r.sheet.names()[1], "PSD");
        EXPECT_EQ(r.sheet.xylabel().mid(0, 2), QStringList({"X", "Y"}));
        EXPECT_EQ(r.sheet.units()[0], "Hz");
        EXPECT_EQ(r.sheet.units()[1], c.densityUnit);
        ASSERT_EQ(r.datapool.keys(), QStringList({"X", "Y"}));
        ASSERT_EQ(r.datapool.at("X").size(), n);
        ASSERT_EQ(r.datapool.at("Y").size(), n);
        for (size_t i = 0; i < n; ++i) {
            const std::vector<double> x = datas[i].values().toDoubles();
            const dsp::Spectrum s = dsp::periodogram(x, 1000, "hann", 128, dsp::Detrend::Constant, true,
                                                     dsp::parseScaling(c.parm.at("scaling").toString().toStdString()));
            EXPECT_EQ(valuesOf(r.datapool.at("X")[i]), s.f);
            EXPECT_EQ(valuesOf(r.datapool.at("Y")[i]), s.pxx);
            EXPECT_EQ(r.datapool.at("Y")[i].longname(), "PSD");
        }
    }
}

TEST(FreqAnalysis, WhatItRefusesAndWhatDoesNothing)
{
    const std::vector<VlmSeriers> one{column(wave(300, 50), "pA")};
    // No input: an empty sheet, the settings not even read.
    const FreqResult none = FreqAnalysis({}, "psd").psd(Record{{"bogus", 1}});
    EXPECT_EQ(none.sheet.rowcount(), 0);
    EXPECT_TRUE(none.datapool.at("X").empty());
    EXPECT_TRUE(none.datapool.at("Y").empty());
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"scaling", "density"}, {"windw", "hann"}}), TypeError);
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"scaling", "density"}, {"window", "nosuch"}}), ValueError);
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"scaling", "density"}, {"fs", 0.0}}), ValueError);
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"fs", 1000.0}}), KeyError);
    // Only the periodogram's own scalings: "psd" gave densities under a spectrum's unit.
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"scaling", "psd"}}), ValueError);
    // The periodogram's axis of a column is 0 or -1.
    EXPECT_EQ(FreqAnalysis(one, "psd").psd(Record{{"scaling", "density"}, {"axis", 0}}).sheet.rowcount(), 151);
    EXPECT_THROW(FreqAnalysis(one, "psd").psd(Record{{"scaling", "density"}, {"axis", 1}}), IndexError);
    // An empty column has an empty spectrum: two columns without rows.
    const FreqResult empty = FreqAnalysis({column({}, "pA")}, "psd").psd(kParm);
    EXPECT_EQ(empty.sheet.columns(), QStringList({"A", "B"}));
    EXPECT_EQ(empty.sheet.rowcount(), 0);
    EXPECT_EQ(empty.datapool.at("Y").size(), 1u);
    // Spectra of different lengths cannot share one sheet.
    const std::vector<VlmSeriers> two{column(wave(300, 50), "pA"), column(wave(400, 50), "pA")};
    EXPECT_THROW(FreqAnalysis(two, "psd").psd(Record{{"scaling", "density"}}), ValueError);
    // Only "psd" runs, without a dialog for anything else.
    for (const char *type : {"fft", "stft", "wavelets", "PSD"})
        EXPECT_FALSE(FreqAnalysis(one, type).run()) << type;
    EXPECT_EQ(FreqAnalysis(one, "psd").fs, 256);
}

// run() asks through VlmPsdParam, preset with the analysis's rate; Cancel gives nothing.
TEST(FreqAnalysis, RunAsksForTheSettings)
{
    const std::vector<VlmSeriers> one{column(wave(300, 50), "pA")};
    QString preset;
    test::answerDialog<VlmPsdParam>([&](VlmPsdParam &d) {
        preset = d.lineEdit_fs->text();
        d.lineEdit_nfft->setText("64");
        d.comboBox->setCurrentIndex(1);
    });
    const std::optional<FreqResult> r = FreqAnalysis(one, "psd", 1000).run();
    EXPECT_EQ(preset, "1000");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sheet.rowcount(), 33);
    EXPECT_EQ(r->sheet.units()[1], "$pA^2$");
    test::answerDialog<VlmPsdParam>({}, false);
    EXPECT_FALSE(FreqAnalysis(one, "psd", 1000).run());
}

TEST(VlmPsdParam, TheRecordAndTheFieldsOkRefuses)
{
    VlmPsdParam d(20000);
    EXPECT_EQ(d.comboBox_window->currentText(), "hann");
    d.comboBox_detrend->setCurrentIndex(3);
    d.comboBox_side->setCurrentIndex(2);
    EXPECT_EQ(d.getparm(), Record({{"fs", 20000.0}, {"window", "hann"}, {"nfft", 256}, {"detrend", "linear"},
                                   {"return_onesided", false}, {"scaling", "density"}}));
    struct Bad {
        QLineEdit *field;
        const char *text, *named;
    } bad[] = {{d.lineEdit_fs, "0", "Sample Frequency"}, {d.lineEdit_fs, "abc", "Sample Frequency"},
               {d.lineEdit_nfft, "-4", "nfft"}, {d.lineEdit_nfft, "2.5", "nfft"}};
    d.show();
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.text);
        const QString before = b.field->text();
        b.field->setText(b.text);
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.message->isVisible());
        EXPECT_TRUE(d.message->text().startsWith(b.named)) << d.message->text().toStdString();
        b.field->setText(before);
    }
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The preset rate shows as its shortest text, the one that reads back as the same rate
// (0.1, not 0.10000000000000001).
TEST(VlmPsdParam, ThePresetRateShowsAsItsShortestText)
{
    const struct {
        double fs;
        const char *shown;
    } cases[] = {{256, "256"}, {0.1, "0.1"}, {250000, "250000"}, {1.0 / 3.0, "0.3333333333333333"}, {1e-05, "1e-05"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const VlmPsdParam d(c.fs);
        EXPECT_EQ(d.lineEdit_fs->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d.getparm().at("fs").toDouble(), c.fs);
    }
}

// The Chinese catalogue shows the scaling list translated; the record keeps the names
// the periodogram takes.
TEST(VlmPsdParam, TheTranslatedScalingListStillGivesThePeriodogramsNames)
{
    lang_resources::qInitResources();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    {
        VlmPsdParam d(1000);
        ASSERT_NE(d.comboBox->itemText(0), QStringLiteral("density"));
        EXPECT_EQ(d.getparm().at("scaling"), Value("density"));
        d.comboBox->setCurrentIndex(1);
        EXPECT_EQ(d.getparm().at("scaling"), Value("spectrum"));
        // The record computes: the spectrum of a column in pA is in pA^2.
        const FreqResult r = FreqAnalysis({column({1, 2, 3, 4}, "pA")}, "psd").psd(d.getparm());
        EXPECT_EQ(r.sheet.htinfo().iat(2, 1).str(), QStringLiteral("$pA^2$"));
    }
    QCoreApplication::removeTranslator(&zh);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The calculator's inputs, set as a user leaves each field.
void enter(Cacl &w, double V, double I, double l, double sigma, double a)
{
    w.doubleSpinBox_2->setValue(V);
    w.doubleSpinBox_3->setValue(I);
    w.doubleSpinBox_4->setValue(l);
    w.doubleSpinBox_5->setValue(sigma);
    w.doubleSpinBox_lq->setValue(a);
}

QString shown(const QTextEdit *e) { return e->toPlainText(); }

// The formula and the start values of the two number fields are texts of the form like
// its captions: a catalogue reaches them, and the Chinese one leaves them as they are.
TEST(PoreSizeCalculator, FormulaAndFieldStartValuesGoThroughTheTranslator)
{
    class Marking : public QTranslator {
    public:
        QString translate(const char *context, const char *sourceText, const char *, int) const override
        {
            return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
        }
        bool isEmpty() const override { return false; }
    } marking;
    QCoreApplication::installTranslator(&marking);
    {
        QMainWindow top;
        poreestimate_form::Ui_CaclNanopore f;
        f.setupUi(&top);
        EXPECT_TRUE(f.label_tex->text().startsWith(QStringLiteral("CaclNanopore|<html>"))) << f.label_tex->text().toStdString();
        EXPECT_TRUE(shown(f.textEdit).startsWith(QStringLiteral("CaclNanopore|"))) << shown(f.textEdit).toStdString();
        EXPECT_TRUE(shown(f.textEdit_lq).startsWith(QStringLiteral("CaclNanopore|"))) << shown(f.textEdit_lq).toStdString();
    }
    QCoreApplication::removeTranslator(&marking);

    lang_resources::qInitResources();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    {
        QMainWindow top;
        poreestimate_form::Ui_CaclNanopore f;
        f.setupUi(&top);
        QTextDocument formula;
        formula.setHtml(f.label_tex->text());
        EXPECT_EQ(formula.toPlainText().toStdString(), "G=σ[4l/πd2+1/d]-1");
        EXPECT_EQ(shown(f.textEdit).toStdString(), "15");
        EXPECT_EQ(shown(f.textEdit_lq).toStdString(), "0");
        Cacl w;
        EXPECT_EQ(shown(w.textEdit).toStdString(), "0");
    }
    QCoreApplication::removeTranslator(&zh);
}

TEST(PoreSizeCalculator, TheFormAsItOpens)
{
    Cacl w;
    EXPECT_EQ(w.objectName(), "CaclNanopore");
    EXPECT_EQ(w.windowTitle(), "MainWindow");
    EXPECT_EQ(w.minimumSize(), QSize(400, 400));
    EXPECT_EQ(w.maximumSize(), QSize(400, 400));
    const std::vector<std::tuple<QDoubleSpinBox *, double, double, double>> boxes{
        {w.doubleSpinBox_2, 100, 1000, 50}, {w.doubleSpinBox_3, 0, 100000, 10}, {w.doubleSpinBox_4, 3.7, 50, 1},
        {w.doubleSpinBox_5, 10.5, 99.99, 1}, {w.doubleSpinBox_lq, 0, 99.99, 1}};
    for (const auto &[box, value, maximum, step] : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->value(), value);
        EXPECT_EQ(box->maximum(), maximum);
        EXPECT_EQ(box->singleStep(), step);
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->decimals(), 2);
    }
    // The grid pairs each caption with its input.
    const std::vector<std::pair<QLabel *, QDoubleSpinBox *>> rows{{w.label_10, w.doubleSpinBox_2}, {w.label_11, w.doubleSpinBox_3},
                                                                  {w.label_12, w.doubleSpinBox_4}, {w.label_13, w.doubleSpinBox_5},
                                                                  {w.label, w.doubleSpinBox_lq}};
    const QStringList captions{"Voltage/mv", "Current/nA", "Thickness/nm", "Conductivity", "Analyte DIA/nm"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(w.gridLayout_2->itemAtPosition(r, 0)->widget(), rows[size_t(r)].first);
        EXPECT_EQ(w.gridLayout_2->itemAtPosition(r, 1)->widget(), rows[size_t(r)].second);
        QTextDocument caption;
        caption.setHtml(rows[size_t(r)].first->text());
        EXPECT_EQ(caption.toPlainText(), captions[r]);
    }
    EXPECT_EQ(w.pushButton_11->text(), "Run");
    EXPECT_EQ(shown(w.textEdit), "0");
    EXPECT_EQ(shown(w.textEdit_lq), "0");
    EXPECT_FALSE(w.textEdit->isReadOnly());
    EXPECT_EQ(w.d0, 0);
}

// The diameter and the relative current, table of inputs; a run that cannot finish
// leaves what it did not reach as it was.
TEST(PoreSizeCalculator, DiameterAndRelativeCurrent)
{
    struct Case {
        const char *what;
        double V, I, l, sigma, a;
        QString diameter, ratio;   // what the two outputs show after the run
    } cases[] = {
        {"a pore", 100, 10, 3.7, 10.5, 0, "12.98", "0"},
        {"with an analyte", 100, 10, 3.7, 10.5, 2.2, "12.98", "0.982"},
        // Two decimals and three, also where the last ones are zeros.
        {"a diameter ending in a zero", 785.28, 9897.14, 37.92, 58.49, 9.54, "256.10", "0.999"},
        {"a ratio ending in a zero", 833.46, 3972.94, 7.56, 54.52, 18.27, "96.18", "0.980"},
        {"an analyte that leaves the current whole", 416.16, 4138.92, 9.1, 22.98, 12.83, "444.08", "1.000"},
        {"no thickness", 100, 10, 0, 10.5, 0, "9.52", "0"},
        // Diameters a hair off a half hundredth round as Python's round does, from the
        // binary value: 0.925 is 0.92500000000000004, 1.075 is 1.07499999999999996.
        {"a diameter a hair above a tie", 100, 0.37, 0, 4, 0, "0.93", "0"},
        {"a diameter a hair below a tie", 100, 0.43, 0, 4, 0, "1.07", "0"},
        {"diameters of exact ties", 100, 0.05, 0, 4, 0, "0.12", "0"},
        {"diameters of exact ties (up)", 100, 0.15, 0, 4, 0, "0.38", "0"},
        {"no current", 100, 0, 3.7, 10.5, 0, "0", "0"},
        // Without a thickness the one solution is G / sigma, here the diameter 0 (0.00), as
        // sympy solves it; with a thickness no current has no solution (0).
        {"no current and no thickness", 100, 0, 0, 10.5, 0, "0.00", "0"},
        {"no current with an analyte", 100, 0, 3.7, 10.5, 2.2, "0", "0"},
        {"an analyte wider than the pore", 100, 10, 3.7, 10.5, 20, "12.98", "0"},
        {"an analyte as wide as the pore", 100, 10, 3.7, 10.5, 12.98, "12.98", "0"},
        {"no conductivity", 100, 10, 3.7, 0, 0, "0", "0"},
        // A diameter of 1e-4 nm rounds to nothing: the number 0.00, not the 0 of no diameter.
        {"a diameter that rounds to nothing", 1000, 0.01, 0, 99.99, 0, "0.00", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Cacl w;
        enter(w, c.V, c.I, c.l, c.sigma, c.a);
        QTest::mouseClick(w.pushButton_11, Qt::LeftButton);
        EXPECT_EQ(shown(w.textEdit), c.diameter);
        EXPECT_EQ(shown(w.textEdit_lq), c.ratio);
    }
    // No voltage: nothing on the window changes, the earlier results stay.
    Cacl w;
    enter(w, 100, 10, 3.7, 10.5, 2.2);
    QTest::mouseClick(w.pushButton_11, Qt::LeftButton);
    w.doubleSpinBox_2->setValue(0);
    QTest::mouseClick(w.pushButton_11, Qt::LeftButton);
    EXPECT_EQ(shown(w.textEdit), "12.98");
    EXPECT_EQ(shown(w.textEdit_lq), "0.982");
    EXPECT_DOUBLE_EQ(w.d0, 12.98);
}

// A switch of the language while the window is open shows its captions in the new
// language and keeps the two results.
TEST(PoreSizeCalculator, FollowsASwitchOfTheLanguageKeepingItsResults)
{
    Cacl w;
    enter(w, 100, 10, 3.7, 10.5, 2.2);
    QTest::mouseClick(w.pushButton_11, Qt::LeftButton);
    lang_resources::qInitResources();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    QCoreApplication::processEvents();
    const QString run = w.pushButton_11->text();
    EXPECT_EQ(shown(w.textEdit), "12.98");
    QCoreApplication::removeTranslator(&zh);
    QCoreApplication::processEvents();
    EXPECT_EQ(run, QString::fromUtf8("运行"));
    EXPECT_EQ(w.pushButton_11->text(), "Run");
    EXPECT_EQ(shown(w.textEdit), "12.98");
    EXPECT_EQ(shown(w.textEdit_lq), "0.982");
}

// A current typed is the one shown and computed with, in every locale: the field read a
// comma of an English or Chinese locale as a group separator, so "10,5" stood in it while
// the diameter was computed for 105 nA.
struct TypedCurrent {
    const char *locale, *typed, *diameter;
};

class PoreSizeTypedCurrent : public ::testing::TestWithParam<TypedCurrent> {};

TEST_P(PoreSizeTypedCurrent, IsTheOneShownAndComputedWith)
{
    const TypedCurrent c = GetParam();
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    {
        Cacl w;
        w.show();
        QDoubleSpinBox *box = w.doubleSpinBox_3;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        const QString typed = box->text();   // what stands in the field as Return is pressed
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->locale().toDouble(typed), box->value()) << typed.toStdString();
        EXPECT_EQ(shown(w.textEdit), c.diameter);
    }
    QLocale::setDefault(QLocale::c());
}

INSTANTIATE_TEST_SUITE_P(Locales, PoreSizeTypedCurrent,
                         ::testing::Values(TypedCurrent{"C", "10.5", "13.49"}, TypedCurrent{"en_US", "10,5", "104.51"},
                                           TypedCurrent{"zh_CN", "10,5", "104.51"}, TypedCurrent{"de_DE", "10,5", "13.49"},
                                           TypedCurrent{"de_DE", "10.5", "104.51"}));

// Leaving an input recomputes at once, as Run does.
TEST(PoreSizeCalculator, FinishingAnEditRecomputes)
{
    Cacl w;
    w.show();
    w.doubleSpinBox_3->setFocus();
    w.doubleSpinBox_3->selectAll();
    QTest::keyClicks(w.doubleSpinBox_3, "10");
    QTest::keyClick(w.doubleSpinBox_3, Qt::Key_Return);
    EXPECT_EQ(shown(w.textEdit), "12.98");
}

} // namespace
} // namespace velmora
