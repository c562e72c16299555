// The project document: folders and items by path, numbering, and the signals that
// tell what changed, also when the item table's model makes the change.
#include "velmora/utils/vlmbase/projectdocument.h"

#include "modelfixture.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::ModelTest;

namespace {

// The last field stays empty, so the path ends at the item itself and names nothing inside it.
ItemPath pathAt(const char *folder, const char *group, const char *item)
{
    return ItemPath{QString::fromUtf8(folder), QString::fromUtf8(group), QString::fromUtf8(item), std::nullopt};
}

// All four signals go into one list, so a test can compare the order between different signals and
// not just how often each was sent. The lambdas hold this and the connections have no context
// object, so a recorder must stay where it is and outlive the last signal of its document.
struct Recorder {
    explicit Recorder(ProjectDocument &doc)
    {
        QObject::connect(&doc, &ProjectDocument::changed, [this] { events << QStringLiteral("changed"); });
        QObject::connect(&doc, &ProjectDocument::foldersChanged, [this] { events << QStringLiteral("folders"); });
        QObject::connect(&doc, &ProjectDocument::itemRenamed, [this](const ItemPath &from, const ItemPath &to) {
            events << QStringLiteral("renamed %1 %2").arg(describe(from), describe(to));
        });
        QObject::connect(&doc, &ProjectDocument::itemRemoved,
                         [this](const ItemPath &p) { events << QStringLiteral("removed %1").arg(describe(p)); });
    }
    QStringList events;
};

} // namespace

TEST(ProjectDocument, ItemsByPathWithTheirSignals)
{
    ProjectDocument doc;
    // A new document has no folders until reset() gives it Folder1; asking for a numbered folder
    // before that throws.
    EXPECT_THROW(doc.numberedFolder(), AttributeError);
    doc.reset();
    EXPECT_EQ(doc.folders.keys(), QStringList{QStringLiteral("Folder1")});
    // Connected after reset(), so the list starts with the insertion.
    Recorder r(doc);
    const auto book = test::workbook();
    doc.insertItem(pathAt("Folder1", "Table", "T"), book);
    EXPECT_TRUE(doc.contains(pathAt("Folder1", "Table", "T")));
    EXPECT_EQ(std::get<std::shared_ptr<VlmTbModel>>(doc.item(pathAt("Folder1", "Table", "T"))), book);
    // T is taken, so the free name gets the suffix _0. numberedName() builds on the group's own
    // name and counts from 1.
    EXPECT_EQ(doc.uniqueName(QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T")), QStringLiteral("T_0"));
    EXPECT_EQ(doc.numberedName(QStringLiteral("Folder1"), QStringLiteral("Table")), QStringLiteral("Table1"));
    doc.renameItem(pathAt("Folder1", "Table", "T"), QStringLiteral("U"));
    doc.removeItem(pathAt("Folder1", "Table", "U"));
    doc.removeItem(pathAt("Folder1", "Table", "U"));   // gone: nothing
    // The specific signal comes before the general "changed". Insertion sends "changed" alone, and
    // the second removal adds no entry.
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("changed"), QStringLiteral("renamed Folder1/Table/T Folder1/Table/U"),
                                     QStringLiteral("changed"), QStringLiteral("removed Folder1/Table/U"),
                                     QStringLiteral("changed")}));
    // item() throws for an unknown group or folder, while contains() answers false.
    EXPECT_THROW(doc.item(pathAt("Folder1", "Other", "T")), KeyError);
    EXPECT_THROW(doc.item(pathAt("Folder9", "Table", "T")), KeyError);
    EXPECT_FALSE(doc.contains(pathAt("Folder9", "Table", "T")));
}

TEST_F(ModelTest, TheModelChangesTheProjectThroughItsDocument)
{
    Recorder r(model.document());
    model.addTableItem(test::workbook(), QStringLiteral("T"));
    show(QStringLiteral("Table"));
    // An edit of the name cell is a rename of the item, so the document reports both paths.
    ASSERT_TRUE(model.setData(at(0, 1), QStringLiteral("U"), Qt::EditRole));
    model.dropitem(QStringLiteral("Folder1"), QStringLiteral("Table"), 0);
    model.addfolder();
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("changed"), QStringLiteral("renamed Folder1/Table/T Folder1/Table/U"),
                                     QStringLiteral("changed"), QStringLiteral("removed Folder1/Table/U"),
                                     QStringLiteral("changed"), QStringLiteral("folders"), QStringLiteral("changed")}));
    // The addresses are compared: the model works on the document's own folders, not on a copy
    // that could drift from them.
    EXPECT_EQ(&model.project, &model.document().folders);
}
