// The figure window's style pickers and dialogs driven as a user drives them: the
// colour and font rows, the font chooser, the text and annotation dialog, the figure
// save and export dialogs and the infinite line and span dialogs, alone and through
// the window.
#include "figfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawfontdlg.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/inflineparam.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/infspanparam.h"
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/font.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "smalltmpfs.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QFontDatabase>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolTip>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/resource.h>
#include <cstring>

using namespace velmora;
using namespace velmora::figureeditwidget;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;

namespace {

// Answers the next modal dialog of type D with fill(dialog), then OK (or Cancel);
// a dialog that never comes fails the test instead of hanging it.
template <class D>
void answerNext(std::function<void(D *)> fill, bool ok = true)
{
    // A modal dialog blocks its caller in a nested event loop, so the answer has to be armed
    // before the call that opens it; the timer then fires inside that loop. The timer lives on the
    // heap because it outlasts this function, and it deletes itself with deleteLater(), which is
    // allowed from within its own slot.
    auto *timer = new QTimer;
    // Shared because the lambda captures by value and cannot change its own copy. At one look
    // every 5 ms, the limit of 200 misses gives the dialog about a second to appear.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fill, ok] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            // Stopped before fill() runs. A fill may enter an event loop of its own or arm an
            // answer for the next dialog of the same type, and a timer still running would then
            // answer a second time.
            timer->stop();
            timer->deleteLater();
            fill(d);
            if (ok) d->accept();
            else d->reject();
        } else if (++*tries > 200) {
            // Giving up also rejects whatever other dialog is open, since the caller would
            // otherwise stay blocked in it and the failure just recorded would not be reported.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog came up";
            if (auto *other = qobject_cast<QDialog *>(modal)) other->reject();
        }
    });
    timer->start(5);
}

// Closes the next message box and hands back its text.
std::shared_ptr<QString> closeNextMessage()
{
    // The text arrives later than the return, so the caller gets a shared pointer and reads it
    // after the action that raises the box. Until a box has been closed the string is empty, which
    // makes a contains() check fail if no message came.
    auto text = std::make_shared<QString>();
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            timer->stop();
            timer->deleteLater();
            box->accept();
        }
    });
    timer->start(5);
    return text;
}

// Shows every text of the program in another language.
class MarkingTranslator : public QTranslator {
public:
    // Marks whatever text is looked up, without regard to its context, so a test can tell
    // translated texts from fixed ones: "Filename" becomes "译Filename".
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("译") + QString::fromUtf8(source);
    }
    // Qt announces a newly installed translator with a language change event only if it is not
    // empty, and one without a loaded file is empty by default. The dialogs that follow a switch
    // while open depend on that event.
    bool isEmpty() const override { return false; }
};

struct Translated {
    // Ties the marking to a scope, so it ends even when a fatal assertion leaves the test early.
    // The member t is constructed before this body runs and destroyed after the destructor's body,
    // so the application does not hold a dead translator.
    Translated() { QCoreApplication::installTranslator(&t); }
    ~Translated() { QCoreApplication::removeTranslator(&t); }
    MarkingTranslator t;
};

Record newText(double x = 0.25, double y = 0.75)
{
    // The request for a new text: a null model says that the kind is still open, and eventsite
    // gives the clicked point from which the dialog takes its starting positions. With "text" or
    // "note" as the model, the dialog reads the key value instead.
    return Record{{"model", Value()}, {"eventsite", List{x, y}}};
}

Record fontRecord(const QString &family, const Value &style = "normal", const Value &weight = "normal", const Value &size = 10)
{
    // Style, weight and size are taken as Value, not as text and number, so that tests can pass
    // what a chooser has to refuse, such as the weight 700 or the size "10".
    return Record{{"family", family}, {"style", style}, {"weight", weight}, {"size", size}};
}

} // namespace

// ---- colour and font rows ---------------------------------------------------------

TEST(ColourAndFontRows, ShowWhatTheyAreGivenAndTakeTypedColours)
{
    ColorLayout row;
    QSignalSpy changed(&row, &ColorLayout::colorChanged);
    row._initsetcolor(QStringLiteral("C3"));
    EXPECT_EQ(row.lineedit->text(), "C3");
    EXPECT_EQ(row.color(), "C3");
    row.setColor(QStringLiteral("#ffffff00"));
    EXPECT_EQ(row.lineedit->text(), "#ffffff00");
    EXPECT_EQ(changed.count(), 0);   // only the user's changes are signalled

    // A typed colour counts when the editing ends; one that is no colour is refused.
    row.lineedit->setText(QStringLiteral("tab:green"));
    // The signal is emitted directly, which ends the editing without focus or key events.
    // setText() alone does not count as the user's change, so the row takes the new colour at this
    // point.
    emit row.lineedit->editingFinished();
    EXPECT_EQ(row.color(), "tab:green");
    row.lineedit->setText(QStringLiteral("no colour"));
    emit row.lineedit->editingFinished();
    EXPECT_EQ(row.color(), "tab:green");
    // One signal for two finished edits: "tab:green" was taken and announced, "no colour" was
    // refused in silence as far as colorChanged goes.
    EXPECT_EQ(changed.count(), 1);
    // The alpha of 0.5 becomes 127.5 on the scale of 255 and is rounded up to 128, hexadecimal 80,
    // so the list reads back as "#ff000080".
    row._initsetcolor(Value(List{1.0, 0.0, 0.0, 0.5}));   // an RGBA list shows as text
    EXPECT_EQ(row.color(), "#ff000080");

    Fontlayout font;
    font.initFont(QStringLiteral("Times New Roman"), QStringLiteral("italic"), QStringLiteral("bold"), 12);
    EXPECT_EQ(font.font(), fontRecord("Times New Roman", "italic", "bold", 12));
    font.setfont(fontRecord("DejaVu Sans", "normal", "light", 9));
    EXPECT_EQ(font.font().at("weight").asString(), "light");
    EXPECT_TRUE(font.lineedit->text().contains("DejaVu Sans"));
    // The record has no size. A setfont() that assigned key by key would already have stored the
    // family "x" before failing; the values 9 and "light" show up afterwards only if the record is
    // checked first.
    EXPECT_THROW(font.setfont(Record{{"family", "x"}, {"style", "normal"}, {"weight", "normal"}}), KeyError);
    EXPECT_EQ(font.font().at("size").toInt(), 9);   // a refused record changes nothing
}

TEST(ColourAndFontRows, ARefusedColourIsSaidAtTheRow)
{
    // A text that is no colour brings the former colour back; the row says so in a tip
    // at the field and keeps the word in the field's tool tip until a colour is taken.
    struct Case { QString start, typed, said; };
    // The last case starts without a colour, so there is nothing to keep and the sentence ends
    // after "is not a colour." The typed word is quoted as it stands, even when it is empty.
    for (const Case &c : {Case{"#ff000080", "no colour", "\"no colour\" is not a colour: the row keeps #ff000080."},
                          Case{"C3", "#12345", "\"#12345\" is not a colour: the row keeps C3."},
                          Case{"C3", "", "\"\" is not a colour: the row keeps C3."},
                          Case{"", "blu", "\"blu\" is not a colour."}}) {
        SCOPED_TRACE(c.typed.toStdString());
        ColorLayout row;
        row.show();
        QSignalSpy changed(&row, &ColorLayout::colorChanged);
        row._initsetcolor(c.start);
        row.lineedit->setText(c.typed);
        emit row.lineedit->editingFinished();
        EXPECT_EQ(row.color(), c.start);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.said);
        EXPECT_EQ(row.lineedit->toolTip(), c.said);
        // There is one tool tip for the whole application. Left open, it would satisfy the
        // visibility check of the next case before that row had said anything.
        QToolTip::hideText();

        row.lineedit->setText(QStringLiteral("tab:blue"));
        emit row.lineedit->editingFinished();
        EXPECT_EQ(row.color(), "tab:blue");
        EXPECT_TRUE(row.lineedit->toolTip().isEmpty());
        EXPECT_EQ(changed.count(), 1);
    }
    // A colour set by the dialog clears the word as well.
    ColorLayout row;
    row.lineedit->setText(QStringLiteral("nope"));
    emit row.lineedit->editingFinished();
    EXPECT_FALSE(row.lineedit->toolTip().isEmpty());
    // setColor() emits no colorChanged, but it still has to drop the field's tool tip, or the row
    // would go on complaining about a word that is no longer in it.
    row.setColor(QStringLiteral("#000000ff"));
    EXPECT_TRUE(row.lineedit->toolTip().isEmpty());
    QToolTip::hideText();
}

TEST(ColourAndFontRows, TheFontRowOpensTheChooserAndKeepsItsFontOnCancel)
{
    Fontlayout row;
    row.initFont(QStringLiteral("DejaVu Sans"), QStringLiteral("normal"), QStringLiteral("normal"), 10.5);
    QSignalSpy changed(&row, &Fontlayout::fontChanged);
    // A size that is no standard size opens the chooser on the nearest one.
    answerNext<MplFont>([](MplFont *d) {
        EXPECT_NE(d->lineEdit_FS->text(), "10.5");
        d->listView_FW->setCurrentIndex(d->fontweightmodel->index(10));   // bold
    }, false);
    // click() returns after the chooser has been closed, because the chooser runs modally inside
    // it. The row's font can be read right away.
    row.button->click();
    EXPECT_EQ(row.font().at("weight").asString(), "normal");
    EXPECT_EQ(row.font().at("size").toDouble(), 10.5);
    EXPECT_EQ(changed.count(), 0);

    answerNext<MplFont>([](MplFont *d) { d->listView_FW->setCurrentIndex(d->fontweightmodel->index(10)); });
    row.button->click();
    EXPECT_EQ(row.font().at("weight").asString(), "bold");
    EXPECT_EQ(row.font().at("size").toDouble(), 10.5) << "a size not picked keeps its value";
    EXPECT_EQ(changed.count(), 1);
}

// A numeric weight opens the chooser on its class's name, and a change of another part
// of the font keeps it: 700 came back as "normal" when only the size was changed.
TEST(ColourAndFontRows, PartsOfTheFontNotPickedKeepTheirValues)
{
    Fontlayout row;
    // MplFont itself refuses the number 700, as RefusesRecordsItCannotShow checks, so the row has
    // to open it with the name "bold" and put 700 back when the weight was not picked.
    row.initFont(QStringLiteral("DejaVu Sans"), QStringLiteral("normal"), 700, 10.5);
    answerNext<MplFont>([](MplFont *d) {
        EXPECT_EQ(d->lineEdit_FW->text(), "bold");
        EXPECT_EQ(d->listView_FW->currentIndex().row(), 10);
        // Picks the last size in the list. That one part changes, so the expected record mixes the
        // new size with the old numeric weight and the old family.
        d->listView_FS->setCurrentIndex(d->fontsizemodel->index(d->fontsizemodel->rowCount(QModelIndex()) - 1));
    });
    row.button->click();
    EXPECT_EQ(row.font().at("weight"), Value(700));
    EXPECT_EQ(row.font().at("size"), Value(QFontDatabase::standardSizes().back()));
    EXPECT_EQ(row.font().at("family").asString(), "DejaVu Sans");
}

