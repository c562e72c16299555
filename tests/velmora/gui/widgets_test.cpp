// The project dock's widgets: the header's select-all box, the folder tree's drops
// and the item table's row and drag text.
#include "guitest.h"

#include "velmora/config/filelayout.h"
#include "velmora/utils/vlmbase/itempath.h"

#include <QDrag>
#include <QImage>
#include <QTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A header whose painting can be driven directly.
class ProbeHeader : public CheckBoxHeader {
public:
    using CheckBoxHeader::paintSection;
};

// A table showing a header of 30-pixel sections, section 0 at x 0.
struct HeaderFixture {
    QTableView view;
    QStandardItemModel model{2, 3};
    CheckBoxHeader *header = new CheckBoxHeader;

    explicit HeaderFixture(int firstWidth = 60)
    {
        view.setHorizontalHeader(header);
        view.setModel(&model);
        header->setSectionsClickable(true);
        header->setMinimumSectionSize(1);
        header->resizeSection(0, firstWidth);
        header->setFixedHeight(30);
        view.resize(400, 200);
        view.show();
        settle();
        header->grab();   // paints every section, setting _y_offset
    }

    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), button, button,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), button,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(header->viewport(), &r);
    }
};

TEST(CheckBoxHeader, OffsetIsTheHalfRestTruncatedTowardZero)
{
    ProbeHeader header;
    QStandardItemModel model(1, 3);
    header.setModel(&model);
    QImage image(100, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_EQ(header._y_offset, 0);
    // A section lower than the box (15) keeps the box inside it, from its top.
    for (const auto &[height, offset] : {std::pair{30, 5}, {25, 2}, {15, 0}, {20, 0}}) {
        header.paintSection(&painter, QRect(0, 0, 60, height), 1);
        EXPECT_EQ(header._y_offset, offset) << height;
    }
}

TEST(CheckBoxHeader, TogglesOnlyStrictlyInsideTheBoxOfSectionZero)
{
    HeaderFixture f;
    ASSERT_EQ(f.header->_y_offset, 5);
    QSignalSpy toggles(f.header, &CheckBoxHeader::checksignal);
    QSignalSpy basePresses(f.header, &QHeaderView::sectionPressed);

    for (QPoint miss : {QPoint(0, 15), QPoint(20, 15), QPoint(10, 5), QPoint(10, 25), QPoint(70, 15)})
        f.press(miss);
    EXPECT_EQ(toggles.count(), 0);
    EXPECT_FALSE(f.header->isOn);

    basePresses.clear();
    f.press(QPoint(10, 15));
    EXPECT_EQ(basePresses.count(), 1);   // a toggling press still reaches the base header
    f.press(QPoint(19, 24));
    f.press(QPoint(10, 15), Qt::RightButton);
    ASSERT_EQ(toggles.count(), 3);
    EXPECT_TRUE(toggles[0][0].toBool());
    EXPECT_FALSE(toggles[1][0].toBool());
    EXPECT_TRUE(toggles[2][0].toBool());
    EXPECT_TRUE(f.header->isOn);
}

TEST(CheckBoxHeader, APressOverTheNextSectionDoesNotToggle)
{
    HeaderFixture f(12);
    QSignalSpy toggles(f.header, &CheckBoxHeader::checksignal);
    f.press(QPoint(15, 15));   // inside the drawn box, but over section 1
    EXPECT_EQ(toggles.count(), 0);
    f.press(QPoint(10, 15));
    EXPECT_EQ(toggles.count(), 1);
}

struct DropCase {
    const char *system;
    QString text;
    std::optional<QStringList> paths;
};

TEST(FolderTree, TurnsDroppedTextIntoPaths)
{
    const DropCase cases[] = {
        {"Linux", "file:///home/u/a.abf\r\nfile:///home/u/b.tdms\r\n", QStringList{"/home/u/a.abf", "/home/u/b.tdms"}},
        {"Windows", "file:///C:/d/a.abf\nfile:///C:/d/b.tdms\n", QStringList{"C:/d/a.abf", "C:/d/b.tdms"}},
        {"Windows", "file:///C:/d/a.abf\r\nfile:///C:/d/b.tdms\r\n", QStringList{"C:/d/a.abf\r", "C:/d/b.tdms\r"}},
        {"Linux", "file:///home/u/a.abf", QStringList{"/home/u/a.abf"}},
        {"Linux", "file:///home/u/a.abf\nfile:///home/u/b.abf", QStringList{"/home/u/a.abf"}},
        {"Linux", "", QStringList{""}},
        {"Linux", "file:///a\n\nfile:///b\n", QStringList{"/a", "", "/b"}},
        {"Linux", "file:///home/u/my%20run.abf\n", QStringList{"/home/u/my%20run.abf"}},
        {"Darwin", "file:///Users/u/a.abf\n", std::nullopt},
    };
    for (const DropCase &c : cases)
        EXPECT_EQ(myTreeWidget::dropPaths(c.text, QString::fromLatin1(c.system)), c.paths) << c.system << " " << c.text.toStdString();
}

TEST(FolderTree, ADropEmitsOneListOnlyWhereTheSystemIsKnown)
{
    myTreeWidget tree(nullptr);
    EXPECT_TRUE(tree.acceptDrops());
    EXPECT_TRUE(tree.isHeaderHidden());
    QSignalSpy drops(&tree, &myTreeWidget::dargsignal);
    QMimeData mime;
    mime.setText(QStringLiteral("file:///home/u/a.abf\r\nfile:///home/u/b.tdms\r\n"));
    // As a drag delivers it: an enter the tree accepts (it carries text), then the drop.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &e);
    };
    setPlatformSystemOverride(QStringLiteral("Linux"));
    drop();
    setPlatformSystemOverride(QStringLiteral("Darwin"));
    drop();
    setPlatformSystemOverride(QString());
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][0].toStringList(), (QStringList{"/home/u/a.abf", "/home/u/b.tdms"}));
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(ItemTable, ReportsTheSelectedRowAndItsDragText)
{
    myTableView table(nullptr);
    EXPECT_EQ(table.objectName(), "itemtable");
    EXPECT_TRUE(table.dragEnabled());
    EXPECT_EQ(table.currentRow(), -1);   // no model yet

    QStandardItemModel model(4, 2);
    table.setModel(&model);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    EXPECT_EQ(table.currentRow(), -1);
    table.selectRow(2);
    EXPECT_EQ(table.currentRow(), 2);

    EXPECT_EQ(myTableView::dragText({{"rootItem", "Folder1"}, {"childItem", "Data"}, {"ItemName", "run1"}}),
              QString("Folder1,Data,run1"));
    EXPECT_EQ(myTableView::dragText({{"rootItem", "Folder1"}, {"childItem", "Data"}}), std::nullopt);
}

