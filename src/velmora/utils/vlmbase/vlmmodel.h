#pragma once
// The project model (velmora.utils.vlmbase.vlmmodel): the Qt table model of the main
// window's item table over the project document (ProjectDocument: the ordered set of
// folders, each with the item groups "Data", "Table" and "Figure"), whose rows are the
// items of the current folder's current group; it applies the naming rules, keeps the
// view state (current folder and group, rows, checks) and holds persistence, exports
// and merges. Its header and delegate are widgets of the main window
// (velmora/widget/itemtable.h).
//
// - The project holds the caller's objects themselves; lookups return them, not copies.
// - Every change of the rows reaches the views as a full model reset (resets nest: the
//   views see one reset around the outermost operation, ended also when it fails); a
//   change of the content emits projectchanged(true); a change of the set of folders
//   emits folderchanged with the folder tree. Rebuilding the rows clears every check.
// - The model holds no window: it finds the window of an item through its
//   WindowDirectory (setWindows) by the item's path. A renamed item's window is told
//   its new path; an item's window is closed before the item goes, and its close
//   handlers run inside the removal, where they may remove the item themselves
//   (figure windows do).
// - Names that reach files: folder names given to addfolderwithname and item names
//   given to addDataItem must be legal names (isLegalName); Table and Figure names
//   given to the adders are cleaned by filtername and must then name something (not
//   empty, not "." or ".."); names typed into the item table follow the identifier rule
//   for Table items and are free text for Figure items (a figure read back keeps such a
//   name: addStoredFigureItem).
//
// Everything runs on the GUI thread; nothing is locked.
#include "core/record.h"
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/utils/vlmbase/projectdocument.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

namespace h5 {
class File;
} // namespace h5

class ProjectFile;

class VLMModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The group names in their fixed order.
    static const QStringList folderstruct;

    // An empty project; projectInit must run before anything else.
    explicit VLMModel(const QString &version);

    // ---- the document ----
    // The project's data; the fields below are views of its fields.
    ProjectDocument &document() { return document_; }
    const ProjectDocument &document() const { return document_; }

private:
    ProjectDocument document_;