// A family the chooser cannot list (a list of families, as matplotlib takes them, or
// none) opens the chooser all the same, and stays as it is unless another is picked: a
// click on the row's button ended the program.
TEST(ColourAndFontRows, AFamilyThatIsNoTextOpensTheChooserAndKeepsItsValue)
{
    const Value families[] = {Value(List{QStringLiteral("serif"), QStringLiteral("DejaVu Sans")}), Value(), Value(12)};
    // Two rounds per family. The first picks a weight and must leave the list, the null or the
    // number 12 as it was; the second picks a family, and from then on the value is plain text.
    // The second round needs at least two installed families, since it takes index 1.
    for (const Value &family : families) {
        SCOPED_TRACE(family.repr().toStdString());
        Fontlayout row;
        row.initFont(family, QStringLiteral("normal"), QStringLiteral("normal"), 10);
        answerNext<MplFont>([](MplFont *d) { d->listView_FW->setCurrentIndex(d->fontweightmodel->index(10)); });
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(row.font().at("family"), family);
        EXPECT_EQ(row.font().at("weight").asString(), "bold");

        answerNext<MplFont>([](MplFont *d) { d->listView_FN->setCurrentIndex(d->fontnamemodel->index(1)); });
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_TRUE(row.font().at("family").isText());
        EXPECT_EQ(row.font().at("family").asString(), MplFont::fontname().at(1));
    }
}

// ---- font chooser -------------------------------------------------------------------

TEST(FontChooser, ListsAndTheirModel)
{
    EXPECT_EQ(MplFont::fontstyle(), (QStringList{"normal", "italic", "oblique"}));
    const QStringList weights = MplFont::fontweight();
    ASSERT_EQ(weights.size(), 14);
    EXPECT_EQ(weights[2], "normal");
    EXPECT_EQ(weights[12], "extra bold");
    EXPECT_EQ(MplFont::fontsize(), QFontDatabase::standardSizes());

    const QStringList families = MplFont::fontname();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families, MplFont::fontname());
    // A set drops duplicates, so equal sizes mean that no family is listed twice. The order is
    // then checked pair by pair without regard to case.
    EXPECT_EQ(QSet<QString>(families.begin(), families.end()).size(), families.size());
    for (int i = 1; i < families.size(); ++i) EXPECT_LE(families[i - 1].toLower(), families[i].toLower()) << families[i].toStdString();

    // The model keeps the type of its values: a size is handed to the view as an integer, not as
    // text. It is read-only, as EditRole gives nothing and setData() is refused, so getitem(0) is
    // still 8 after the attempt to store 12.
    FontModel sizes(List{8, 9, 10});
    EXPECT_EQ(sizes.rowCount(sizes.index(0)), 3);
    EXPECT_EQ(sizes.data(sizes.index(1), Qt::DisplayRole).typeId(), QMetaType::Int);
    EXPECT_EQ(sizes.data(sizes.index(1), Qt::DisplayRole).toInt(), 9);
    EXPECT_FALSE(sizes.data(sizes.index(1), Qt::EditRole).isValid());
    EXPECT_EQ(sizes.flags(QModelIndex()), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    EXPECT_FALSE(sizes.setData(sizes.index(0), 12, Qt::EditRole));
    EXPECT_EQ(sizes.getitem(0), Value(8));
    QSignalSpy reset(&sizes, &QAbstractItemModel::modelReset);
    // New contents are announced as a model reset, once, which tells an attached view to drop its
    // old rows. The row count goes from 3 to 2.
    sizes.update(List{"a", "b"});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(sizes.rowCount(), 2);
    EXPECT_EQ(sizes.data(sizes.index(1)).toString(), "b");
}

// Families are listed by their names, as the font registry names them and a file that
// keeps texts as text writes them: Qt names a family that several foundries make with
// the foundry ("Nimbus Sans [urw]"), which stood in the list once per foundry and went
// as such into the figure's record and into its SVG, where no viewer knows the name.
TEST(FontChooser, FamiliesAreListedOnceByTheirNamesWithoutTheFoundry)
{
    const QStringList families = MplFont::fontname();
    QString qualified;
    // Takes the names as Qt reports them and cuts at " [": "Nimbus Sans [urw]" must be in the
    // chooser as "Nimbus Sans" and not in its long form.
    for (const QString &f : QFontDatabase::families()) {
        const qsizetype bracket = f.indexOf(QStringLiteral(" ["));
        if (bracket < 0) continue;
        SCOPED_TRACE(f.toStdString());
        EXPECT_FALSE(families.contains(f));
        EXPECT_TRUE(families.contains(f.left(bracket)));
        if (qualified.isEmpty()) qualified = f;
    }
    // Whether such a family exists depends on the machine. Without one, the loop above had nothing
    // to compare and the test says so by skipping rather than passing.
    if (qualified.isEmpty()) GTEST_SKIP() << "no family of several foundries here";
    const QString name = qualified.left(qualified.indexOf(QStringLiteral(" [")));
    Record font{{"family", "DejaVu Sans"}, {"style", "normal"}, {"weight", "normal"}, {"size", 10}};
    MplFont d(font);
    // MplFont works on the caller's record by reference, so a selection changes font at once, with
    // no OK needed. The name goes through indexOf() because the row differs from machine to
    // machine.
    d.listView_FN->setCurrentIndex(d.fontnamemodel->index(int(families.indexOf(name))));
    EXPECT_EQ(font.at("family"), Value(name));

    velmora::test::TempDir dir;
    plot::Figure fig;
    // With this setting the SVG holds its texts as text elements that name their font, not as
    // outlines. That is what makes the family name readable in the file.
    fig.rcParams().set("svg.fonttype", QStringLiteral("none"));
    fig.text(0.5, 0.5, "Hello", Record{{"family", font.at("family")}});
    const QString file = dir.path() + "/text.svg";
    fig.savefig(file);
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(svg.readAll()).contains("font-family:'" + name + "'"));
}

TEST(FontChooser, SelectionsWriteTheCallersRecordAndCancelGivesTheOldOne)
{
    const QStringList families = MplFont::fontname();
    const QString family = families.back();
    Record font = fontRecord(family, "italic", "bold", 12);
    // A key the chooser has no use for. It has to survive both ways out, which shows that the
    // chooser edits the record it was given instead of building a new one.
    font.insert("color", "red");
    {
        MplFont chooser(font);
        EXPECT_EQ(chooser.listView_FN->currentIndex().row(), families.size() - 1);
        EXPECT_EQ(chooser.listView_FSY->currentIndex().row(), 1);
        EXPECT_EQ(chooser.listView_FW->currentIndex().row(), 10);
        EXPECT_EQ(chooser.lineEdit_FS->text(), "12");
        EXPECT_EQ(chooser.lineEdit_fontname->text(), family);
        EXPECT_EQ(font, chooser.oldFont);   // opening writes nothing

        const int row14 = int(MplFont::fontsize().indexOf(14));
        // indexOf() gives -1 for a size that is not listed, and that would make an invalid model
        // index below.
        ASSERT_GE(row14, 0);
        // Text put into the weight field is not a selection. The weight stays "bold", because the
        // record follows the lists and not the line edits.
        chooser.lineEdit_FW->setText("typed, ignored");
        answerNext<MplFont>([row14](MplFont *d) { d->listView_FS->setCurrentIndex(d->fontsizemodel->index(row14)); });
        const Record chosen = chooser.getValue();
        EXPECT_EQ(chosen.at("size"), Value(14));
        EXPECT_EQ(font.at("size"), Value(14));   // the caller's own record
        EXPECT_EQ(chosen.at("weight").asString(), "bold");
        EXPECT_EQ(chosen.at("color").asString(), "red");
        EXPECT_EQ(chooser.lineEdit_FS->text(), "14");
    }
    {
        MplFont chooser(font);
        // Here the first family is selected and the dialog cancelled. getValue() then hands back
        // the record kept from the opening, with the former family and the extra colour.
        answerNext<MplFont>([](MplFont *d) { d->listView_FN->setCurrentIndex(d->fontnamemodel->index(0)); }, false);
        const Record back = chooser.getValue();
        EXPECT_EQ(back.at("family").asString(), family);
        EXPECT_EQ(back.at("color").asString(), "red");
    }
    // A family that is not installed: the first is highlighted and the given one kept.
    Record missing = fontRecord("No Such Family 123");
    MplFont chooser(missing);
    EXPECT_EQ(chooser.listView_FN->currentIndex().row(), 0);
    EXPECT_EQ(chooser.lineEdit_fontname->text(), "No Such Family 123");
    answerNext<MplFont>([](MplFont *) {});
    EXPECT_EQ(chooser.getValue().at("family").asString(), "No Such Family 123");
}

TEST(FontChooser, RefusesRecordsItCannotShow)
{
    struct Case {
        Record font;
        bool keyError;
    };
    const QString family = MplFont::fontname().front();
    // What a record must satisfy: the four keys are there, the style is spelled exactly as listed
    // ("Italic" is not "italic"), the weight is one of the names, and the size is a number from
    // the standard sizes. A missing key is a KeyError, an unknown value a ValueError.
    const Case cases[] = {
        {Record{{"family", family}, {"style", "normal"}, {"weight", "normal"}}, true},   // no size
        {fontRecord(family, "Italic"), false},
        {fontRecord(family, "normal", 700), false},
        {fontRecord(family, "normal", "normal", 10.5), false},
        {fontRecord(family, "normal", "normal", "10"), false},
    };
    for (const Case &c : cases) {
        // The chooser takes a reference it may write to, so each case gets a copy. Comparing it
        // with the constant original shows that a refused construction left the record alone.
        Record font = c.font;
        if (c.keyError) EXPECT_THROW(MplFont chooser(font), KeyError) << font.repr().toStdString();
        else EXPECT_THROW(MplFont chooser(font), ValueError) << font.repr().toStdString();
        EXPECT_EQ(font, c.font);
    }
}

// ---- text and annotation dialog -------------------------------------------------------

