#pragma once
// The open project as data (velmora.utils.vlmbase.vlmmodel's document): an ordered set
// of folders, each with the item groups "Data" (measurement objects), "Table"
// (workbooks) and "Figure" (figure records), the numbering of new names, and signals
// of what changed. It holds no view state and no window, and knows no widget; the
// item table's model (VLMModel) is a Qt model over it.
//
// - The document holds the caller's objects themselves; lookups return them, not copies.
// - Every change made through its members is signalled after it is done: changed()
//   for any change of the content, foldersChanged() when the set of folders changed,
//   itemRenamed/itemRemoved for one item.
// - It checks nothing of names: its callers apply the naming rules.
//
// Everything runs on the GUI thread; nothing is locked.
#include "core/record.h"
#include "velmora/utils/vlmbase/itempath.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace velmora {

// Each "/", ":", "*", "?", '"', "<", ">" and "|" of name replaced by "_"; nothing else
// changes.
QString filtername(const QString &name);

// The item of a folder's Figure group. Its figure lives in its figure window, which the
// project finds through its WindowDirectory by the item's path.
struct FigureItem {
    QString figtype;              // the figure-type name the item table shows
    QString figDM;                // "2D" or "3D"
    bool viewed = true;
};

using DataGroup = NamedMap<std::shared_ptr<VlmDataItem>>;
using TableGroup = NamedMap<std::shared_ptr<VlmTbModel>>;
using FigureGroup = NamedMap<std::shared_ptr<FigureItem>>;

// A number no folder made before in this run has (from 1 up).
quint64 newFolderSerial();

// One project folder: its three groups, in the order Data, Table, Figure.
struct ProjectFolder {
    DataGroup Data;
    TableGroup Table;
    FigureGroup Figure;
    // Tells this folder from one made later under the same name (a folder deleted and
    // made again while a run that came from it went on). Not stored.
    quint64 serial = newFolderSerial();

    // Item names of a group in order; KeyError for a name other than the three.
    QStringList names(const QString &group) const;
    bool contains(const QString &group, const QString &item) const;
};

// One project item as a lookup returns it: the stored object itself.
using ProjectItem = std::variant<std::shared_ptr<VlmDataItem>, std::shared_ptr<VlmTbModel>, std::shared_ptr<FigureItem>>;

class ProjectDocument : public QObject {
    Q_OBJECT
public:
    ProjectDocument() = default;

    // ---- fields ----
    NamedMap<ProjectFolder> folders;
    // The numbering of new folder and item names ("Folder1", "Data1", ...).
    std::optional<geneItem> nextfolder, nextDataItem, nextTableItem, nextFigureItem;

    // Empties the document and starts all numbering again; one empty folder of the
    // first number unless empty.
    void reset(bool empty = false);
    // {folder name: {"Data": {}, "Table": {}, "Figure": {}}} per folder, in order.
    Record foldertree() const;

    // ---- lookup ----
    // KeyError naming what is missing.
    ProjectFolder &folder(const QString &name);
    const ProjectFolder &folder(const QString &name) const;
    ProjectItem item(const ItemPath &path) const;
    bool contains(const ItemPath &path) const;

    // ---- naming ----
    // name, or name with "_0", "_1", ... appended until the group of the folder has
    // no item of that name.
    QString uniqueName(const QString &folder, const QString &group, QString name) const;
    // The next number of the group's sequence that the folder does not hold.
    QString numberedName(const QString &folder, const QString &group);
    // The next folder number that no folder holds.
    QString numberedFolder();
    // AttributeError unless reset has started the numbering.
    void checkNumbering() const;

    // ---- changes ----
    // A folder of that name, last; one already there gets empty groups in its place.
    void putFolder(const QString &name);
    void removeFolder(const QString &name);
    // Files an object under path (its group names which); the name must be free.
    void insertItem(const ItemPath &path, const ProjectItem &object);
    // Removes an item (nothing when it is not there).
    void removeItem(const ItemPath &path);
    // Moves an item to the end of its group under a new name.
    void renameItem(const ItemPath &path, const QString &newname);
    // Replaces every folder at once (a project read from a file).
    void replaceFolders(NamedMap<ProjectFolder> newfolders);
    // Tells that an item's content changed in place.
    void touched() { emit changed(); }

signals:
    void changed();
    void foldersChanged();
    void itemRenamed(const velmora::ItemPath &from, const velmora::ItemPath &to);
    void itemRemoved(const velmora::ItemPath &path);

private:
    geneItem &sequence(std::optional<geneItem> &s);
};

} // namespace velmora