public:
    // ---- fields ----
    NamedMap<ProjectFolder> &project;
    const QString version;
    std::optional<geneItem> &nextfolder, &nextDataItem, &nextTableItem, &nextFigureItem;
    // {"rootitem": folder name or null, "childitem": group name or null}.
    Record currentitem;
    // One check flag per row of the item table.
    std::vector<bool> checklist;
    // The rows of the item table: the item name, then the group's further columns.
    std::vector<List> viewitem;

    // ---- windows ----
    // Where the model finds the windows of its items (none: no item has a window).
    void setWindows(WindowDirectory *windows) { windows_ = windows; }
    const WindowDirectory *windows() const { return windows_; }

    // ---- core ----
    // Empties the project in place and starts all numbering again; one empty "Folder1"
    // unless empty. Emits folderchanged, resets the rows.
    void projectInit(bool empty = false);
    // {folder name: {"Data": {}, "Table": {}, "Figure": {}}} per folder, in order; new
    // at every call.
    Record currentfoldertree() const;
    std::optional<QString> rootitem() const;
    std::optional<QString> childitem() const;
    // The current group, or nothing also when currentitem holds no usable group; never
    // throws (for views, which ask at any time).
    std::optional<QString> shownGroup() const noexcept;

    // ---- adding ----
    // A new numbered folder, last; (new-folder tree {name: {...}}, name).
    std::pair<Record, QString> addfolder();
    // A folder under its stored name (ValueError when it is not a legal name); an
    // existing folder of that name gets empty groups in its place.
    Record addfolderwithname(const QString &foldername);
    // Into the current folder. A given Data name must be legal (ValueError); Table and
    // Figure names are cleaned by filtername. Taken names get "_0", "_1", ... appended.
    void addDataItem(std::shared_ptr<VlmDataItem> newdata, const std::optional<QString> &name = std::nullopt);
    QString addTableItem(std::shared_ptr<VlmTbModel> newtable, const std::optional<QString> &name = std::nullopt);
    // A new workbook with one empty sheet "Sheet1"; its locator.
    Record addnewTable();
    // A new workbook with one sheet of the data; its locator.
    Record addnewTablewithdata(const frame::FrameInput &data, const std::optional<QString> &tablename = std::nullopt);
    // The item's name, which its figure window then takes (DocumentWindow::setItemPath).
    QString addFigureItem(std::shared_ptr<FigureItem> newfig, const std::optional<QString> &name = std::nullopt);
    // A figure read back from a figure store (a project, a figure file or folder) keeps
    // the name it was stored under whenever that can name an item: a name typed into
    // the item table is free text, and one with ":" or "*" came back with "_" in their
    // place, unlike the name the user had seen and saved. A stored name that cannot
    // name an item (a "/" in it) is cleaned as addFigureItem cleans it.
    QString addStoredFigureItem(std::shared_ptr<FigureItem> newfig, const QString &name);

    // ---- removing ----
    // Removes one item, closing its window first (see the header comment).
    void deletDataItems(const QString &rootitem, const QString &childitem, const QString &item);
    void dropitem(const QString &rootitem, const QString &childitem, int itemrow);
    void dropitemwithname(const QString &rootitem, const QString &childitem, const QString &itemrname);
    void dropallitenms(const QString &rootitem, const QString &childitem);
    void dropcheckedItem(const QString &rootitem, const QString &childitem);
    void deletefolder(const QString &foldername);
    // Clears the fit data of the sheet "result" of the row's workbook.
    void dropfitdata(const QString &rootitem, const QString &childitem, int itemrow);
    void dropfitdatawithname(const QString &rootitem, const QString &childitem, const QString &name);

    // ---- check state and lookup ----
    void headerClick(bool isOn);
    std::vector<int> checkitemindexs() const;
    QStringList checkitemnames() const;
    QStringList vieweditemnames() const;
    // The item named by {"rootitem", "childitem", "itemname"} (further keys ignored);
    // KeyError naming what is missing.
    ProjectItem getitem(const Record &info) const;
    // The item of a row of the item table.
    ProjectItem getcurrentitem(int selrow) const;
    // The sheet named by "folder,group,item,sheet"; ValueError unless there are four
    // parts, KeyError for what does not exist.
    VlmArray &getsheet(const QString &sheetsource) const;
    // The sheet at a path with a sheet; KeyError for what does not exist, TypeError
    // for an item that is no workbook.
    VlmArray &getsheet(const ItemPath &path) const;
    // The item at a path; KeyError naming what is missing.
    ProjectItem item(const ItemPath &path) const;

    // ---- rows and view ----
    void initviewfolder();
    std::optional<QStringList> headerinfo() const;
    // newnode: {"rootitem", "childitem"}, as the folder tree's selection gives it.
    void updateviewfolder(const Record &newnode);
    void currentviewupdate();
    void synthesizeDataItems();
    void generateTableItems();
    void generateFigItems();
    // The workbook at path was edited (its window changed its sheets): when its row is
    // shown, the row is read again from the first sheet (the Events count follows rows
    // deleted or added), its check kept, and the views are told.
    void updateTableItem(const ItemPath &path);

    // ---- the Qt table model ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // ---- persistence (vlmpersistence.h/.cpp; formats in docs/persistence.md) ----
    // The project file. saveproject writes every folder and returns (flag, message):
    // flag false when a member store failed (every failing store is named in the
    // message and nothing is written); other failures raise. Either way the file at
    // fname is then the one that was there before. It changes nothing in the model.
    // progress, when given, is called on the calling thread now and then with the bytes
    // written into the file so far and the bytes it is expected to take (which can grow
    // as the stores are written); it must not change the project.
    std::pair<bool, QString> saveproject(const QString &fname,
                                         const std::function<void(qint64 written, qint64 total)> &progress = {}) const;
    // Reads the project file completely aside and only then replaces the project by
    // it; on any failure it raises and the model is untouched. The result holds the
    // file's information and its figure stores for the figure windows to be rebuilt.
    std::unique_ptr<ProjectFile> loadproject(const QString &fname);
    // Replaces the project by a file read with ProjectFile::read: the project of a
    // new start ("Folder1") followed by the file's folders in file order, a folder
    // of the same name taking the place of the one there.
    void applyproject(ProjectFile &file);

    // Folder stores. The writers replace the file at the path by one rename and raise
    // on failure (the old file then stays as it was);
    // the readers add what they read to the current folder, all of it or, on a
    // failure, nothing.
    QString savedatafolder(const QString &file_obj, const QString &rootitem) const;
    void loaddatafolder(const QString &fileobj);
    void loadsampdataitem(const h5::File &hf, const QString &key);
    void loadspedataitem(const h5::File &hf, const QString &key);
    QString saveonetablefolder(const QString &fileobj, const QString &rootitem) const;
    void loadtablefolder(const QString &fileobj);
    QString savevlmtable(const QString &fileobj, const QString &rootitem, const QString &childitem,
                         const QString &itemrname) const;
    void saveonefigfolderv2(const QString &file_obj, const QString &rootitem) const;
    // The older zip form of a figure folder, into the file at name or, without a
    // name, into the returned bytes.
    QByteArray saveonefigfolder(const QString &rootitem, const std::optional<QString> &name = std::nullopt) const;
    // The data store's layout number of this model (see docs/persistence.md).
    qint64 storelayout() const;

    // The checked items of the current group, by folder, group and name. An export takes
    // them as its dialog opens: the view may turn while it is up (a toolbox's result
    // filed meanwhile turns it to its own Table group), and every turn unchecks all rows.
    struct CheckedItems {
        std::optional<QString> root, group;
        QStringList names;
    };
    CheckedItems checkeditems() const;

    // Exports of the checked items of the current group, or of the items given; each
    // returns the number of items exported.
    int exportcheckedTable(const QString &format, const QString &folder) const;
    int exportcheckedTable(const QString &format, const QString &folder, const CheckedItems &items) const;
    // The export of the checked tables as one step per item, in the same order and with
    // the same checks as exportcheckedTable, for the formats ".xlsx", ".csv" and ".mat"
    // (empty for any other): each step writes a copy of its workbook taken here, so the
    // steps may run on another thread, one after the other, while the project changes.
    struct TableExportStep {
        QString item;
        std::function<void()> write;
    };
    std::vector<TableExportStep> checkedTableExportSteps(const QString &format, const QString &folder) const;
    std::vector<TableExportStep> checkedTableExportSteps(const QString &format, const QString &folder,
                                                         const CheckedItems &items) const;
    void exporeoneTable(const QString &itemname, const QString &format, const QString &folder) const;
    void exporeoneTable(const std::optional<QString> &root, const std::optional<QString> &group,
                        const QString &itemname, const QString &format, const QString &folder) const;
    // beforeEach(item, index, total) is asked before each figure is written; false stops
    // the export there (the figures before it stay written).
    int exportcheckedfig(const Record &parm,
                         const std::function<bool(const QString &item, int index, int total)> &beforeEach = {}) const;
    int exportcheckedfig(const Record &parm, const CheckedItems &items,
                         const std::function<bool(const QString &item, int index, int total)> &beforeEach = {}) const;
    void exportonefig(const QString &itemname, const Record &parm) const;
    void exportonefig(const std::optional<QString> &root, const std::optional<QString> &group, const QString &itemname,
                      const Record &parm) const;

    // Merges of the checked items of the current group into one new item.
    std::pair<bool, bool> checkmergestatus() const;
    void mergeresult(bool mergefitresult = false);
    void mergedatas();

signals:
    void projectchanged(bool changed);
    void folderchanged(const velmora::Record &foldertree);

private:
    WindowDirectory *windows_ = nullptr;
    class Reset;   // nested model resets
    void beginReset();
    void endReset();
    int resetDepth_ = 0;

    ProjectFolder &currentFolder();
    QString uniqueName(const QString &group, const QString &name) const;
    QString numberedName(const QString &group);
    bool renameItem(int row, const QString &newname);
    bool editComment(int row, int column, const QString &text);
    // The folder stores written at path itself: the project's save writes them into
    // its own staging folder; the public writers put them in place by one rename, and
    // their messages name that file (shownAs) rather than the working file.
    void writedatafolder(const QString &path, const QString &rootitem, const QString &shownAs = {}) const;
    void writetablefolder(const QString &path, const QString &rootitem, const QString &shownAs = {}) const;
    void writefigfolder(const QString &path, const QString &rootitem, const QString &shownAs = {}) const;
};

} // namespace velmora