TEST(TextDialog, TheFormHoldsItsRowsAsLaidOut)
{
    // The generated form is set up on a plain QDialog, without MpltextEditer. What is checked here
    // is therefore the form's own state, before the editor adds its pickers and starting values.
    QDialog bare;
    Ui_MplTextDia form;
    form.setupUi(&bare);
    EXPECT_EQ(bare.objectName(), "MplTextDia");
    EXPECT_EQ(bare.size(), QSize(350, 641));
    EXPECT_EQ(bare.minimumSize(), QSize(350, 273));
    EXPECT_EQ(bare.maximumSize(), QSize(483, 1000));
    EXPECT_EQ(form.formLayout_2->rowCount(), 7);
    // The three sections keep the style's margins around their rows, as their own top layouts.
    for (QFormLayout *section : {form.formLayout_2, form.formLayout, form.formLayout_3}) {
        // The margin is asked of the style and not written as a number, so the check holds under
        // any platform style. The assertion that it is above 0 keeps the comparison from passing
        // on layouts without margins.
        const int m = bare.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, section->parentWidget());
        EXPECT_GT(m, 0);
        EXPECT_EQ(section->contentsMargins(), QMargins(m, m, m, m)) << section->objectName().toStdString();
    }
    for (int row : {2, 3}) EXPECT_EQ(form.formLayout_2->itemAt(row, QFormLayout::FieldRole), nullptr) << row << "";
    for (int row : {3, 4}) EXPECT_EQ(form.formLayout->itemAt(row, QFormLayout::FieldRole), nullptr) << row << "";
    for (int row : {1, 2}) EXPECT_EQ(form.formLayout_3->itemAt(row, QFormLayout::FieldRole), nullptr) << row << "";
    EXPECT_EQ(form.textva->currentIndex(), 1);
    EXPECT_EQ(form.arrowstyle->count(), 0);
    EXPECT_TRUE(form.rbtext->isChecked());
    EXPECT_EQ(form.label_11->text(), "Connet style ");
    // The two boxes differ in range: textY stops at its minimum of -1e38, while textX accepts
    // -1e40. The following lines show rounding and limits the same way: 1.23456 becomes 1.235 at
    // three decimals, and a line width of 0.2 is raised to the minimum of 0.5.
    form.textY->setValue(-1e40);
    form.textX->setValue(-1e40);
    EXPECT_EQ(form.textY->value(), -1e38);
    EXPECT_EQ(form.textX->value(), -1e40);
    form.textX->setValue(1.23456);
    EXPECT_DOUBLE_EQ(form.textX->value(), 1.235);
    form.bbox_lw->setValue(0.2);
    EXPECT_EQ(form.bbox_lw->value(), 0.5);
    form.bbox_pad->setValue(0.333);
    EXPECT_DOUBLE_EQ(form.bbox_pad->value(), 0.33);
    // The frame check box enables the frame group; the mode switch shows the arrow page.
    form.widget->setEnabled(false);
    form.checkBox->setChecked(true);
    EXPECT_TRUE(form.widget->isEnabled());
    // The page checks use isVisible(), which is true only for widgets in a shown window. Without
    // this show() the arrow page would count as invisible in both modes.
    bare.show();
    form.rbtext->setChecked(true);
    form.rbnote->setChecked(true);
    EXPECT_TRUE(form.widgenote->isVisible());
    form.rbtext->setChecked(true);
    EXPECT_FALSE(form.widgenote->isVisible());
    EXPECT_TRUE(form.label_14->isVisible());
}

// The captions of the text dialog show whole in English and in Chinese: those of the
// vertical and horizontal alignment are 25 pixels wide, so "竖直对齐" and "水平对齐" were
// cut to their first half.
TEST(TextDialog, CaptionsAreWholeInEveryLanguage)
{
    // Loads the translation built into the program's resources instead of the marking translator,
    // because the width of the real captions is what counts here.
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    for (bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "zh-CN" : "en");
        if (chinese)
            QCoreApplication::installTranslator(&zh);
        {
            // Record and dialog are built inside the block, after the language is set and gone
            // before it is removed, so one dialog does not change language halfway through the
            // measuring.
            Record parm = newText(0.5, 0.5);
            MpltextEditer d(parm);
            d.show();
            QTest::qWait(20);
            for (QLabel *label : d.findChildren<QLabel *>()) {
                if (!label->isVisible() || label->text().isEmpty())
                    continue;
                // A caption is whole when the advance of its text fits into the label's contents
                // rectangle. Hidden labels and blank ones are passed over above: those on the
                // arrow page have no say while the text mode is on.
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << label->objectName().toStdString() << " " << label->text().toStdString();
            }
        }
        QCoreApplication::removeTranslator(&zh);
    }
}

TEST(TextDialog, ANewTextStartsFromTheDefaultsAtTheClickAndSwitchesPages)
{
    // The x has more decimals than the position boxes hold: 0.43215 shows as 0.432. The same click
    // fills both the text's and the arrow's position.
    Record parm = newText(0.43215, 0.75);
    MpltextEditer d(parm);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Text Editer");
    EXPECT_TRUE(d.rbtext->isChecked());
    EXPECT_TRUE(d.rbtext->isEnabled());
    EXPECT_FALSE(d.widgenote->isVisible());
    // Equal minimum and maximum fix the height at 430 for a plain text. Switching to an annotation
    // makes it 620 and shows the arrow page; the checks below go there and back.
    EXPECT_EQ(d.minimumHeight(), 430);
    EXPECT_EQ(d.maximumHeight(), 430);
    EXPECT_EQ(d.lineEdittext->text(), "");
    EXPECT_EQ(d.textfont->font(), fontRecord("Times New Roman", "normal", "normal", 10));
    EXPECT_EQ(d.textcolor->lineedit->text(), "#000000ff");
    EXPECT_EQ(d.textdeg->value(), 0);
    EXPECT_EQ(d.textha->currentText(), "left");
    EXPECT_EQ(d.textva->currentText(), "center");
    EXPECT_DOUBLE_EQ(d.textX->value(), 0.432);
    EXPECT_DOUBLE_EQ(d.arrowX->value(), 0.432);
    EXPECT_DOUBLE_EQ(d.arrowY->value(), 0.75);
    EXPECT_EQ(d.arrowstyle->currentText(), "->");
    EXPECT_EQ(d.arroecs->currentText(), "arc3,rad=0.");
    EXPECT_FALSE(d.checkBox->isChecked());
    EXPECT_FALSE(d.widget->isEnabled());
    EXPECT_EQ(d.bboxfc->color(), "#ffffff00");
    EXPECT_EQ(d.bboxec->color(), "#000000ff");
    EXPECT_EQ(parm, newText(0.43215, 0.75));   // nothing written before OK

    // click() goes through the button as a user would. The switch has to change the page and the
    // fixed height together, since a dialog left at 430 would have no room for the added rows.
    d.rbnote->click();
    EXPECT_TRUE(d.widgenote->isVisible());
    EXPECT_EQ(d.size(), QSize(350, 620));
    EXPECT_EQ(d.minimumHeight(), 620);
    d.rbtext->click();
    EXPECT_FALSE(d.widgenote->isVisible());
    EXPECT_EQ(d.size(), QSize(350, 430));
}

TEST(TextDialog, OkWritesTheKindAndTheRecordCancelWritesNothing)
{
    // Text, though the annotation page was filled first.
    Record parm = newText();
    {
        MpltextEditer d(parm);
        // The annotation mode is chosen and a position set on its page before going back to text.
        // The kind is decided by the mode at OK: the record read below has no key from the arrow
        // page.
        answerNext<MpltextEditer>([](MpltextEditer *d) {
            d->rbnote->setChecked(true);
            d->arrowX->setValue(0.9);
            d->rbtext->setChecked(true);
            QTest::keyClicks(d->lineEdittext, "Hello");
            d->textdeg->setValue(45);
            d->textha->setCurrentText("right");
            d->textcolor->_initsetcolor(QStringLiteral("#ff0000ff"));
        });
        // OK is answered with a pointer to the caller's own record, Cancel with a null pointer.
        // That lets a caller tell the two apart without comparing records.
        EXPECT_EQ(d.getValue(), &parm);
    }
    EXPECT_EQ(parm.at("model").asString(), "text");
    // The result is added under value and the model is filled in, while the clicked point stays in
    // the record beside them.
    EXPECT_EQ(parm.at("eventsite"), Value(List{0.25, 0.75}));
    const Record text = parm.at("value").toRecord();
    EXPECT_EQ(text.keys(), (QStringList{"text", "xy", "fontdict", "color", "rotation", "ha", "va"}));
    EXPECT_EQ(text.at("text").asString(), "Hello");
    EXPECT_EQ(text.at("rotation"), Value(45));
    EXPECT_EQ(text.at("ha").asString(), "right");
    EXPECT_EQ(text.at("color").asString(), "#ff0000ff");
    EXPECT_EQ(text.at("xy"), Value(List{0.25, 0.75}));

    // An annotation with a frame.
    Record note = newText();
    {
        MpltextEditer d(note);
        answerNext<MpltextEditer>([](MpltextEditer *d) {
            d->rbnote->setChecked(true);
            d->checkBox->setChecked(true);
            d->comboBox_bbox->setCurrentText("round");
            d->bbox_lw->setValue(2.0);
            // Entry 11 of the connection styles is "bar,fraction=0.3", the text expected in
            // arrowprops. Changing the order of that list would change what this index selects.
            d->arroecs->setCurrentIndex(11);
        });
        ASSERT_NE(d.getValue(), nullptr);
    }
    EXPECT_EQ(note.at("model").asString(), "annotation");
    const Record value = note.at("value").toRecord();
    // An annotation holds the seven keys of a text and then its own: the second position, the two
    // coordinate systems and the arrow. The key bbox is present because the frame box was checked.
    EXPECT_EQ(value.keys(), (QStringList{"text", "xy", "fontdict", "color", "rotation", "ha", "va", "xytext", "xycoords",
                                         "textcoords", "arrowprops", "bbox"}));
    EXPECT_EQ(value.at("xycoords").asString(), "data");
    EXPECT_EQ(value.at("textcoords").asString(), "axes fraction");
    const Record arrow = value.at("arrowprops").toRecord();
    EXPECT_EQ(arrow.keys(), (QStringList{"facecolor", "edgecolor", "arrowstyle", "connectionstyle", "shrinkA", "shrinkB"}));
    EXPECT_EQ(arrow.at("connectionstyle").asString(), "bar,fraction=0.3");
    EXPECT_EQ(arrow.at("shrinkA"), Value(5));
    EXPECT_EQ(value.at("bbox").toRecord(),
              (Record{{"boxstyle", "round"}, {"fc", "#ffffff00"}, {"ec", "#000000ff"}, {"lw", 2.0}, {"pad", 0.3}}));

    // Cancel leaves the record as it was.
    Record cancelled = newText();
    MpltextEditer d(cancelled);
    answerNext<MpltextEditer>([](MpltextEditer *d) { d->lineEdittext->setText("gone"); }, false);
    EXPECT_EQ(d.getValue(), nullptr);
    EXPECT_EQ(cancelled, newText());
}

