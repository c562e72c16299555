// The item table's select-all header at the model's box geometry, and its name
// delegate over the project model.
#include "modelfixture.h"
#include "velmora/widget/itemtable.h"

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QValidator>

using namespace velmora;
using velmora::test::sampled;
using velmora::test::workbook;

namespace {

// The box of the project model's own header: 25 x 25, 3 pixels from the left edge.
constexpr CheckBoxHeader::Box kModelBox{3, 25, 25};

} // namespace

namespace {

// A shown item table over a Table group of two workbooks with the header installed.
struct HeaderView {
    // The header starts unpainted, so a test that reads or relies on _y_offset has to call paint()
    // first. The height passed in decides how much room the box has vertically.
    explicit HeaderView(int height)
    {
        model.projectInit();
        model.initviewfolder();
        model.addTableItem(workbook(), QStringLiteral("T"));
        model.addTableItem(workbook(), QStringLiteral("U"));
        model.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")},
                                      {QStringLiteral("childitem"), QStringLiteral("Table")}});
        view.setModel(&model);
        header = new CheckBoxHeader(kModelBox, Qt::Horizontal, &view);
        // A QHeaderView built by hand is not clickable by default, and without this it would never
        // emit sectionPressed, which the press test counts.
        header->setSectionsClickable(true);
        view.setHorizontalHeader(header);
        header->setFixedHeight(height);
        // At 60 pixels, section 0 reaches past the box, which ends at 3 + 25 = 28. So x = 45 hits
        // section 0 outside the box and x = 80 hits another section.
        header->resizeSection(0, 60);
        view.resize(500, 200);
        view.show();
    }
    // grab() renders at once, without waiting for the event loop. Only the painting matters, so
    // the pixmap is dropped.
    void paint() { (void)header->grab(); }
    // A header is a scroll area, so mouse events go to its viewport and x and y are viewport
    // coordinates.
    void press(int x, int y) { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, y)); }

    // Members are destroyed in reverse order, so the view goes before the model it shows. The
    // header is a child of the view and is deleted with it.
    VLMModel model{QStringLiteral("2.4.0")};
    QTableView view;
    CheckBoxHeader *header = nullptr;
};

} // namespace

TEST(CheckBoxHeader, ConstantsAndStart)
{
    CheckBoxHeader header(kModelBox);
    EXPECT_EQ(header.orientation(), Qt::Horizontal);
    EXPECT_FALSE(header.isOn);
    EXPECT_EQ(header._y_offset, 0);
    EXPECT_EQ(header._x_offset, 3);
    EXPECT_EQ(header._width, 25);
    EXPECT_EQ(header._height, 25);
    // Made without one, it has the main window's item table box.
    const CheckBoxHeader table;
    EXPECT_EQ(table._x_offset, 0);
    EXPECT_EQ(table._width, 20);
    EXPECT_EQ(table._height, 20);
}

// At height 30 the box leaves 30 - 25 = 5 spare pixels, and half of that in whole numbers is 2. At
// height 20 the difference is negative and the offset stays at 0.
TEST(CheckBoxHeader, OffsetFollowsTheSectionHeight)
{
    HeaderView tall(30);
    tall.paint();
    EXPECT_EQ(tall.header->_y_offset, 2);
    HeaderView low(20);
    low.paint();
    EXPECT_EQ(low.header->_y_offset, 0);   // a section lower than the box keeps it inside
}

TEST(CheckBoxHeader, PressesInsideTheBoxToggle)
{
    HeaderView v(30);
    v.paint();
    QSignalSpy toggles(v.header, &CheckBoxHeader::checksignal);
    QSignalSpy pressed(v.header, &QHeaderView::sectionPressed);
    const int y0 = v.header->_y_offset;
    v.press(10, y0 + 10);
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.at(0).at(0).toBool(), true);
    EXPECT_TRUE(v.header->isOn);
    EXPECT_EQ(pressed.count(), 1);   // the base header saw the press too
    // The far corner inside the box: x = 27 is just below 3 + 25, and y0 + 24 is just below y0 +
    // 25. The edge coordinates themselves do not count, as the loop below checks.
    v.press(27, y0 + 24);
    EXPECT_EQ(toggles.count(), 2);
    EXPECT_EQ(toggles.at(1).at(0).toBool(), false);

    // Borders, the rest of section 0 and other sections: no toggle, base handling still.
    for (const QPoint p : {QPoint(3, y0 + 10), QPoint(28, y0 + 10), QPoint(10, y0), QPoint(10, y0 + 25),
                           QPoint(45, y0 + 10), QPoint(80, y0 + 10)})
        v.press(p.x(), p.y());
    EXPECT_EQ(toggles.count(), 2);
    EXPECT_FALSE(v.header->isOn);
    // Two presses inside the box plus the six outside it make eight.
    EXPECT_EQ(pressed.count(), 8);

    // The box goes with section 0 wherever it is moved.
    v.header->moveSection(0, 2);
    // moveSection takes visual positions, while sectionViewportPosition below takes the logical
    // index, so it finds section 0 at its new place. The height is unchanged, so y0 still holds.
    v.paint();
    const int x = v.header->sectionViewportPosition(0);
    v.press(x + 10, y0 + 10);
    EXPECT_EQ(toggles.count(), 3);
    v.press(10, y0 + 10);   // now another section
    EXPECT_EQ(toggles.count(), 3);
}

