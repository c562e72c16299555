/*
 * Stores the project's folders and items, makes up free names for new ones and emits signals after
 * changes. reset must run before numberedName or numberedFolder, since it creates the four
 * generators they draw from. Lookups go from the folder name to the group name to the item name,
 * and the group is chosen by comparing it with three fixed texts. A caller first gets a name from
 * the naming methods and then files the object under it, as asking for a name reserves nothing in
 * a folder.
 */
#include "velmora/utils/vlmbase/projectdocument.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QRegularExpression>

#include <atomic>

namespace velmora {

namespace {

const QString kDataGroup = QStringLiteral("Data");
const QString kTableGroup = QStringLiteral("Table");
const QString kFigureGroup = QStringLiteral("Figure");

// Being noreturn, it lets names(), contains() and item() end on this call without a return value.
[[noreturn]] void noGroup(const QString &group) { throw KeyError(pyQuote(group)); }

Record emptyFolderTree()
{
    return Record{{kDataGroup, Value(Record())}, {kTableGroup, Value(Record())}, {kFigureGroup, Value(Record())}};
}

template <class T>
void moveLast(NamedMap<T> &group, const QString &oldname, const QString &newname)
{
    // This copy of the shared pointer keeps the object alive once remove has dropped the group's
    // own reference.
    T item = group.at(oldname);
    group.remove(oldname);
    group.insert(newname, std::move(item));
}

} // namespace

// Replaces one character by one, so "a/b:c" becomes "a_b_c". Different names can end up equal
// ("a/b" and "a:b"), so a caller that needs a free name has to test the result.
QString filtername(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/:*?\"<>|]"));
    QString out = name;
    return out.replace(forbidden, QStringLiteral("_"));
}

QStringList ProjectFolder::names(const QString &group) const
{
    if (group == kDataGroup) return Data.keys();
    if (group == kTableGroup) return Table.keys();
    if (group == kFigureGroup) return Figure.keys();
    noGroup(group);
}

bool ProjectFolder::contains(const QString &group, const QString &item) const
{
    if (group == kDataGroup) return Data.contains(item);
    if (group == kTableGroup) return Table.contains(item);
    if (group == kFigureGroup) return Figure.contains(item);
    noGroup(group);
}

// ---- the whole document ----------------------------------------------------------------

quint64 newFolderSerial()
{
    // Called from ProjectFolder's member initialiser: a newly made folder draws a serial, while a
    // copied or moved one keeps the serial it has.
    static std::atomic<quint64> last{0};
    return ++last;
}

void ProjectDocument::reset(bool empty)
{
    folders.clear();
    // emplace replaces a generator already in use, which is what starts the numbers again. It has
    // to come before the insert below, which draws the first folder name from nextfolder.
    nextfolder.emplace(Value(QStringLiteral("Folder")));
    nextDataItem.emplace(Value(kDataGroup));
    nextTableItem.emplace(Value(kTableGroup));
    nextFigureItem.emplace(Value(kFigureGroup));
    if (!empty) folders.insert(nextfolder->next(), ProjectFolder());
    emit foldersChanged();
    emit changed();
}

Record ProjectDocument::foldertree() const
{
    Record tree;
    // Only the folder names come from the document; the groups are written empty even where the
    // folder holds items.
    for (const auto &[name, folder] : folders)
        tree.insert(name, emptyFolderTree());
    return tree;
}

// ---- lookup ----------------------------------------------------------------------------

ProjectFolder &ProjectDocument::folder(const QString &name) { return folders.at(name); }
const ProjectFolder &ProjectDocument::folder(const QString &name) const { return folders.at(name); }

ProjectItem ProjectDocument::item(const ItemPath &path) const
{
    const ProjectFolder &f = folder(path.folder);
    if (path.group == kDataGroup) return f.Data.at(path.item);
    if (path.group == kTableGroup) return f.Table.at(path.item);
    if (path.group == kFigureGroup) return f.Figure.at(path.item);
    noGroup(path.group);
}

// A missing folder gives false, but an unknown group in an existing folder still throws KeyError.
bool ProjectDocument::contains(const ItemPath &path) const
{
    const ProjectFolder *f = folders.find(path.folder);
    return f && f->contains(path.group, path.item);
}

// ---- naming ----------------------------------------------------------------------------

geneItem &ProjectDocument::sequence(std::optional<geneItem> &s)
{
    // Tests just the one generator about to be used, whereas checkNumbering wants all four.
    if (!s) throw AttributeError("the project model is not initialised: projectInit has not run");
    return *s;
}