TEST(TextDialog, ExistingTextsOpenInTheirKindAndTheFrameStartsOff)
{
    Record note = newText();
    {
        MpltextEditer d(note);
        answerNext<MpltextEditer>([](MpltextEditer *d) {
            d->rbnote->setChecked(true);
            d->checkBox->setChecked(true);
            d->lineEdittext->setText("framed");
            d->arrowstyle->setCurrentText("-|>");
        });
        ASSERT_NE(d.getValue(), nullptr);
    }
    ASSERT_TRUE(note.at("value").toRecord().contains("bbox"));
    // The dialog writes "annotation" into a new record but recognises an existing one by "note". A
    // record that goes back into it needs its model changed first; the unknown case further down
    // shows that "annotation" fills nothing.
    note.insert("model", "note");
    MpltextEditer again(note);
    again.show();
    EXPECT_TRUE(again.rbnote->isChecked());
    EXPECT_FALSE(again.rbnote->isEnabled());
    EXPECT_FALSE(again.rbtext->isEnabled());
    EXPECT_TRUE(again.widgenote->isVisible());
    EXPECT_EQ(again.maximumHeight(), 620);
    EXPECT_EQ(again.lineEdittext->text(), "framed");
    EXPECT_EQ(again.arrowstyle->currentText(), "-|>");
    // The frame switch starts off even though the stored value has a bbox. Pressing OK without
    // touching it therefore writes a value without that key, as checked after getValue() below.
    EXPECT_FALSE(again.checkBox->isChecked());
    // The dialog was shown as an ordinary window. Qt applies a change of modality only to a hidden
    // window, so it is hidden before getValue() runs it modally; otherwise answerNext() might not
    // find it as the active modal widget.
    again.hide();
    answerNext<MpltextEditer>([](MpltextEditer *) {});
    ASSERT_NE(again.getValue(), nullptr);
    EXPECT_FALSE(note.at("value").toRecord().contains("bbox"));
    EXPECT_EQ(note.at("model").asString(), "annotation");

    // A model the dialog does not know fills nothing and leaves the switch free.
    Record other{{"model", "annotation"}, {"value", note.at("value")}};
    MpltextEditer unknown(other);
    EXPECT_EQ(unknown.lineEdittext->text(), "");
    EXPECT_TRUE(unknown.rbtext->isEnabled());
    EXPECT_EQ(unknown.textX->value(), 0.0);

    // Missing keys fail the construction.
    Record noSite{{"model", Value()}};
    // Which keys are needed depends on the model: a null one needs eventsite, "text" needs value,
    // and the model itself has to be there in either case.
    EXPECT_THROW(MpltextEditer d(noSite), KeyError);
    Record noValue{{"model", "text"}};
    EXPECT_THROW(MpltextEditer d(noValue), KeyError);
    Record noModel{{"eventsite", List{0.1, 0.1}}};
    EXPECT_THROW(MpltextEditer d(noModel), KeyError);
}

TEST(TextDialog, StyleListsAreOnesTheEngineDraws)
{
    ASSERT_EQ(MpltextEditer::connectionstyle.size(), 14);
    EXPECT_EQ(MpltextEditer::connectionstyle[2], "arc3,rad=0.");
    // The strings offered by the dialog are parsed by the drawing code itself, so an entry with a
    // typing error fails here and not when a user picks it.
    for (const QString &c : MpltextEditer::connectionstyle) EXPECT_NO_THROW(plot::ConnectionStyle::parse(c)) << c.toStdString();
    EXPECT_TRUE(MpltextEditer::arrowstyles().contains("->"));
    EXPECT_TRUE(MpltextEditer::boxstyles().contains("round"));
}

TEST(TextDialog, TheWindowDrawsTheDialogsAnnotationWithFontFrameAndArrowAndKeepsItInItsFile)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure());
    // Armed before the double click, because the window opens the dialog modally and does not
    // return until it is answered.
    answerNext<MpltextEditer>([](MpltextEditer *d) {
        d->rbnote->setChecked(true);
        d->lineEdittext->setText("step");
        d->textfont->initFont(QStringLiteral("DejaVu Sans"), QStringLiteral("italic"), QStringLiteral("bold"), 14);
        d->textcolor->_initsetcolor(QStringLiteral("#0000ffff"));
        // textX and textY end up as the annotated point in data coordinates, (2.0, 4.0). arrowX
        // and arrowY become the place of the text as a fraction of the axes, (0.1, 0.8). The
        // checks on get_xy() and get_xyann() pin this assignment.
        d->textX->setValue(2.0);
        d->textY->setValue(4.0);
        d->arrowX->setValue(0.1);
        d->arrowY->setValue(0.8);
        d->checkBox->setChecked(true);
    });
    doubleClickEmptyCanvas(*w, QStringLiteral("ax1"));
    ASSERT_EQ(w->setupio().ax_artistlist("ax1"), QStringList{"note0"});
    auto *drawn = dynamic_cast<plot::Annotation *>(w->element("ax1", "note0")->drawn());
    // The cast gives null if a plain text was drawn instead of an annotation, and the assertion
    // stops the test before the pointer is used.
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->get_xy().x, 2.0);
    EXPECT_EQ(drawn->get_xycoords(), "data");
    EXPECT_EQ(drawn->get_xyann().y, 0.8);
    EXPECT_EQ(drawn->get_fontproperties().size, 14.0);
    EXPECT_EQ(drawn->get_fontproperties().style, "italic");
    EXPECT_NE(drawn->get_bbox_patch(), nullptr);
    EXPECT_NE(drawn->arrow_patch(), nullptr);
    w->canvas()->draw();

    // The parameters are taken before the export and compared with those of a second window that
    // loads the file, so the whole path through the figure file has to keep font, frame, arrow and
    // positions.
    const Record before = w->element("ax1", "note0")->plotparm();
    const QString path = tmp.file("note.vlmfig");
    w->exportvlmfigAs(path);
    FigureGuard back(new Fig2DCore);
    {
        h5::File store = h5::File::open(path);
        back->loadfig(store, store.root().group(encodeNodeName("figure1")));
    }
    EXPECT_EQ(back->element("ax1", "note0")->plotparm(), before);
}

// ---- figure save -----------------------------------------------------------------------

TEST(FigureSave, TheRecordJoinsFolderNameAndFormat)
{
    FigureStore d;
    EXPECT_EQ(d.windowTitle(), "Figure Save");
    ASSERT_EQ(d.format.size(), d.figformat->count());
    ASSERT_EQ(size_t(d.format.size()), figureFileTypes().size());
    // The list format runs parallel to the entries of the combo box, and its sorted order is what
    // indexOf() callers translate into a box index. The counts are compared first so that the
    // indices can match at all.
    EXPECT_TRUE(std::is_sorted(d.format.begin(), d.format.end()));
    const int png = int(d.format.indexOf(".png"));
    ASSERT_GE(png, 0);
    EXPECT_EQ(d.figformat->itemText(png), "Portable Network Graphics (*.png)");
    EXPECT_EQ(d.dpi->value(), 300);
    EXPECT_FALSE(d.alpha->isChecked());
    d.figformat->setCurrentIndex(png);

    struct Case {
        const char *folder, *name, *fname;
    };
    // The name is put together as folder, slash, name and extension, without looking at the parts:
    // an empty folder gives "/b.png", and "b.png" becomes "b.png.png". The one exception is both
    // fields empty, which gives an empty name.
    const Case cases[] = {{"a", "b", "a/b.png"}, {"", "", ""}, {"", "b", "/b.png"}, {"a", "", "a/.png"}, {"a", "b.png", "a/b.png.png"}};
    for (const Case &c : cases) {
        d.path->setText(c.folder);
        d.fn->setText(c.name);
        EXPECT_EQ(d.getsaveparm(), (Record{{"fname", c.fname}, {"dpi", 300}, {"transparent", false}})) << c.fname;
    }
    d.init("fig", "/tmp");
    EXPECT_TRUE(d.alpha->isChecked());
    EXPECT_EQ(d.fn->text(), "fig");

    d.show();
    QSignalSpy saved(&d, &FigureStore::saveSignal);
    // The dialog prints which button was pressed. Capturing the output checks that word and keeps
    // it out of the test's own report.
    testing::internal::CaptureStdout();
    d.buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cancel\n");
    // Cancel emits the signal too, with false as its first argument. A receiver has to look at
    // that flag before using the record in the second one.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved[0][0].toBool());
    EXPECT_FALSE(d.isVisible());
    d.show();
    testing::internal::CaptureStdout();
    d.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "accept\n");
    ASSERT_EQ(saved.count(), 2);
    EXPECT_TRUE(saved[1][0].toBool());
    EXPECT_EQ(saved[1][1].value<Record>().at("fname").asString(), "/tmp/fig.png");
}

