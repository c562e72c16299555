// The typed cell editors, the painting texts of the data cells and the new-sheet dialog.
#include "tablefixture.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabledelegator.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"

#include <QApplication>
#include <QPainter>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <limits>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FloatEditer, ShowsTheFullValueAndReadsItBack)
{
    FloatEditer editor;
    editor.setvalue(1.0 / 3.0);
    EXPECT_EQ(editor.text(), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ(editor.getvalue().toDouble(), 1.0 / 3.0);
    editor.setvalue(100.0);
    EXPECT_EQ(editor.text(), QStringLiteral("100.0"));
    editor.setvalue(1e-05);
    EXPECT_EQ(editor.text(), QStringLiteral("1e-05"));
    struct Read {
        const char *text;
        double value;
    };
    for (const Read r : {Read{"12.", 12.0}, Read{".5", 0.5}, Read{"-inf", -INFINITY}, Read{"2e3", 2000.0}}) {
        editor.setText(QString::fromLatin1(r.text));
        EXPECT_EQ(editor.getvalue().toDouble(), r.value) << r.text;
    }
    editor.setText(QStringLiteral("nan"));
    EXPECT_TRUE(std::isnan(editor.getvalue().toDouble()));
    for (const char *bad : {"", "-", ".", "1e", "in"}) {
        editor.setText(QString::fromLatin1(bad));
        EXPECT_THROW(editor.getvalue(), ValueError) << bad;
    }
    // A keystroke after which the text can no longer become a number is refused.
    editor.clear();
    QTest::keyClicks(&editor, QStringLiteral("1E5 2"));
    EXPECT_EQ(editor.text(), QStringLiteral("152"));
}

TEST(TypedEditers, IntBoolAndCategoryReadBackTheirTypes)
{
    IntEditer ints;
    ints.setvalue(qint64(5000000000));
    EXPECT_EQ(ints.getvalue().toInt(), 5000000000);
    ints.clear();
    QTest::keyClicks(&ints, QStringLiteral("-1a7.2"));
    EXPECT_EQ(ints.getvalue().toInt(), -172);
    ints.setvalue(QStringLiteral("nan"));
    EXPECT_THROW(ints.getvalue(), ValueError);

    BoolEditer bools;
    bools.setvalue(true);
    EXPECT_EQ(bools.currentText(), QStringLiteral("True"));
    bools.setvalue(qint64(0));
    EXPECT_EQ(bools.getvalue(), frame::Scalar(false));
    EXPECT_THROW(bools.setvalue(QStringLiteral("nan")), TypeError);

    CategoryEditer cats({frame::Scalar(qint64(1)), frame::Scalar(2.5), frame::Scalar("a")});
    EXPECT_EQ(cats.itemText(1), QStringLiteral("2.5"));
    cats.setvalue(1.0);
    EXPECT_EQ(cats.currentIndex(), 0);
    cats.setCurrentIndex(1);
    EXPECT_TRUE(cats.getvalue().isFloat());
    EXPECT_THROW(cats.setvalue(QStringLiteral("z")), ValueError);
    EXPECT_EQ(cats.currentIndex(), 1);

    ObjectEditer texts;
    EXPECT_THROW(texts.setvalue(qint64(3)), TypeError);
}

TEST(EditDelegate, PaintTextsByColumnType)
{
    struct Case {
        frame::Scalar value;
        const char *type;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {3.14159, "float64", QStringLiteral("3.1416")},
        {-0.00001, "float64", QStringLiteral("-0.0000")},
        {INFINITY, "float64", QStringLiteral("inf")},
        {7.9, "int64", QStringLiteral("7")},
        {qint64(0), "bool", QStringLiteral("False")},
        {frame::Scalar("x"), "object", QStringLiteral("x")},
        {frame::Scalar(2.5), "float32", QStringLiteral("2.5")},
        {frame::Scalar(double(0.1f)), "float32", QStringLiteral("0.1")},
        {frame::Scalar(double(3e-5f)), "float32", QStringLiteral("3e-05")},
        {1e300, "float64", QString::asprintf("%.4f", 1e300)},   // every integer digit
        {1e16, "object", QStringLiteral("1e+16")},
        {frame::Scalar::nan(), "float64", std::nullopt},
        {frame::Scalar(), "object", std::nullopt},
        {frame::Scalar(QString()), "object", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditDelegate::paintText(c.value, QString::fromLatin1(c.type)), c.text) << c.value.repr().toStdString();
}

// Draws texts as the data cells draw them.
class CellPainter : public EditDelegate {
public:
    QImage draw(const QString &text, const QSize &cell, bool wrap) const
    {
        QImage image(cell, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), cell);
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        option.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
        option.textElideMode = Qt::ElideRight;
        if (wrap) option.features |= QStyleOptionViewItem::WrapText;
        drawDisplay(&painter, option, option.rect, text);
        return image;
    }
};

// A long text is laid out only as far as it can fill its cell, and paints the same as
// the whole text: one long line, many lines, long lines among short ones, characters
// outside the first plane, in the data table's cells and in larger ones.
TEST(EditDelegate, LongTextsPaintAsTheirWholeText)
{
    auto repeat = [](const QString &piece, int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    const QString line = repeat(QStringLiteral("ACGT"), 50000);
    const QStringList texts{
        line,
        repeat(QStringLiteral("read\n"), 3000),
        QStringLiteral("first\n") + line + QStringLiteral("\nlast"),
        line + QStringLiteral("\n\n") + repeat(QStringLiteral("x "), 20000),
        repeat(QString::fromUtf8("\xf0\x9d\x9f\x8f\xe4\xb8\xad"), 30000),
        QStringLiteral("short\ntext"),
    };
    const CellPainter painter;
    for (const QSize cell : {QSize(100, 30), QSize(300, 120)})
        for (const QString &text : texts) {
            const QString fitted = EditDelegate::fittedText(text, cell);
            EXPECT_EQ(fitted.count(u'\n'), text.count(u'\n'));
            // No line longer than a glyph of a pixel per pixel of the cell.
            const qsizetype budget = qsizetype(cell.width() + 2) * (cell.height() + 2);
            for (const QString &shown : fitted.split(u'\n')) EXPECT_LE(shown.size(), budget);
            if (text.size() > budget * 10) {
                EXPECT_LT(fitted.size(), text.size() / 2);
            }
            for (bool wrap : {true, false})
                EXPECT_EQ(painter.draw(fitted, cell, wrap), painter.draw(text, cell, wrap)) << text.left(20).toStdString() << " " << cell.width() << " " << wrap;
        }
}

// A tool tip gets what a screen can show of a long text: each line cut to as many
// characters as the screen is pixels wide, no more lines than it is pixels high, a
// character outside the first plane kept whole; a text that fits is shown whole. Over a
// cell of such a text in the window, the tip shows the cut text.
TEST(EditDelegate, ToolTipsOfLongTextsShowWhatTheScreenCanShow)
{
    auto repeat = [](const QString &piece, int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    const QSize screen(400, 300);
    struct Case { QString text; QStringList lines; };
    const Case cases[] = {
        {repeat(QStringLiteral("ACGT"), 250000), {repeat(QStringLiteral("ACGT"), 100)}},
        {repeat(QStringLiteral("read\n"), 3000), repeat(QStringLiteral("read\n"), 300).chopped(1).split(u'\n')},
        {QStringLiteral("first\n") + repeat(QStringLiteral("ab"), 1000) + QStringLiteral("\nlast"),
         {QStringLiteral("first"), repeat(QStringLiteral("ab"), 200), QStringLiteral("last")}},
        {QStringLiteral("x") + repeat(QString::fromUtf8("\xf0\x9d\x9f\x8f"), 1000), {QStringLiteral("x") + repeat(QString::fromUtf8("\xf0\x9d\x9f\x8f"), 199)}},
        {QStringLiteral("short\ntext"), {QStringLiteral("short"), QStringLiteral("text")}},
        {QString(), {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        EXPECT_EQ(EditDelegate::tipText(c.text, screen).split(u'\n'), c.lines);
    }

    const QString read = repeat(QStringLiteral("ACGT"), 250000);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(QStringList{read, QStringLiteral("short")}));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(columns)));
    test::TableWindow w(book);
    const QSize shown = w->tb->screen()->geometry().size();
    for (int row : {0, 1}) {
        const QRect cell = w->tb->visualRect(w->tbmodel->index(row, 0));
        QHelpEvent hover(QEvent::ToolTip, cell.center(), w->tb->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(w->tb->viewport(), &hover);
        EXPECT_EQ(QToolTip::text(), row == 0 ? read.left(shown.width()) : QStringLiteral("short")) << row;
        QToolTip::hideText();
    }
}

TEST(SynthesizeData, BuildsTheChosenSheet)
{
    SynthesizeData dialog;
    dialog.spinBox_rows->setValue(4);
    dialog.spinBox_cols->setValue(2);
    dialog.radioButton_line->setChecked(true);
    dialog.fillstart->setValue(1.0);
    dialog.fillstep->setValue(0.5);
    GenerateParm line = dialog.result();
    ASSERT_TRUE(line.data);
    EXPECT_EQ(line.mode, QStringLiteral("generation"));
    EXPECT_EQ(line.data->shape(), std::make_pair(std::int64_t(4), std::int64_t(2)));
    EXPECT_EQ(line.data->iat(3, 1).toDouble(), 2.5);

    dialog.radioButton_log->setChecked(true);
    dialog.fillstart->setValue(0.0);
    dialog.fillstep->setValue(2.0);
    // Exponents run from the start to the row count: 0, 4/3, 8/3, 4.
    EXPECT_DOUBLE_EQ(dialog.result().data->iat(3, 0).toDouble(), 16.0);

    dialog.radioButton_empty->setChecked(true);
    const GenerateParm empty = dialog.result();
    EXPECT_EQ(empty.mode, QStringLiteral("empty"));
    EXPECT_EQ(std::make_pair(empty.rows, empty.cols), std::make_pair(4, 2));

    dialog.radioButton_rand->setChecked(true);
    dialog.spinBox_rows->setValue(1000000000);
    dialog.spinBox_cols->setValue(1000);
    EXPECT_THROW(dialog.result(), ValueError);
}

// A sequence over no columns is a sheet without columns, made without working out the
// column it would have copied: at 3 * 10^8 rows that was 2.4 GB (at 10^9, 8 GB) for
// nothing, which a smaller machine could not hold.
TEST(SynthesizeData, NoColumnsTakeNoMemoryWhateverTheRowCount)
{
    const auto peakKilobytes = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss);
    };
    for (QRadioButton *SynthesizeData::*fill : {&SynthesizeData::radioButton_line, &SynthesizeData::radioButton_log}) {
        SynthesizeData dialog;
        dialog.spinBox_rows->setValue(300'000'000);
        dialog.spinBox_cols->setValue(0);
        (dialog.*fill)->setChecked(true);
        const qint64 before = peakKilobytes();
        const GenerateParm got = dialog.result();
        ASSERT_TRUE(got.data);
        EXPECT_EQ(got.data->cols(), 0);
        EXPECT_LT(peakKilobytes() - before, 200'000) << (dialog.*fill)->text().toStdString();
    }
}

// "logspace" as NumPy's logspace gives it: the last exponent is the row count exactly,
// so a negative base has its power there. Values from NumPy 1.24.
TEST(SynthesizeData, LogspaceEndsOnThePowerOfTheRowCount)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double start, base;
        int rows;
        std::vector<double> values;
    };
    const Case cases[] = {
        {-3.98, -2, 2, {nan, 4.0}},
        {-3.97, -2, 3, {nan, nan, -8.0}},
        {-4.97, -1, 4, {nan, nan, nan, 1.0}},
        {0, 10, 3, {1.0, 31.622776601683793, 1000.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        SynthesizeData dialog;
        dialog.spinBox_rows->setValue(c.rows);
        dialog.spinBox_cols->setValue(2);
        dialog.radioButton_log->setChecked(true);
        dialog.fillstart->setValue(c.start);
        dialog.fillstep->setValue(c.base);
        const GenerateParm got = dialog.result();
        ASSERT_TRUE(got.data);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < c.rows; ++i) {
                const double v = got.data->iat(i, j).toDouble(), want = c.values[size_t(i)];
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(v)) << i;
                } else {
                    EXPECT_DOUBLE_EQ(v, want) << i;
                }
            }
    }
}

} // namespace
} // namespace velmora