// With the offset still 0, y = 1 lies just inside the box. After a paint at height 30 the offset
// would be 2 and the same press would fall above it.
TEST(CheckBoxHeader, BeforeTheFirstPaintTheOffsetIsZero)
{
    CheckBoxHeader header(kModelBox);
    VLMModel model{QStringLiteral("2.4.0")};
    model.projectInit();
    model.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")},
                                  {QStringLiteral("childitem"), QStringLiteral("Table")}});
    // A header has no sections until a model supplies columns, and the press needs section 0 under
    // it.
    header.setModel(&model);
    header.resize(300, 30);
    QSignalSpy toggles(&header, &CheckBoxHeader::checksignal);
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, QPoint(10, 1));
    EXPECT_EQ(toggles.count(), 1);
}

TEST(CheckBoxHeader, OnlySectionZeroShowsTheBox)
{
    HeaderView v(30);
    const QImage off = v.header->grab().toImage();
    // Setting the flag directly changes the state without a click, and the next grab() renders the
    // header afresh.
    v.header->isOn = true;
    const QImage on = v.header->grab().toImage();
    ASSERT_EQ(off.size(), on.size());
    const int y0 = v.header->_y_offset;
    // Compares columns x0 up to but not including x1, over the box's rows only, clamped to the
    // image. With y0 = 2 those are rows 2 to 26.
    auto differs = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = std::max(0, y0); y < std::min(off.height(), y0 + 25); ++y)
                if (off.pixel(x, y) != on.pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs(3, 28));
    EXPECT_FALSE(differs(28, off.width()));
}

// ---- the delegate -----------------------------------------------------------------------

namespace {

// Logs each setData call before passing it on, so attempts that the base model refuses are counted
// as well.
class CountingModel : public VLMModel {
public:
    using VLMModel::VLMModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        calls.push_back({value.toString(), role});
        return VLMModel::setData(index, value, role);
    }
    std::vector<std::pair<QString, int>> calls;
};

// Drives the delegate by direct calls rather than through the view's own editing, so a test
// controls each step. Call show() before editor(), because rows and columns refer to the group on
// view.
struct DelegateView {
    DelegateView()
    {
        model.projectInit();
        model.initviewfolder();
        auto item = sampled(QStringLiteral("raw.tdms"));
        model.addDataItem(item, QStringLiteral("D"));
        model.addTableItem(workbook(), QStringLiteral("T"));
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.show();
    }
    void show(const QString &group)
    {
        model.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")},
                                      {QStringLiteral("childitem"), group}});
    }
    // The viewport is the editor's parent and owns it. EXPECT is used because ASSERT cannot return
    // from a function with a result, so callers must check for null themselves.
    QLineEdit *editor(int row, int column)
    {
        QStyleOptionViewItem option;
        QWidget *w = delegate.createEditor(view.viewport(), option, model.index(row, column));
        auto *line = qobject_cast<QLineEdit *>(w);
        EXPECT_NE(line, nullptr);
        if (line) delegate.setEditorData(line, model.index(row, column));
        return line;
    }

    CountingModel model{QStringLiteral("2.4.0")};
    // Declared before the view so that it outlives it: setItemDelegate does not take ownership.
    VLMDelegate delegate;
    QTableView view;
};

// The text is taken by value because validate() may modify its arguments. The line must have a
// validator, so check that first.
QValidator::State validate(const QLineEdit *line, QString text)
{
    int pos = 0;
    return line->validator()->validate(text, pos);
}

} // namespace

TEST(VLMDelegate, TableNamesOnlyAsLegalNames)
{
    DelegateView v;
    v.show(QStringLiteral("Table"));
    QLineEdit *line = v.editor(0, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("T"));
    ASSERT_NE(line->validator(), nullptr);
    // setValidator does not take ownership, so this parent is what frees the validator along with
    // its editor.
    EXPECT_EQ(line->validator()->parent(), line);
    // A leading digit, a hyphen, a space and a non-ASCII letter. Invalid, unlike Intermediate,
    // makes the line edit reject the input while it is being typed.
    for (const char *bad : {"1a", "a-b", "a b", "\xc3\xa9"})
        EXPECT_EQ(validate(line, QString::fromUtf8(bad)), QValidator::Invalid) << bad;
    EXPECT_EQ(validate(line, QStringLiteral("_a1")), QValidator::Acceptable);
}

TEST(VLMDelegate, FigureNamesAndCommentsGetPlainEditors)
{
    DelegateView v;
    auto fig = std::make_shared<FigureItem>();
    fig->figtype = QStringLiteral("Line");
    // The space would be illegal in a table name, so this name shows that figures are not held to
    // that rule.
    v.model.addFigureItem(fig, QStringLiteral("my plot"));
    v.show(QStringLiteral("Figure"));
    QLineEdit *line = v.editor(0, 1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("my plot"));
    EXPECT_EQ(line->validator(), nullptr);
    v.show(QStringLiteral("Data"));
    QLineEdit *comments = v.editor(0, 4);
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->text(), QStringLiteral("raw.tdms"));
    EXPECT_EQ(comments->validator(), nullptr);
}

TEST(VLMDelegate, CommitsGoToSetDataOnce)
{
    DelegateView v;
    v.show(QStringLiteral("Table"));
    QLineEdit *line = v.editor(0, 1);
    ASSERT_NE(line, nullptr);
    v.delegate.setModelData(line, &v.model, v.model.index(0, 1));   // unchanged: refused
    line->setText(QStringLiteral("T2"));
    v.delegate.setModelData(line, &v.model, v.model.index(0, 1));
    // The delegate does not filter out unchanged text: both commits reach the model, which
    // decides. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(v.model.calls.size(), 2u);
    EXPECT_EQ(v.model.calls[0], (std::pair<QString, int>{QStringLiteral("T"), int(Qt::EditRole)}));
    EXPECT_EQ(v.model.calls[1], (std::pair<QString, int>{QStringLiteral("T2"), int(Qt::EditRole)}));
    EXPECT_EQ(v.model.vieweditemnames(), QStringList{QStringLiteral("T2")});
}