// The figure window keeps its save dialog: a switch of the language reaches it, and
// what the user filled in stays.
TEST(FigureSave, TheKeptDialogFollowsASwitchOfTheLanguage)
{
    FigureStore d;
    d.init("fig", "/tmp");
    d.dpi->setValue(600);
    {
        Translated chinese;
        // QApplication passes a language change on to its top-level windows as posted events.
        // Nothing runs the event loop here, so they are delivered by hand before the texts are
        // read, and once more after the translator is removed.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("译Figure Save"));
        EXPECT_EQ(d.label->text(), QStringLiteral("译Filename"));
        EXPECT_EQ(d.alpha->text(), QStringLiteral("译Transparent"));
        // A label without text must stay blank. If its empty string went through the translation,
        // the mark would appear on it.
        EXPECT_TRUE(d.label_4->text().isEmpty());
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(d.label->text(), QStringLiteral("Filename"));
    EXPECT_EQ(d.fn->text(), QStringLiteral("fig"));
    EXPECT_EQ(d.dpi->value(), 600);
    EXPECT_TRUE(d.alpha->isChecked());
    // Setting the texts anew must not append the formats a second time: after two switches the box
    // still has as many entries as there are file types.
    EXPECT_EQ(d.figformat->count(), int(figureFileTypes().size()));
}

TEST(FigureSave, TheToolbarsSaveButtonWritesTheImageAndRefusesAMissingFolder)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure(QStringLiteral("a/b")));
    // The save dialog does not block its caller, so trigger() returns with it open.
    // opensavedialog() then gives the dialog the window keeps, and the test fills it in directly.
    w->actioncontainer.value("actionsave_figure")->trigger();
    FigureStore *d = w->opensavedialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->fn->text(), "a_b");   // the title as one file name
    d->path->setText(tmp.path());
    d->figformat->setCurrentIndex(int(d->format.indexOf(".png")));
    d->buttonBox->button(QDialogButtonBox::Ok)->click();
    const QByteArray png = velmora::test::readBytes(tmp.file("a_b.png"));
    // The first bytes of the PNG signature. The escape ends before the P, which is no hexadecimal
    // digit, so the literal is the byte 0x89 followed by the three letters.
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // The image is first written to a working file beside the target. None may be left over under
    // this name once the save has succeeded.
    EXPECT_FALSE(QFile::exists(tmp.file("a_b.png.part")));
    EXPECT_FALSE(d->isVisible()) << "a written image closes the dialog";

    // A name with a folder in it and a missing folder are refused; nothing is written,
    // and the dialog stays open with everything that was set in it.
    struct Case {
        QString folder, name, message;
    };
    const Case cases[] = {{tmp.path(), "x/y", "folder"}, {tmp.file("none"), "z", "does not exist"}, {"", "z", "folder"}};
    for (const Case &c : cases) {
        w->actioncontainer.value("actionsave_figure")->trigger();
        d->path->setText(c.folder);
        d->fn->setText(c.name);
        d->dpi->setValue(150);
        d->figformat->setCurrentIndex(int(d->format.indexOf(".svg")));
        d->alpha->setChecked(false);
        // Armed before OK, since the refusal comes as a modal box inside the click. The dialog's
        // fields are read after the box is gone, with the resolution of 150 and the SVG format
        // still set.
        const auto message = closeNextMessage();
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(message->contains(c.message)) << message->toStdString();
        EXPECT_TRUE(d->isVisible()) << c.name.toStdString();
        EXPECT_EQ(d->getsaveparm(), (Record{{"fname", c.folder + "/" + c.name + ".svg"}, {"dpi", 150}, {"transparent", false}}));
        d->close();
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"a_b.png"});
}

// The dialog the window keeps offers the figure's name as it is now: after a rename it
// offered the former title; a name the user typed stays.
TEST(FigureSave, TheNameOfferedFollowsARenameOfTheFigureButNotATypedName)
{
    FigureGuard w(newFigure(QStringLiteral("Graph1")));
    struct Step {
        QString title, typed, offered;
    };
    // The steps build on one another in the same window. The first two leave the name alone, so it
    // follows the title, with "Current/trace" offered as "Current_trace". The third types "mine",
    // and the fourth changes the title again and still finds "mine".
    const Step steps[] = {{"Graph1", "", "Graph1"}, {"Current/trace", "", "Current_trace"}, {"Current/trace", "mine", "mine"},
                          {"Other", "", "mine"}};
    for (const Step &s : steps) {
        w->setWindowTitle(s.title);
        FigureStore *d = w->opensavedialog();
        if (!s.typed.isEmpty()) d->fn->setText(s.typed);
        // The name is worked out when the dialog is opened, so it is closed and opened again
        // before the offer is compared.
        d->close();
        EXPECT_EQ(w->opensavedialog()->fn->text(), s.offered) << s.title.toStdString();
        d->close();
    }
}

// A WebP image holds at most 16383 pixels a side: a save past it says so, writes
// nothing and leaves the dialog open with what was set. The writer's own message had
// been "Cannot write webp image: Unknown error". Within the limit WebP is written.
TEST(FigureSave, AWebPBeyondTheFormatsSizeSaysItsLimit)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure(QStringLiteral("wide")));
    w->actioncontainer.value("actionsave_figure")->trigger();
    FigureStore *d = w->opensavedialog();
    ASSERT_TRUE(d->isVisible());
    d->path->setText(tmp.path());
    d->figformat->setCurrentIndex(int(d->format.indexOf(".webp")));
    // Pixels are inches times dots per inch: 5 x 4000 = 20000 wide, past the 16383 of WebP, and
    // 0.1 x 4000 = 400 high. Changing the resolution alone is enough to get below the limit
    // further down.
    w->fig()->set_size_inches(5, 0.1);
    d->dpi->setValue(4000);   // 20000 x 400 pixels
    const auto message = closeNextMessage();
    d->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(message->toStdString(),
              "ValueError: Image size of 20000x400 pixels is too large for WebP. It must be at most 16383 pixels in each direction.");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->dpi->value(), 4000);
    // Hidden files are listed too, because a working file beside the target may be one. An empty
    // list means that the refused save left nothing behind.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    {
        // Said in the program's language, from the dialog and from the project's
        // export of the figure alike (the engine's words were shown in English).
        Translated zh;
        const auto translated = closeNextMessage();
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
        // The kind of the error stays in English and the sentence after it is translated as a
        // whole, with the numbers put in afterwards; a text looked up with its numbers would not
        // be found in a translation.
        EXPECT_EQ(translated->toStdString(), "ValueError: 译Image size of 20000x400 pixels is too large for WebP. It must "
                                             "be at most 16383 pixels in each direction.");
        try {
            // Called without the dialog, savefig() throws instead of showing a box, and the
            // message has no "ValueError: " in front of it.
            w->savefig(tmp.file("project.webp"), 4000, false);
            ADD_FAILURE() << "saved";
        } catch (const velmora::ValueError &e) {
            EXPECT_EQ(e.message().toStdString(), "译Image size of 20000x400 pixels is too large for WebP. It must be at most "
                                                 "16383 pixels in each direction.");
        }
        // 20 inches at 4000 make 80000 pixels, past the 65536 of the drawing itself. PNG has no
        // limit of its own at that size, so this reaches the second message. The former size is
        // set again afterwards for the save that has to succeed.
        w->fig()->set_size_inches(20, 0.1);
        try {
            w->savefig(tmp.file("project.png"), 4000, false);
            ADD_FAILURE() << "saved";
        } catch (const velmora::ValueError &e) {
            EXPECT_EQ(e.message().toStdString(), "译Image size of 80000x400 pixels is too large. It must be less than 2^16 "
                                                 "in each direction.");
        }
        w->fig()->set_size_inches(5, 0.1);
    }
    d->dpi->setValue(3000);   // 15000 x 300 pixels
    d->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(QImage(tmp.file("wide.webp")).size(), QSize(15000, 300));
    EXPECT_FALSE(d->isVisible());
}

// An image that does not fit in the memory the process may take (30000 x 30000
// pixels, 3.6 GB, under a limit of 1 GB more than it holds) is refused, nothing is
// written and the dialog stays open; the refusal is said in the program's language,
// where it stood in English beside the translated size limits.
TEST(FigureSave, AnImageBeyondTheMemorySaysSoInTheProgramsLanguage)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure(QStringLiteral("huge")));
    FigureStore *d = w->opensavedialog();
    d->path->setText(tmp.path());
    d->figformat->setCurrentIndex(int(d->format.indexOf(".png")));
    w->fig()->set_size_inches(10, 10);
    d->dpi->setValue(3000);
    struct Limited {
        // Lowers the address space to what the process uses now plus 1 GiB, so the allocation of
        // 3.6 GB fails while small ones still succeed. The present size is read from VmSize, given
        // in KiB, hence the factor 1024. Only the soft limit is changed, which lets the destructor
        // raise it again without privileges.
        Limited()
        {
            getrlimit(RLIMIT_AS, &before);
            long kib = 0;
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmSize:")) kib = line.mid(7).trimmed().split(' ').value(0).toLong();
            rlimit now = before;
            now.rlim_cur = rlim_t(kib) * 1024 + (rlim_t(1) << 30);
            setrlimit(RLIMIT_AS, &now);
        }
        ~Limited() { setrlimit(RLIMIT_AS, &before); }
        rlimit before{};
    };
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        std::optional<Translated> zh;
        if (chinese) zh.emplace();
        const auto message = closeNextMessage();
        {
            // The limit covers the click alone. The checks and their messages run after it has
            // been lifted, so they cannot fail for want of memory themselves.
            Limited limited;
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
        EXPECT_EQ(message->toStdString(), std::string("ValueError: ") + (chinese ? "译" : "")
                                              + "Not enough memory for an image of 30000x30000 pixels");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST(FigureSave, AFailedWriteLeavesTheFormerFile)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure());
    const QString target = tmp.file("f.png");
    velmora::test::writeBytes(target, "former");
    // The format is refused before the target is touched: the bytes "former" are still there and
    // no working file remains.
    EXPECT_THROW(writeFigureImage(*w->fig(), target, "nosuchformat", 100, false), ValueError);
    EXPECT_EQ(velmora::test::readBytes(target), "former");
    EXPECT_FALSE(QFile::exists(target + ".part"));
    // The format comes from the argument and not from the name, so f.png now holds an SVG. A
    // success replaces the former contents.
    writeFigureImage(*w->fig(), target, "svg", 100, false);
    EXPECT_TRUE(velmora::test::readBytes(target).contains("<svg"));
}