struct DraggingTable : myTableView {
    using myTableView::myTableView;
    using myTableView::startDrag;
};

TEST(ItemTable, ADraggedItemCarriesItsPathBesideItsText)
{
    // The path tells an item of the project from a file where it is let go (the
    // folder tree takes files only), and keeps a name with commas whole.
    DraggingTable table(nullptr);
    table.getinfo = [] {
        return QHash<QString, QString>{{"rootItem", "Folder1"}, {"childItem", "Figure"}, {"ItemName", "a,b"}};
    };
    QString text;
    QByteArray encoded;
    const auto read = [&] {
        if (auto *drag = table.findChild<QDrag *>(); drag && drag->mimeData()) {
            text = drag->mimeData()->text();
            encoded = drag->mimeData()->data(ItemPath::mimeType());
        }
    };
    // Read while the drag runs, or once it ends where the platform runs none (the
    // drag is deleted later).
    QTimer::singleShot(0, &table, [&] {
        read();
        QDrag::cancel();
    });
    table.startDrag(Qt::MoveAction);
    if (text.isEmpty()) read();
    EXPECT_EQ(text, "Folder1,Figure,a,b");
    ASSERT_FALSE(encoded.isEmpty());
    EXPECT_EQ(ItemPath::decode(encoded), (ItemPath{"Folder1", "Figure", "a,b", std::nullopt}));
}

} // namespace
} // namespace velmora::test