void ProjectDocument::checkNumbering() const
{
    if (!nextfolder || !nextDataItem || !nextTableItem || !nextFigureItem)
        throw AttributeError("the project model is not initialised: projectInit has not run");
}

// The suffixes pile up, because each round extends the name of the round before: with "run" and
// "run_0" both taken, the result is "run_0_1", not "run_1".
QString ProjectDocument::uniqueName(const QString &folderName, const QString &group, QString name) const
{
    const ProjectFolder &f = folder(folderName);
    // Joined, not formatted with arg(): a "%1" or "%2" of the name itself was taken for
    // a place marker, so "run%1" came out as "run0_%2" (a mend).
    for (int i = 0; f.contains(group, name); ++i)
        name = name + u'_' + QString::number(i);
    return name;
}

// A group has one sequence for the whole document, not one per folder: after "Data1" was drawn for
// one folder, the next draw gives "Data2" even for an empty folder. Names that are skipped as
// taken use up their numbers too.
QString ProjectDocument::numberedName(const QString &folderName, const QString &group)
{
    std::optional<geneItem> *seq = nullptr;
    if (group == kDataGroup) seq = &nextDataItem;
    else if (group == kTableGroup) seq = &nextTableItem;
    else if (group == kFigureGroup) seq = &nextFigureItem;
    else noGroup(group);
    geneItem &names = sequence(*seq);
    QString name = names.next();
    while (folder(folderName).contains(group, name))
        name = names.next();
    return name;
}

QString ProjectDocument::numberedFolder()
{
    geneItem &names = sequence(nextfolder);
    QString name = names.next();
    while (folders.contains(name))
        name = names.next();
    return name;
}

// ---- changes ---------------------------------------------------------------------------

void ProjectDocument::putFolder(const QString &name)
{
    // The fresh ProjectFolder brings a new serial, so a holder of the old serial can tell that the
    // folder was replaced.
    folders.insert(name, ProjectFolder());
    emit foldersChanged();
    emit changed();
}

void ProjectDocument::removeFolder(const QString &name)
{
    // The items go with their folder without an itemRemoved signal for each; listeners have to
    // react to foldersChanged.
    folders.remove(name);
    emit foldersChanged();
    emit changed();
}

void ProjectDocument::insertItem(const ItemPath &path, const ProjectItem &object)
{
    ProjectFolder &f = folder(path.folder);
    // std::get throws std::bad_variant_access when the object's type does not fit the group,
    // before anything is stored or signalled.
    if (path.group == kDataGroup) f.Data.insert(path.item, std::get<std::shared_ptr<VlmDataItem>>(object));
    else if (path.group == kTableGroup) f.Table.insert(path.item, std::get<std::shared_ptr<VlmTbModel>>(object));
    else if (path.group == kFigureGroup) f.Figure.insert(path.item, std::get<std::shared_ptr<FigureItem>>(object));
    else {
        noGroup(path.group);
    }
    emit changed();
}

void ProjectDocument::removeItem(const ItemPath &path)
{
    ProjectFolder *f = folders.find(path.folder);
    // contains has already thrown for an unknown group, so the last branch below can only mean
    // Figure.
    if (!f || !f->contains(path.group, path.item)) return;
    if (path.group == kDataGroup) f->Data.remove(path.item);
    else if (path.group == kTableGroup) f->Table.remove(path.item);
    else {
        f->Figure.remove(path.item);
    }
    emit itemRemoved(path.itemOnly());
    emit changed();
}

void ProjectDocument::renameItem(const ItemPath &path, const QString &newname)
{
    ProjectFolder &f = folder(path.folder);
    if (path.group == kDataGroup) moveLast(f.Data, path.item, newname);
    else if (path.group == kTableGroup) moveLast(f.Table, path.item, newname);
    else if (path.group == kFigureGroup) moveLast(f.Figure, path.item, newname);
    else {
        noGroup(path.group);
    }
    // The sheet is dropped from both paths, so listeners get the address of the whole item even if
    // the caller's path named a sheet.
    emit itemRenamed(path.itemOnly(), path.itemOnly().renamed(newname));
    emit changed();
}

void ProjectDocument::replaceFolders(NamedMap<ProjectFolder> newfolders)
{
    // The numbering is left as it was; numberedName and numberedFolder step over names that the
    // new folders already hold.
    folders = std::move(newfolders);
    emit foldersChanged();
    emit changed();
}

} // namespace velmora