// On a full disk the image is not written in any format, the former file stays, and the
// message names the user's file and the cause, never the hidden working file beside it
// (".f.png.28666.z5wpdg.part"); also through the window's save (the dialog stays open
// on any error of it, as for a refused name above).
TEST(FigureSave, AFullDiskNamesTheUsersFileInEveryFormat)
{
    velmora::test::TempDir tmp;
    const QString folder = tmp.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    FigureGuard w(newFigure(QStringLiteral("g")));
    // A small window: its images are converted on the calling thread. (Large ones go to
    // Qt's thread pool, whose threads the forked child below does not have.)
    w->resize(260, 200);
    QApplication::processEvents();
    const auto [inchesW, inchesH] = w->fig()->get_size_inches();
    // Checks the size in pixels at 72 dots per inch, the resolution used below. A window of 260 x
    // 200 gives at most about 52000, well under the bound; a figure that had kept its former size
    // would exceed what the calling thread converts alone.
    ASSERT_LT(inchesW * 72 * inchesH * 72, 100000.0) << "the figure did not follow the window";
    // The file system holds 64 << 10 = 65536 bytes. The lambda runs in a forked child, where a
    // failed expectation would not reach this process, so it gathers its findings in a text and
    // returns that; an empty text means success.
    const std::optional<QString> result = velmora::test::inSmallTmpfs(folder, 64 << 10, [&]() -> QString {
        QStringList faults, targets;
        for (const auto &[ext, description] : figureFileTypes()) targets << folder + "/f." + ext;
        targets << folder + "/g.png";
        // The former files are written while there is still room. They show afterwards that a
        // failed save did not replace or shorten them.
        for (const QString &target : targets) velmora::test::writeBytes(target, "former");
        // Then the disk is filled up.
        {
            QFile filler(folder + "/filler");
            if (!filler.open(QIODevice::WriteOnly)) return QStringLiteral("no filler");
            const QByteArray page(4096, 'x');
            // Writes page after page until one no longer goes through. The flush is needed because
            // QFile buffers: without it a write could look successful while the disk is already
            // full.
            while (filler.write(page) == page.size() && filler.flush()) {}
        }
        // Three things are asked of a failed save: the message names the target and no working
        // file, it carries the system's text for a full disk, and the target still reads "former".
        const auto check = [&](const QString &what, const QString &target, const QString &message) {
            if (!message.contains(target) || message.contains(".part"))
                faults << QStringLiteral("%1: the message names no %2: %3").arg(what, target, message);
            if (!message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                faults << QStringLiteral("%1: the message gives no cause: %2").arg(what, message);
            if (velmora::test::readBytes(target) != "former") faults << what + ": the former file changed";
        };
        for (const auto &[ext, description] : figureFileTypes()) {
            const QString target = folder + "/f." + ext;
            try {
                writeFigureImage(*w->fig(), target, ext, 72, false);
                faults << ext + ": written";
            } catch (const Error &e) {
                check(ext, target, e.message());
            }
        }
        // What the Save dialog's OK runs, whose error its warning shows (no event loop
        // here: painting would wait for Qt's thread pool too).
        try {
            w->savefigure(Record{{"fname", folder + "/g.png"}, {"dpi", 72}, {"transparent", false}});
            faults << "Save: written";
        } catch (const Error &e) {
            check("Save", folder + "/g.png", e.message());
        }
        // One more file than the targets is expected, the filler. With 5 targets, for example, 6
        // files are right and a count of 7 is reported as 1 left over.
        if (const qsizetype left = QDir(folder).entryList(QDir::Files | QDir::Hidden).size(); left != targets.size() + 1)
            faults << QStringLiteral("%1 files left beside the former ones").arg(left - targets.size() - 1);
        return faults.join(u'\n');
    });
    // No result means that the small file system could not be set up, which depends on the
    // machine's settings and says nothing about saving.
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

// A file already there is replaced only when the user says so, from the save dialog
// and from "export fig": both went over it without a word. "No" keeps the former file
// (and the save dialog open with its fields); "Yes" writes the figure over it.
TEST(FigureSave, AFileAlreadyThereIsReplacedOnlyWhenTheUserSaysSo)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure(QStringLiteral("g")));
    struct Case {
        bool exportFig;
        QMessageBox::StandardButton answer;
        bool written;
    };
    for (const Case &c : {Case{false, QMessageBox::No, false}, Case{false, QMessageBox::Yes, true},
                          Case{true, QMessageBox::No, false}, Case{true, QMessageBox::Yes, true}}) {
        SCOPED_TRACE(std::string(c.exportFig ? "export fig " : "save ") + (c.written ? "yes" : "no"));
        velmora::test::writeBytes(tmp.file("g.svg"), "former");
        auto asked = std::make_shared<QString>();
        // A timer of its own instead of closeNextMessage(), because the answer matters here: it
        // presses the button of the case, where the helper would simply accept the box.
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, asked, c] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                *asked = box->text();
                timer->stop();
                timer->deleteLater();
                box->button(c.answer)->click();
            }
        });
        timer->start(5);
        FigureStore *d = nullptr;
        if (c.exportFig) {
            // After "No" the export dialog appears a second time, so its answer is armed from
            // within the first one, before that is accepted. It checks that the chosen format
            // survived and cancels, which ends the export with an empty path.
            answerNext<FigureExport>([&tmp, c](FigureExport *e) {
                e->path->setText(tmp.path());
                e->figformat->setCurrentIndex(int(e->format.indexOf(".svg")));
                // After "No" the dialog comes again for another name: here it is cancelled.
                if (!c.written)
                    answerNext<FigureExport>([](FigureExport *again) { EXPECT_EQ(again->getfigformat(), ".svg"); }, false);
            });
            EXPECT_EQ(w->exportfigure().isEmpty(), !c.written);
        } else {
            w->actioncontainer.value("actionsave_figure")->trigger();
            d = w->opensavedialog();
            d->path->setText(tmp.path());
            d->fn->setText("g");
            d->figformat->setCurrentIndex(int(d->format.indexOf(".svg")));
            // The question appears inside this click and is answered by the timer above. When the
            // click returns, the dialog is closed for "Yes" and open for "No".
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
            EXPECT_EQ(d->isVisible(), !c.written);
            d->close();
        }
        EXPECT_EQ(*asked, "The file " + QDir::toNativeSeparators(tmp.file("g.svg")) + " exists already. Do you want to replace it?");
        EXPECT_EQ(velmora::test::readBytes(tmp.file("g.svg")).contains("<svg"), c.written);
        // Names the complete contents of the folder, hidden files included, so a working file left
        // after either answer would show.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"g.svg"});
    }
    // A new file is written without a question.
    w->actioncontainer.value("actionsave_figure")->trigger();
    FigureStore *d = w->opensavedialog();
    // Only the name is set. The folder and the SVG format are still those of the earlier cases,
    // because the window keeps one save dialog.
    d->fn->setText("h");
    d->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(velmora::test::readBytes(tmp.file("h.svg")).contains("<svg"));
    EXPECT_FALSE(d->isVisible());
}

// ---- figure export ------------------------------------------------------------------------

namespace {

// An artist that notes the cursor shape each time it is drawn.
class CursorProbe : public plot::Artist {
public:
    // The list is shared: the window may draw once more while it is being closed.
    explicit CursorProbe(std::shared_ptr<std::vector<int>> seen) : seen_(std::move(seen)) {}
    QString class_name() const override { return QStringLiteral("CursorProbe"); }
    void draw(plot::Renderer &) override
    {
        // Without an override cursor Qt returns null, noted as -1, so a drawing under the ordinary
        // arrow is recorded as well and can be told from the wait cursor.
        const QCursor *c = QApplication::overrideCursor();
        seen_->push_back(c ? int(c->shape()) : -1);
    }

private:
    // Shared with the test, which keeps reading the list while the figure owns the artist; neither
    // has to outlive the other.
    std::shared_ptr<std::vector<int>> seen_;
};

} // namespace

// A figure is written under the wait cursor, from the save dialog and from "export fig"
// in every format (an image at a high resolution takes seconds, the arrow stayed over a
// window that did not answer), and the cursor is the arrow again after a refusal too.
TEST(FigureSave, TheImageIsWrittenUnderTheWaitCursor)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure());
    auto probe = std::make_shared<std::vector<int>>();
    std::vector<int> &seen = *probe;
    w->fig()->add_artist(std::make_unique<CursorProbe>(probe));
    for (const char *format : {".png", ".pdf", ".svg"}) {
        // Emptied before each save, so that what is found afterwards belongs to that save. The
        // last entry is the one examined, since other drawings may come before it.
        seen.clear();
        w->savefigure(Record{{"fname", tmp.file(QStringLiteral("s") + format)}, {"dpi", 72}, {"transparent", false}});
        ASSERT_FALSE(seen.empty()) << format;
        EXPECT_EQ(seen.back(), int(Qt::WaitCursor)) << format;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << format;
        seen.clear();
        w->exportfigure(Record{{"fname", QStringLiteral("e")}, {"path", tmp.path()}, {"dpi", 72}, {"transparent", false},
                               {"format", QString::fromLatin1(format)}});
        ASSERT_FALSE(seen.empty()) << format;
        EXPECT_EQ(seen.back(), int(Qt::WaitCursor)) << format;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << format;
    }
    // The exception leaves savefigure() on a different path from success. The check after it shows
    // that the wait cursor is taken back there too.
    EXPECT_THROW(w->savefigure(Record{{"fname", tmp.file("x.nosuchformat")}, {"dpi", 72}, {"transparent", false}}), ValueError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FigureExport, TheRecordOfTheDialog)
{
    FigureExport d(QStringLiteral("/data/out"));
    ASSERT_EQ(d.format.size(), d.figformat->count());
    // The export offers the image types and one more, the program's own figure file, which stands
    // last. The tests reach it through the last index of the box.
    EXPECT_EQ(size_t(d.format.size()), figureFileTypes().size() + 1);
    EXPECT_EQ(d.format.back(), ".vlmfig");
    EXPECT_EQ(d.figformat->itemText(d.figformat->count() - 1), "Velmora Figure Format (*.vlmfig)");
    const Record metadata{{"Creator", "Velmora"}, {"software", "Velmora"}};
    // With checkBox on, each figure supplies its own name, so the text typed here is dropped and
    // fname is empty. Once the box is off, the text is taken as typed, including the blanks around
    // " named ".
    answerNext<FigureExport>([](FigureExport *d) { d->lineEdit->setText("ignored while each figure names itself"); });
    EXPECT_EQ(d.getValue(), (Record{{"fname", ""}, {"path", "/data/out"}, {"dpi", 300}, {"transparent", true},
                                    {"format", d.format.front()}, {"metadata", metadata}}));
    d.checkBox->setChecked(false);
    EXPECT_TRUE(d.lineEdit->isEnabled());
    d.lineEdit->setText(" named ");
    d.figformat->setCurrentIndex(d.figformat->count() - 1);
    const Record r = d.getsaveparm();
    EXPECT_EQ(r.at("fname").asString(), " named ");
    EXPECT_EQ(r.at("format").asString(), ".vlmfig");
    EXPECT_EQ(d.getsaveparm(), r);
    answerNext<FigureExport>([](FigureExport *) {}, false);
    EXPECT_EQ(d.getValue(), std::nullopt);
}

