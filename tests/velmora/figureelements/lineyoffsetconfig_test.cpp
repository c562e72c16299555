// The offset-line editor: the line settings and the vertical offset shown and read
// back, a record without an offset, extra keys, its form's rows, texts and sizes, and
// "Applied to all Lines".
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineyoffsetconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace velmora::figureeditwidget::test {
namespace {

// Checks LineYoffsetEditor as a pair of steps over one set of widgets: writesetting() fills them
// from the record given to the constructor, and readsetting() builds a fresh record from what they
// show. The tests drive that path with lineRecord(), which gives the eleven line keys fixed values
// and puts "yoffset" last, so only the offset varies between cases. A third test covers the form
// itself and the applyall signal, which carries what the widgets show at the click.
Record lineRecord(const Value &yoffset)
{
    return Record{{"linelabel", "trace"}, {"linewidth", 2.5},           {"linestyle", "--"},
                  {"drawstyle", "steps"}, {"linecolor", "#ff0000ff"},   {"markerstyle", "o"},
                  {"markersize", 4.0},    {"markeredgewidth", 1.0},     {"markeredgecolor", "#00ff00ff"},
                  {"markerfacecolor", "#0000ffff"}, {"fillstyle", "full"}, {"yoffset", yoffset}};
}

TEST(LineYoffsetEditor, ShowsTheOffsetAndReadsBackTwelveKeys)
{
    // The offset passes through a spin box, so what comes back is a double rounded to two decimals
    // and clamped: 1.234 gives 1.23, 1e50 stops at 1e47 and -1e45 at -1e40. The two bounds differ
    // in size.
    const struct {
        Value stored;
        double back;
    } cases[] = {{2.5, 2.5}, {-5, -5.0}, {1.234, 1.23}, {3, 3.0}, {1e50, 1e47}, {-1e45, -1e40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.repr().toStdString());
        Record r = lineRecord(c.stored);
        r.insert("extra", "kept");
        LineYoffsetEditor ed(r);
        ed.writesetting();
        const Record back = ed.readsetting();
        EXPECT_EQ(back.keys().size(), 12);
        EXPECT_EQ(back.keys().last(), "yoffset");
        EXPECT_FALSE(back.contains("extra"));
        EXPECT_TRUE(back.at("yoffset").isDouble());
        EXPECT_DOUBLE_EQ(back.at("yoffset").toDouble(), c.back);
        Record expected = lineRecord(c.back);
        EXPECT_EQ(back, expected) << back.repr().toStdString();
        // A key the editor has no widget for is dropped from the read-back record but stays in the
        // held one.
        EXPECT_EQ(ed.settingparm().at("extra"), Value("kept"));
    }
}

TEST(LineYoffsetEditor, ARecordWithoutOffsetFailsAfterTheLineRows)
{
    Record plain = lineRecord(0.0);
    plain.remove("yoffset");
    LineYoffsetEditor ed(plain);
    // A value other than the default 0 shows whether the failing write reached the spin box: it
    // still reads 7 afterwards.
    ed.yoffset->setValue(7);
    EXPECT_THROW(ed.writesetting(), KeyError);
    EXPECT_EQ(ed.rows->linelabeledit->text(), "trace");
    EXPECT_EQ(ed.rows->fccolor->color(), "#0000ffff");
    EXPECT_EQ(ed.yoffset->value(), 7.0);
    EXPECT_FALSE(ed.settingparm().contains("yoffset"));

    // Never written: the offset reads 0.
    LineYoffsetEditor fresh{Record()};
    EXPECT_EQ(fresh.readsetting().at("yoffset"), Value(0.0));
}

// Marks every text with the context it was looked up in.
class ContextMarker : public QTranslator {
public:
    // A QTranslator with nothing loaded counts as empty; this one answers from code, so it must
    // say otherwise.
    bool isEmpty() const override { return false; }
    // "offset" looked up in "LineyoffsetEditorForm" becomes "[LineyoffsetEditorForm]offset".
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
};

TEST(LineYoffsetEditor, FormRowsTextsSizesAndApplyToAll)
{
    ContextMarker marker;
    // Installed only while the constructor runs, so the marks found below come from lookups made
    // there.
    QCoreApplication::installTranslator(&marker);
    LineYoffsetEditor ed(lineRecord(-2.0));
    QCoreApplication::removeTranslator(&marker);
    EXPECT_EQ(ed.parent(), nullptr);
    EXPECT_EQ(ed.objectName(), "LineyoffsetEditorForm");
    EXPECT_EQ(ed.size(), QSize(400, 463));
    EXPECT_EQ(ed.maximumSize(), QSize(450, 469));
    EXPECT_EQ(ed.minimumWidth(), 400);
    EXPECT_EQ(ed.windowTitle(), "[LineyoffsetEditorForm]Form");
    EXPECT_EQ(ed.label_12->text(), "[LineyoffsetEditorForm]offset");
    EXPECT_EQ(ed.pbt_applytoall->text(), "[LineyoffsetEditorForm]Applied to all Lines");
    EXPECT_TRUE(ed.yoffset->prefix().isEmpty());
    EXPECT_EQ(ed.yoffset->decimals(), 2);

    ASSERT_EQ(ed.formLayout->rowCount(), 15);
    EXPECT_EQ(ed.formLayout->itemAt(13, QFormLayout::LabelRole)->widget(), ed.label_12);
    EXPECT_EQ(ed.formLayout->itemAt(13, QFormLayout::FieldRole)->widget(), ed.yoffset);
    EXPECT_EQ(ed.formLayout->itemAt(14, QFormLayout::SpanningRole)->widget(), ed.pbt_applytoall);
    for (int row : {5, 10, 11})
        EXPECT_TRUE(qobject_cast<ColorLayout *>(ed.formLayout->itemAt(row, QFormLayout::FieldRole)->widget())) << row;
    // The offset comes after the push button in the focus order.
    EXPECT_EQ(ed.comboBox_fs->nextInFocusChain(), ed.pbt_applytoall);

    ed.writesetting();
    // Changed after the write, so the signal must carry -0.5 from the widget and not the stored
    // -2.0.
    ed.yoffset->setValue(-0.5);
    std::vector<std::pair<QString, Record>> sent;
    QObject::connect(&ed, &ArtistEditor::applyall, [&](const QString &name, const Record &r) { sent.emplace_back(name, r); });
    QTest::mouseClick(ed.pbt_applytoall, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "LineyoffsetEditorForm");
    EXPECT_TRUE(sent[0].second.identical(lineRecord(-0.5)));
}

} // namespace
} // namespace velmora::figureeditwidget::test