TEST(FigureExport, ExportFigWritesTheImageOrTheFigureFileInTheChosenFolder)
{
    velmora::test::TempDir tmp;
    // The slash makes the title unfit as a file name: the image is written as Graph_1.svg. Inside
    // the figure file the title is kept in an encoded form, which is why the group is looked up
    // through encodeNodeName().
    FigureGuard w(newFigure(QStringLiteral("Graph/1")));
    const QString folder = tmp.path();
    answerNext<FigureExport>([folder](FigureExport *d) {
        d->path->setText(folder);
        d->figformat->setCurrentIndex(int(d->format.indexOf(".svg")));
    });
    w->actioncontainer.value("actionexportvlmfig")->trigger();
    EXPECT_TRUE(velmora::test::readBytes(tmp.file("Graph_1.svg")).contains("<svg"));

    answerNext<FigureExport>([folder](FigureExport *d) {
        d->path->setText(folder);
        d->checkBox->setChecked(false);
        d->lineEdit->setText("saved");
        d->figformat->setCurrentIndex(d->figformat->count() - 1);
    });
    w->actioncontainer.value("actionexportvlmfig")->trigger();
    FigureGuard back(new Fig2DCore);
    {
        h5::File store = h5::File::open(tmp.file("saved.vlmfig"));
        back->loadfig(store, store.root().group(encodeNodeName("Graph/1")));
    }
    EXPECT_EQ(back->setupio().axcount(), 2);

    // A folder that is not there and a name with a folder in it are refused.
    for (const auto &[where, name] : {std::pair{tmp.file("none"), QString()}, std::pair{folder, QStringLiteral("../x")}}) {
        EXPECT_THROW(w->exportfigure(Record{{"fname", name}, {"path", where}, {"dpi", 100}, {"transparent", false},
                                             {"format", ".png"}}),
                     ValueError);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Graph_1.svg", "saved.vlmfig"}));
}

TEST(FigureExport, ARefusedExportBringsTheDialogBackWithWhatWasChosen)
{
    velmora::test::TempDir tmp;
    FigureGuard w(newFigure(QStringLiteral("g")));
    velmora::test::writeBytes(tmp.file("kept.svg"), "former");
    // Each modal window in turn: the export dialog, what the window says, the dialog again.
    struct Step {
        // Gets the active modal window and acts on it if it is the kind this step waits for.
        // Returning false leaves the step in place, so the next tick tries again.
        std::function<bool(QWidget *)> act;   // false: not this window yet
    };
    auto shown = std::make_shared<QStringList>();
    auto onDialog = [](std::function<void(FigureExport *)> f) {
        return Step{[f](QWidget *m) {
            auto *d = qobject_cast<FigureExport *>(m);
            if (!d) return false;
            f(d);
            return true;
        }};
    };
    auto onBox = [shown](QMessageBox::StandardButton answer) {
        return Step{[shown, answer](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            if (!box) return false;
            *shown << box->text();
            box->button(answer)->click();
            return true;
        }};
    };
    // Collects the five settings of the dialog as text, so one comparison shows whether it came
    // back as it was left. The name typed into it is part of that, even the refused "sub/fig".
    auto chosen = [](FigureExport *d) {
        return QStringList{d->path->text(), d->lineEdit->text(), d->getfigformat(), QString::number(d->dpi->value()),
                           d->alpha->isChecked() ? "transparent" : "opaque"};
    };
    const QString folder = tmp.path();
    auto seen = std::make_shared<std::vector<QStringList>>();
    const std::vector<Step> steps{
        onDialog([folder](FigureExport *d) {
            d->path->setText(folder);
            d->checkBox->setChecked(false);
            d->lineEdit->setText("sub/fig");
            d->figformat->setCurrentIndex(int(d->format.indexOf(".svg")));
            d->dpi->setValue(150);
            d->alpha->setChecked(false);
            d->accept();
        }),
        onBox(QMessageBox::Ok),
        // A name with a folder in it: said, and the dialog comes again as it was left.
        onDialog([seen, chosen](FigureExport *d) {
            seen->push_back(chosen(d));
            d->lineEdit->setText("kept");
            d->accept();
        }),
        // The file is there: "No" keeps it and the dialog comes again for another name.
        onBox(QMessageBox::No),
        onDialog([seen, chosen](FigureExport *d) {
            seen->push_back(chosen(d));
            d->lineEdit->setText("fresh");
            d->accept();
        }),
    };
    auto next = std::make_shared<size_t>(0);
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    // Runs the steps in order. act() closes the present window, and the next one comes up after
    // this callback has returned, so the counter has moved on by then. After about two seconds
    // without progress, whatever is open is rejected to free the blocked export.
    QObject::connect(timer, &QTimer::timeout, [timer, next, tries, steps] {
        QWidget *modal = QApplication::activeModalWidget();
        if (*next < steps.size() && modal && steps[*next].act(modal)) {
            ++*next;
            *tries = 0;
        } else if (++*tries > 400 && modal) {
            if (auto *d = qobject_cast<QDialog *>(modal)) d->reject();
        }
        if (*next == steps.size()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
    // One call covers the whole sequence: refused name, question answered with "No", new name. It
    // returns the path finally written, and the step counter below shows that no window was left
    // out.
    EXPECT_EQ(w->exportfigure(), tmp.file("fresh.svg"));
    EXPECT_EQ(*next, steps.size());
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0], (QStringList{folder, "sub/fig", ".svg", "150", "opaque"}));
    EXPECT_EQ((*seen)[1], (QStringList{folder, "kept", ".svg", "150", "opaque"}));
    ASSERT_EQ(shown->size(), 2);
    EXPECT_TRUE((*shown)[0].contains("A file name cannot hold a folder: sub/fig"));
    EXPECT_TRUE((*shown)[1].startsWith("The file "));
    EXPECT_EQ(velmora::test::readBytes(tmp.file("kept.svg")), "former");
    EXPECT_TRUE(velmora::test::readBytes(tmp.file("fresh.svg")).contains("<svg"));
}

// ---- infinite line and span dialogs -----------------------------------------------------------

TEST(InfiniteLineDialog, RecordsOfEachKindOfLine)
{
    figureeditwidget::InfinityLineparm d;
    d.show();
    // The pages are switched by the kind of line, not by the user, so the tab bar is hidden.
    // Vertical and horizontal lines share page 0 and the slope line has page 1.
    EXPECT_FALSE(d.tabWidget->tabBar()->isVisible());
    EXPECT_EQ(d.windowTitle(), "Infinity Line");
    EXPECT_EQ(d.getparm(), (Record{{"linetype", "VLine"}, {"pos", 0.5}, {"min", 0.0}, {"max", 1.0}}));
    d.comboBox_linetype->setCurrentIndex(1);
    EXPECT_EQ(d.getparm().at("linetype").asString(), "HLine");
    EXPECT_EQ(d.tabWidget->currentIndex(), 0);

    d.comboBox_linetype->setCurrentIndex(2);
    EXPECT_EQ(d.tabWidget->currentIndex(), 1);
    EXPECT_FALSE(d.parm_y2->isVisible());
    EXPECT_EQ(d.getparm(), (Record{{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"}, {"xy1", List{0.5, 0.5}},
                                   {"slope", 0.5}}));
    d.comboBox_by->setCurrentIndex(1);
    d.comboBox_trans->setCurrentIndex(1);
    // This box has two meanings: the slope when the line is given by slope, the second x when it
    // is given by two points. The 2.0 set here is read as xy2 = {2.0, 0.5} and, after switching
    // back, as the slope 2.0. The label beside it changes along.
    d.parm_x2->setValue(2.0);
    EXPECT_EQ(d.label_7->text(), "x2");
    EXPECT_TRUE(d.parm_y2->isVisible());
    EXPECT_EQ(d.getparm(), (Record{{"linetype", "slopeline"}, {"tansform", "data"}, {"by", "coord"}, {"xy1", List{0.5, 0.5}},
                                   {"xy2", List{2.0, 0.5}}}));
    d.comboBox_by->setCurrentIndex(0);
    EXPECT_EQ(d.label_7->text(), "slope");
    EXPECT_EQ(d.getparm().at("slope"), Value(2.0));
    d.comboBox_linetype->setCurrentIndex(0);
    EXPECT_EQ(d.getparm().keys(), (QStringList{"linetype", "pos", "min", "max"}));

    // Two equal points give no line: OK says so and the dialog stays.
    d.comboBox_linetype->setCurrentIndex(2);
    d.comboBox_by->setCurrentIndex(1);
    // Makes the second point {0.5, 0.5}, the same as the first, so no direction is defined.
    d.parm_x2->setValue(0.5);
    const auto message = closeNextMessage();
    d.accept();
    EXPECT_FALSE(message->isEmpty());
    EXPECT_TRUE(d.isVisible());
    // The result is still 0, so the refused OK did not pass through to QDialog::accept().
    EXPECT_EQ(d.result(), 0);
}

TEST(InfiniteSpanDialog, TheSpanTypeResetsThePairAcrossIt)
{
    figureeditwidget::InfinitySpanparm d;
    EXPECT_TRUE(d.rb_v->isChecked());
    EXPECT_EQ(d.getparm(), (Record{{"spantype", "vspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 0.0}, {"ymax", 1.0}}));
    // For a vertical span x is a position in the data, so 25 is accepted, while y is a fraction of
    // the axes and is held to 1.
    d.xmax->setValue(25.0);
    d.ymax->setValue(5.0);   // a fraction: held to 1
    EXPECT_EQ(d.ymax->value(), 1.0);
    // Switching to a horizontal span turns the roles round. The x pair becomes a fraction, so its
    // 25 is reset to 1.0 with a maximum of 1.0, and the y pair may now go up to 40.
    d.rb_h->setChecked(true);
    EXPECT_EQ(d.xmax->value(), 1.0);
    EXPECT_EQ(d.xmax->maximum(), 1.0);
    d.ymax->setValue(40.0);
    EXPECT_EQ(d.getparm(), (Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 0.0}, {"ymax", 40.0}}));
    answerNext<figureeditwidget::InfinitySpanparm>([](figureeditwidget::InfinitySpanparm *) {}, false);
    EXPECT_EQ(figureeditwidget::InfinitySpanparm::getValue(nullptr), std::nullopt);
}

// Positions, bounds and slopes are typed as a user types them, at the scale of the data
// (seconds of a trace, a slope of picoamperes per second): finer than 0.01 too.
TEST(InfiniteLineDialog, TypedValuesOfAnySizeReachTheRecord)
{
    // Types over the old contents key by key, so the box's own input checking is exercised. The
    // Tab ends the editing, at which point the typed text is taken as the value.
    const auto type = [](QDoubleSpinBox *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    struct Case { int linetype; QString pos, slope; Record expected; };
    // A case fills either pos or slope, and the empty one is left untouched. The values go from
    // -2.5e-05 to 1e12, so boxes with a fixed small number of decimals or a narrow range would not
    // return them unchanged.
    for (const Case &c : {Case{0, "0.0035", "", Record{{"linetype", "VLine"}, {"pos", 0.0035}, {"min", 0.0}, {"max", 1.0}}},
                          Case{1, "-2.5e-05", "", Record{{"linetype", "HLine"}, {"pos", -2.5e-05}, {"min", 0.0}, {"max", 1.0}}},
                          Case{0, "1e12", "", Record{{"linetype", "VLine"}, {"pos", 1e12}, {"min", 0.0}, {"max", 1.0}}},
                          Case{2, "", "0.002", Record{{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"},
                                                      {"xy1", List{0.5, 0.5}}, {"slope", 0.002}}}}) {
        SCOPED_TRACE((c.pos + c.slope).toStdString());
        figureeditwidget::InfinityLineparm d;
        d.comboBox_linetype->setCurrentIndex(c.linetype);
        // Capturing by reference is sound here, because getValue() runs the dialog and returns
        // within the lifetime of c and type.
        answerNext<figureeditwidget::InfinityLineparm>([&](figureeditwidget::InfinityLineparm *dlg) {
            if (!c.pos.isEmpty()) type(dlg->parmpos, c.pos);
            if (!c.slope.isEmpty()) type(dlg->parm_x2, c.slope);
        });
        EXPECT_EQ(d.getValue(), c.expected);
    }

    figureeditwidget::InfinitySpanparm span;
    answerNext<figureeditwidget::InfinitySpanparm>([&](figureeditwidget::InfinitySpanparm *dlg) {
        type(dlg->xmin, "-0.004");
        type(dlg->xmax, "0.0125");
        type(dlg->ymin, "0.125");
        type(dlg->ymax, "5");   // a fraction: taken as its limit
    });
    EXPECT_EQ(span.getValue(),
              (Record{{"spantype", "vspan"}, {"xmin", -0.004}, {"xmax", 0.0125}, {"ymin", 0.125}, {"ymax", 1.0}}));

    // The arrow keys step to the decimal values the steps make, shown so.
    figureeditwidget::InfinityLineparm line;
    line.show();
    // Eighteen steps of 0.01 from 0. Adding 0.01 repeatedly in binary can drift away from the
    // decimal value, so the exact comparison with 0.18 asks for more than plain addition.
    for (int i = 0; i < 18; ++i) QTest::keyClick(line.parmmin, Qt::Key_Up);
    EXPECT_EQ(line.parmmin->text(), u"0.18");
    EXPECT_EQ(line.parmmin->value(), 0.18);
    // Page Down makes ten steps at once, 1.0 - 10 x 0.01 = 0.9. The position box steps by 1
    // instead: three steps down from 0.5 give -2.5.
    QTest::keyClick(line.parmmax, Qt::Key_PageDown);
    EXPECT_EQ(line.parmmax->value(), 0.9);
    for (int i = 0; i < 3; ++i) QTest::keyClick(line.parmpos, Qt::Key_Down);
    EXPECT_EQ(line.parmpos->text(), u"-2.5");
}

TEST(InfiniteLineDialog, ADialogRunAgainAnswersWithTheStatesItWasLeftIn)
{
    figureeditwidget::InfinityLineparm line;
    line.comboBox_linetype->setCurrentIndex(1);
    line.parmpos->setValue(3.0);
    answerNext<figureeditwidget::InfinityLineparm>([](figureeditwidget::InfinityLineparm *) {});
    EXPECT_EQ(line.getValue(), (Record{{"linetype", "HLine"}, {"pos", 3.0}, {"min", 0.0}, {"max", 1.0}}));
    // Cancel discards the answer, not the contents: getValue() gives nothing, yet the box still
    // shows 9.0 and the next run would start from there.
    answerNext<figureeditwidget::InfinityLineparm>([](figureeditwidget::InfinityLineparm *d) { d->parmpos->setValue(9.0); }, false);
    EXPECT_EQ(line.getValue(), std::nullopt);
    EXPECT_EQ(line.parmpos->value(), 9.0);
    figureeditwidget::InfinitySpanparm span;
    span.rb_h->setChecked(true);
    answerNext<figureeditwidget::InfinitySpanparm>([](figureeditwidget::InfinitySpanparm *) {});
    EXPECT_EQ(span.getValue(), (Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 0.0}, {"ymax", 1.0}}));
}

// A line given by a slope cannot be drawn on a logarithmic axis: the window says so and
// the dialog comes back with what was typed, so another kind of line can be chosen.
TEST(InfiniteLineDialog, ALineTheAxesRefuseBringsTheDialogBackWithItsEdits)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_yscale("log");
    w->canvas()->draw();
    // Places the pointer inside ax0, where the line is expected to land; the artist list of ax0 is
    // read at the end.
    pointTo(*w, atData(*w, ax, 2.0, 3.0));

    auto message = std::make_shared<QString>();
    auto again = std::make_shared<Record>();
    // The whole course is armed in advance: accepting this first dialog leads to the message, and
    // that to the second dialog, all inside the one trigger() below. The answers for both are
    // therefore set up before this function returns.
    answerNext<InfinityLineparm>([message, again](InfinityLineparm *d) {
        d->comboBox_linetype->setCurrentIndex(2);   // a slope line
        d->parm_x2->setValue(2.5);
        *message = QString();
        const auto shown = closeNextMessage();
        // The second time round: the slope line as typed, turned into a horizontal one.
        answerNext<InfinityLineparm>([message, shown, again](InfinityLineparm *d2) {
            *message = *shown;
            *again = d2->getparm();
            d2->comboBox_linetype->setCurrentIndex(1);
            d2->parmpos->setValue(3.0);
        });
    });
    w->actioncontainer.value("actionaddinfline")->trigger();

    EXPECT_TRUE(message->contains("slope")) << message->toStdString();
    EXPECT_EQ(*again, (Record{{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"}, {"xy1", List{0.5, 0.5}},
                              {"slope", 2.5}}));
    const QStringList lines = w->setupio().ax_artistlist("ax0");
    // One line, not two: the refused slope line left no entry behind, and the accepted one has the
    // parameters of the second round.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(w->element("ax0", lines.front())->plotparm(),
              (Record{{"linetype", "HLine"}, {"pos", 3.0}, {"min", 0.0}, {"max", 1.0}}));
}

// The font chooser opens window-modal over a row's dialog: a switch of the interface
// language while it is open reaches its texts, and what it shows stays.
TEST(DialogsInAnotherLanguage, AnOpenFontChooserFollowsASwitch)
{
    Record font = fontRecord(MplFont::fontname().front());
    MplFont chooser(font);
    chooser.show();
    {
        Translated zh;
        // Delivers the language change to the open chooser. The family name is compared at the end
        // because a rewrite of the texts must not disturb what the chooser shows as data.
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("译Font"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(chooser.windowTitle(), "Font");
    EXPECT_EQ(chooser.lineEdit_fontname->text(), MplFont::fontname().front());
}

TEST(DialogsInAnotherLanguage, RecordsKeepTheValuesTheFigureDraws)
{
    Translated zh;
    figureeditwidget::InfinityLineparm line;
    EXPECT_TRUE(line.comboBox_linetype->itemText(1).startsWith("译"));
    line.comboBox_linetype->setCurrentIndex(1);
    EXPECT_EQ(line.getparm().at("linetype").asString(), "HLine");
    line.comboBox_linetype->setCurrentIndex(2);
    line.comboBox_by->setCurrentIndex(1);
    line.comboBox_trans->setCurrentIndex(1);
    // The record is made while the lists show marked texts. It holds the plain words "coord" and
    // "data", so the values follow the chosen entry and not what is displayed, and a figure stays
    // readable in another language.
    const Record slope = line.getparm();
    EXPECT_EQ(slope.at("by").asString(), "coord");
    EXPECT_EQ(slope.at("tansform").asString(), "data");
    EXPECT_TRUE(slope.contains("xy2"));
    EXPECT_TRUE(line.label_7->text().startsWith("译"));

    Record parm{{"model", "text"},
                {"value", Record{{"text", "t"}, {"xy", List{0.1, 0.2}}, {"fontdict", fontRecord("DejaVu Sans")},
                                 {"color", "k"}, {"rotation", 0}, {"ha", "right"}, {"va", "bottom"}}}};
    MpltextEditer text(parm);
    EXPECT_EQ(text.windowTitle(), "Text Editer");
    // Index 2 stands for "right" and for "bottom", found from the record's plain words although
    // the shown entries may be translated. readtext() turns the indices back into the same words.
    EXPECT_EQ(text.textha->currentIndex(), 2);
    EXPECT_EQ(text.textva->currentIndex(), 2);
    const Record back = text.readtext();
    EXPECT_EQ(back.at("ha").asString(), "right");
    EXPECT_EQ(back.at("va").asString(), "bottom");
}

// ---- the canvas editor's pickers ---------------------------------------------------------

TEST(CanvasEditorPickers, FaceColourAndSuperTextFontAndColourReachTheFigure)
{
    FigureGuard w(newFigure());
    // The title is put on the figure before the editor opens, so the editor has to pick up its
    // colour from the figure. A super x label is not set, and its column shows the form's own
    // start.
    w->fig()->suptitle(QStringLiteral("Runs"), Record{{"color", "#ff0000ff"}});
    w->figtree->setCurrentItem(w->figtree->topLevelItem(0));
    emit w->figtree->itemDoubleClicked(w->figtree->topLevelItem(0), 0);
    CanvasParmSetter *dialog = w->canvasditer;
    ASSERT_NE(dialog, nullptr);
    CanvasParamEditer *editor = dialog->setwidget;
    EXPECT_EQ(editor->suptitlecolor->color(), "#ff0000ff");
    EXPECT_TRUE(editor->suptitlefont->isEnabled());
    // The figure has no super x label: its column starts from the form's values.
    EXPECT_TRUE(editor->supxedit->text().isEmpty());
    EXPECT_EQ(editor->supxfont->font().at("family"), Value("DejaVu Sans"));
    EXPECT_EQ(editor->figfc->lineedit->text(), w->setupio().figureparam().at("facecolor").asString());

    // Setting the pickers this way emits no change signal. Nothing reaches the figure until Apply
    // reads the widgets, which is why readsetting() can be examined first.
    editor->figfc->setColor(QStringLiteral("#ffff00ff"));
    editor->suptitlecolor->setColor(QStringLiteral("#0000ffff"));
    editor->suptitlefont->initFont(QStringLiteral("DejaVu Serif"), QStringLiteral("italic"), QStringLiteral("bold"), 18);
    const Record r = editor->readsetting();
    EXPECT_EQ(r.at("suptitle").toRecord().at("font").toRecord().at("size"), Value(18));
    EXPECT_FALSE(r.contains("supxlabel"));
    dialog->bt_apply->click();
    const plot::Text *title = w->fig()->get_suptitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(plot::to_hex(title->get_color(), true), "#0000ffff");
    EXPECT_EQ(title->get_fontstyle(), "italic");
    // Both sides go through the same family lookup, so the check also holds on a machine where
    // DejaVu Serif is replaced by another font.
    EXPECT_EQ(title->get_fontname(), plot::resolve_family("DejaVu Serif"));
    EXPECT_EQ(plot::to_hex(w->fig()->get_facecolor(), true), "#ffff00ff");
    dialog->bt_cancel->click();
}
