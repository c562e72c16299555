#include "velmora/utils/vlmbase/vlmmodel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QMetaObject>

VELMORA_LOGGER("velmora.utils.vlmbase.vlmmodel")

namespace velmora {

namespace {

// Defined here, not taken from the document's unit: folderstruct is built from them
// at start, before another unit's constants need exist.
const QString kData = QStringLiteral("Data");
const QString kTable = QStringLiteral("Table");
const QString kFigure = QStringLiteral("Figure");

[[noreturn]] void noGroup(const QString &group) { throw KeyError(pyQuote(group)); }

// Folder and item names become store keys (one HDF5 path component), archive member
// names and the names of exported files: a name that cannot be one of them ("", ".",
// "..", a "/" or "\\" in it) would write a store that cannot be read back. Any other
// text is a name (blanks, dots and other letters included).
bool isUsableName(const QString &name)
{
    return !(name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
             || name.contains(u'\\') || name.contains(QChar(0)));
}

void checkUsableName(const QString &name, const QString &what)
{
    if (!isUsableName(name))
        throw ValueError(QStringLiteral("%1 %2 cannot name an item").arg(what, pyQuote(name)));
}

// The open window of an item, or null.
DocumentWindow *windowOf(const WindowDirectory *windows, const QString &folder, const QString &group,
                         const QString &item)
{
    return windows ? windows->window(ItemPath{folder, group, item, std::nullopt}) : nullptr;
}

void printFailure(const std::exception &e) { logging::printLine(errorText(e)); }

} // namespace

// ---- nested resets ---------------------------------------------------------------------

class VLMModel::Reset {
public:
    explicit Reset(VLMModel *model) : model_(model) { model_->beginReset(); }
    ~Reset() { model_->endReset(); }
    Reset(const Reset &) = delete;
    Reset &operator=(const Reset &) = delete;

private:
    VLMModel *model_;
};

void VLMModel::beginReset()
{
    if (resetDepth_++ == 0) beginResetModel();
}

void VLMModel::endReset()
{
    if (--resetDepth_ == 0) endResetModel();
}

// ---- core ------------------------------------------------------------------------------

const QStringList VLMModel::folderstruct{kData, kTable, kFigure};

VLMModel::VLMModel(const QString &version)
    : QAbstractTableModel(nullptr),
      project(document_.folders),
      version(version),
      nextfolder(document_.nextfolder),
      nextDataItem(document_.nextDataItem),
      nextTableItem(document_.nextTableItem),
      nextFigureItem(document_.nextFigureItem),
      currentitem{{QStringLiteral("rootitem"), Value()}, {QStringLiteral("childitem"), Value()}}
{
}

std::optional<QString> VLMModel::shownGroup() const noexcept
{
    // Views ask at any time; a current item that names no group shows none.
    try {
        return childitem();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void VLMModel::projectInit(bool empty)
{
    document_.reset(empty);
    checklist.clear();
    currentitem = Record{{QStringLiteral("rootitem"), Value()}, {QStringLiteral("childitem"), Value()}};
    emit folderchanged(currentfoldertree());
    currentviewupdate();
}

Record VLMModel::currentfoldertree() const { return document_.foldertree(); }

namespace {

std::optional<QString> optionalText(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<QString> VLMModel::rootitem() const { return optionalText(currentitem, QStringLiteral("rootitem")); }
std::optional<QString> VLMModel::childitem() const { return optionalText(currentitem, QStringLiteral("childitem")); }

ProjectFolder &VLMModel::currentFolder()
{
    const std::optional<QString> root = rootitem();
    if (!root) throw KeyError("None");
    return project.at(*root);
}

// ---- adding ----------------------------------------------------------------------------

QString VLMModel::uniqueName(const QString &group, const QString &name) const
{
    const std::optional<QString> root = rootitem();
    if (!root) throw KeyError("None");
    return document_.uniqueName(*root, group, name);
}

QString VLMModel::numberedName(const QString &group)
{
    document_.checkNumbering();
    const std::optional<QString> root = rootitem();
    if (!root) throw KeyError("None");
    return document_.numberedName(*root, group);
}

std::pair<Record, QString> VLMModel::addfolder()
{
    Reset reset(this);
    const QString name = document_.numberedFolder();
    document_.putFolder(name);
    emit projectchanged(true);
    emit folderchanged(currentfoldertree());
    return {Record{{name, document_.foldertree().at(name)}}, name};
}

Record VLMModel::addfolderwithname(const QString &foldername)
{
    // Folder names come from project files and become archive member names.
    checkUsableName(foldername, QStringLiteral("folder name"));
    document_.putFolder(foldername);
    emit folderchanged(currentfoldertree());
    return Record{{foldername, document_.foldertree().at(foldername)}};
}

void VLMModel::addDataItem(std::shared_ptr<VlmDataItem> newdata, const std::optional<QString> &name)
{
    if (!newdata) throw ValueError("no measurement object to add");
    QString item;
    if (name) {
        checkUsableName(*name, QStringLiteral("data item name"));
        item = uniqueName(kData, *name);
    } else {
        item = numberedName(kData);
    }
    document_.insertItem(ItemPath{*rootitem(), kData, item, std::nullopt}, std::move(newdata));
    emit projectchanged(true);
    currentviewupdate();
}

QString VLMModel::addTableItem(std::shared_ptr<VlmTbModel> newtable, const std::optional<QString> &name)
{
    if (!newtable) throw ValueError("no workbook to add");
    QString item;
    if (name) {
        item = filtername(*name);
        checkUsableName(item, QStringLiteral("table name"));
        item = uniqueName(kTable, item);
    } else {
        item = numberedName(kTable);
    }
    document_.insertItem(ItemPath{*rootitem(), kTable, item, std::nullopt}, std::move(newtable));
    emit projectchanged(true);
    currentviewupdate();
    return item;
}

Record VLMModel::addnewTable()
{
    auto book = std::make_shared<VlmTbModel>();
    book->newtable(QStringLiteral("Sheet1"));
    const QString name = addTableItem(book);
    return ItemPath{*rootitem(), kTable, name, std::nullopt}.toLocator();
}

Record VLMModel::addnewTablewithdata(const frame::FrameInput &data, const std::optional<QString> &tablename)
{
    auto book = std::make_shared<VlmTbModel>();
    book->newsheetwithdata(data);
    const QString name = addTableItem(book, tablename);
    return ItemPath{*rootitem(), kTable, name, std::nullopt}.toLocator();
}

QString VLMModel::addFigureItem(std::shared_ptr<FigureItem> newfig, const std::optional<QString> &name)
{
    if (!newfig) throw ValueError("no figure record to add");
    QString item;
    if (name) {
        item = filtername(*name);
        checkUsableName(item, QStringLiteral("figure name"));
        item = uniqueName(kFigure, item);
    } else {
        item = numberedName(kFigure);
    }
    document_.insertItem(ItemPath{*rootitem(), kFigure, item, std::nullopt}, std::move(newfig));
    emit projectchanged(true);
    currentviewupdate();
    return item;
}

QString VLMModel::addStoredFigureItem(std::shared_ptr<FigureItem> newfig, const QString &name)
{
    if (!isUsableName(name)) return addFigureItem(std::move(newfig), name);
    if (!newfig) throw ValueError("no figure record to add");
    // Kept as stored, not cleaned by filtername (a mend: a figure renamed "a:b" came back
    // from its project as "a_b").
    const QString item = uniqueName(kFigure, name);
    document_.insertItem(ItemPath{*rootitem(), kFigure, item, std::nullopt}, std::move(newfig));
    emit projectchanged(true);
    currentviewupdate();
    return item;
}

// ---- removing --------------------------------------------------------------------------

void VLMModel::deletDataItems(const QString &rootitem, const QString &childitem, const QString &item)
{
    emit projectchanged(true);
    if (childitem != kFigure) {
        // Holding the item keeps it alive while its window's close handler runs.
        const ProjectItem record = document_.item(ItemPath{rootitem, childitem, item, std::nullopt});
        // The windows of its sheets (the event viewer) stay open, as they always did, but
        // are let go: a later item of the same name brought them forward as its own,
        // showing the rows of the item that went (a mend).
        if (windows_)
            for (DocumentWindow *window : windows_->sheetWindowsOf(ItemPath{rootitem, childitem, item, std::nullopt}))
                windows_->release(window);
        if (DocumentWindow *window = windowOf(windows_, rootitem, childitem, item)) window->closeWindow();
        // The handler ran in between: the folder must still be there.
        project.at(rootitem);
        document_.removeItem(ItemPath{rootitem, childitem, item, std::nullopt});
        return;
    }
    try {
        const std::shared_ptr<FigureItem> fig = project.at(rootitem).Figure.at(item);
        // A record whose window is gone has nothing left to close.
        if (DocumentWindow *window = windowOf(windows_, rootitem, childitem, item)) {
            window->closeWindow();
            // The user kept the window: it lives on outside the project. It is let go,
            // so that a later item of the same name (a figure renamed or read in) is not
            // taken for its item: opening or saving that item found the kept window, and
            // closing the kept window removed that item (a mend).
            if (windowOf(windows_, rootitem, childitem, item) == window) windows_->release(window);
        }
        project.at(rootitem).Figure.at(item);
        document_.removeItem(ItemPath{rootitem, childitem, item, std::nullopt});
    } catch (const std::exception &) {
        // The close handler of the figure window removes the item itself.
    }
}

void VLMModel::dropitem(const QString &rootitem, const QString &childitem, int itemrow)
{
    Reset reset(this);
    if (itemrow < 0 || size_t(itemrow) >= viewitem.size()) throw IndexError("list index out of range");
    const QString name = viewitem[size_t(itemrow)].at(0).asString();
    viewitem.erase(viewitem.begin() + itemrow);
    if (size_t(itemrow) < checklist.size()) checklist.erase(checklist.begin() + itemrow);
    deletDataItems(rootitem, childitem, name);
    emit projectchanged(true);
}

void VLMModel::dropitemwithname(const QString &rootitem, const QString &childitem, const QString &itemrname)
{
    Reset reset(this);
    deletDataItems(rootitem, childitem, itemrname);
    emit projectchanged(true);
}

void VLMModel::dropallitenms(const QString &rootitem, const QString &childitem)
{
    const int n = int(viewitem.size());
    for (int i = n - 1; i >= 0; --i)
        dropitem(rootitem, childitem, i);
}

void VLMModel::dropcheckedItem(const QString &rootitem, const QString &childitem)
{
    const std::vector<int> rows = checkitemindexs();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        dropitem(rootitem, childitem, *it);
    emit projectchanged(true);
}

void VLMModel::deletefolder(const QString &foldername)
{
    for (const QString &group : folderstruct) {
        const QStringList items = project.at(foldername).names(group);
        for (const QString &item : items)
            deletDataItems(foldername, group, item);
    }
    document_.removeFolder(foldername);
    currentitem = Record{{QStringLiteral("rootitem"), Value()}, {QStringLiteral("childitem"), Value()}};
    emit projectchanged(true);
    emit folderchanged(currentfoldertree());
    initviewfolder();
    currentviewupdate();
}

void VLMModel::dropfitdata(const QString &rootitem, const QString &childitem, int itemrow)
{
    Reset reset(this);
    if (itemrow < 0 || size_t(itemrow) >= viewitem.size()) throw IndexError("list index out of range");
    dropfitdatawithname(rootitem, childitem, viewitem[size_t(itemrow)].at(0).asString());
}

void VLMModel::dropfitdatawithname(const QString &rootitem, const QString &childitem, const QString &name)
{
    Reset reset(this);
    ProjectFolder &folder = project.at(rootitem);
    if (childitem != kTable) {
        if (!folder.contains(childitem, name)) throw KeyError(pyQuote(name));
        throw KeyError("'result'");
    }
    folder.Table.at(name)->at(QStringLiteral("result")).resetfitdata();
    emit projectchanged(true);
}

// ---- check state and lookup ------------------------------------------------------------

void VLMModel::headerClick(bool isOn)
{
    Reset reset(this);
    checklist.assign(size_t(rowCount()), isOn);
}

std::vector<int> VLMModel::checkitemindexs() const
{
    std::vector<int> out;
    for (size_t i = 0; i < checklist.size(); ++i)
        if (checklist[i]) out.push_back(int(i));
    return out;
}

QStringList VLMModel::checkitemnames() const
{
    QStringList out;
    for (int i : checkitemindexs()) out << viewitem.at(size_t(i)).at(0).asString();
    return out;
}

VLMModel::CheckedItems VLMModel::checkeditems() const
{
    return CheckedItems{rootitem(), childitem(), checkitemnames()};
}

QStringList VLMModel::vieweditemnames() const
{
    QStringList out;
    for (const List &row : viewitem) out << row.at(0).asString();
    return out;
}

ProjectItem VLMModel::getitem(const Record &info) const
{
    const QString root = info.at(QStringLiteral("rootitem")).toString();
    const QString group = info.at(QStringLiteral("childitem")).toString();
    const QString item = info.at(QStringLiteral("itemname")).toString();
    return document_.item(ItemPath{root, group, item, std::nullopt});
}

ProjectItem VLMModel::getcurrentitem(int selrow) const
{
    if (selrow < 0 || size_t(selrow) >= viewitem.size()) throw IndexError("list index out of range");
    const std::optional<QString> root = rootitem(), group = childitem();
    if (!root || !group) throw KeyError("None");
    return document_.item(ItemPath{*root, *group, viewitem[size_t(selrow)].at(0).asString(), std::nullopt});
}

VlmArray &VLMModel::getsheet(const QString &sheetsource) const { return getsheet(ItemPath::fromSheetSource(sheetsource)); }

VlmArray &VLMModel::getsheet(const ItemPath &path) const
{
    const ProjectItem found = item(path);
    const auto *book = std::get_if<std::shared_ptr<VlmTbModel>>(&found);
    if (!book) throw TypeError(QStringLiteral("item %1 is not a workbook").arg(pyQuote(path.item)));
    if (!path.sheet) throw KeyError("the path names no sheet");
    return (*book)->at(*path.sheet);
}

ProjectItem VLMModel::item(const ItemPath &path) const { return document_.item(path); }

// ---- rows and view ---------------------------------------------------------------------

void VLMModel::initviewfolder()
{
    currentitem = Record{{QStringLiteral("rootitem"), project.empty() ? Value() : Value(project.first().first)},
                         {QStringLiteral("childitem"), Value()}};
}

namespace {

// The item table's column names and the model name of tables made by hand are keys
// (headerinfo(), the "model" attribute); the view shows them translated.
const char *const kShownItemTexts[] = {
    QT_TRANSLATE_NOOP("VLMModel", "Name"),   QT_TRANSLATE_NOOP("VLMModel", "Size"),
    QT_TRANSLATE_NOOP("VLMModel", "Sweeps"), QT_TRANSLATE_NOOP("VLMModel", "Comments"),
    QT_TRANSLATE_NOOP("VLMModel", "Model"),  QT_TRANSLATE_NOOP("VLMModel", "Events"),
    QT_TRANSLATE_NOOP("VLMModel", "figType"), QT_TRANSLATE_NOOP("VLMModel", "customized"),
};

QString shownItemText(const QString &text)
{
    for (const char *known : kShownItemTexts)
        if (text == QLatin1String(known))
            return QCoreApplication::translate("VLMModel", known);
    return text;
}

} // namespace

std::optional<QStringList> VLMModel::headerinfo() const
{
    const std::optional<QString> group = childitem();
    if (!group) return std::nullopt;
    if (*group == kData)
        return QStringList{QString(), QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Sweeps"),
                           QStringLiteral("Comments")};
    if (*group == kTable)
        return QStringList{QString(), QStringLiteral("Name"), QStringLiteral("Model"), QStringLiteral("Events"),
                           QStringLiteral("Comments")};
    if (*group == kFigure) return QStringList{QString(), QStringLiteral("Name"), QStringLiteral("figType")};
    noGroup(*group);
}

void VLMModel::updateviewfolder(const Record &newnode)
{
    currentitem = Record{{QStringLiteral("rootitem"), newnode.at(QStringLiteral("rootitem"))},
                         {QStringLiteral("childitem"), newnode.at(QStringLiteral("childitem"))}};
    currentviewupdate();
}

void VLMModel::currentviewupdate()
{
    Reset reset(this);
    viewitem.clear();
    checklist.clear();
    const std::optional<QString> group = childitem();
    if (!group) return;
    if (*group == kData) synthesizeDataItems();
    else if (*group == kTable) generateTableItems();
    else if (*group == kFigure) generateFigItems();
}

void VLMModel::synthesizeDataItems()
{
    for (const auto &[name, item] : currentFolder().Data) {
        // An item whose stored file information names no file (a foreign or damaged
        // project file) shows an empty comment, which an edit of the cell fills: its
        // KeyError left the whole Data group of the folder without rows, every item in
        // it out of reach (a mend).
        const bool named = item->fileinfo().contains(QStringLiteral("filename"));
        viewitem.push_back(List{Value(name), Value(item->memusage()), Value(item->sweepcounts()),
                                named ? item->filename() : Value(QString())});
        checklist.push_back(false);
    }
}

namespace {

// A Table row: the name, then the model, the row count (Events) and the comments of the
// first sheet.
List tableRow(const QString &name, const VlmTbModel &book)
{
    // A workbook without sheets shows its name only.
    if (book.empty()) return List{Value(name), Value(QString()), Value(0), Value(QString())};
    const VlmArray &first = book.first().second;
    return List{Value(name), first.attrinfo().at(QStringLiteral("model")), Value(first.shape().first),
                first.attrinfo().at(QStringLiteral("comments"))};
}

} // namespace

void VLMModel::generateTableItems()
{
    for (const auto &[name, book] : currentFolder().Table) {
        viewitem.push_back(tableRow(name, *book));
        checklist.push_back(false);
    }
}

void VLMModel::updateTableItem(const ItemPath &path)
{
    const std::optional<QString> group = shownGroup();
    if (!group || *group != kTable || path.group != kTable || rootitem() != path.folder) return;
    for (size_t row = 0; row < viewitem.size(); ++row) {
        if (viewitem[row].empty() || viewitem[row].front() != Value(path.item)) continue;
        const std::shared_ptr<VlmTbModel> *book = currentFolder().Table.find(path.item);
        if (!book || !*book) return;
        viewitem[row] = tableRow(path.item, **book);
        emit dataChanged(index(int(row), 1), index(int(row), columnCount() - 1));
        return;
    }
}

void VLMModel::generateFigItems()
{
    for (const auto &[name, fig] : currentFolder().Figure) {
        viewitem.push_back(List{Value(name), Value(fig->figtype)});
        checklist.push_back(false);
    }
}

// ---- the Qt table model ----------------------------------------------------------------

int VLMModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children below its cells.
    return parent.isValid() ? 0 : int(viewitem.size());
}

int VLMModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    const std::optional<QString> group = shownGroup();
    return group && *group == kFigure ? 3 : 5;
}

QVariant VLMModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !shownGroup()) return {};
    std::optional<QStringList> labels;
    try {
        labels = headerinfo();
    } catch (const std::exception &) {
        return {};
    }
    if (!labels || section < 0 || section >= labels->size()) return {};
    return shownItemText(labels->at(section));
}

QVariant VLMModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= viewitem.size()) return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        const List &row = viewitem[size_t(index.row())];
        if (column < 1 || size_t(column - 1) >= row.size()) return {};
        const QString text = row[size_t(column - 1)].asString();
        // The model column of a table shows the hand-made mark translated.
        const bool modelColumn = column == 2 && role != Qt::EditRole && shownGroup() && *shownGroup() == kTable
                                 && text == u"customized";
        return modelColumn ? shownItemText(text) : text;
    }
    case Qt::CheckStateRole:
        if (column != 0) return {};
        return size_t(index.row()) < checklist.size() && checklist[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

Qt::ItemFlags VLMModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const std::optional<QString> group = shownGroup();
    const bool data = group && *group == kData;
    switch (index.column()) {
    case 0: return shown | Qt::ItemIsUserCheckable;
    case 1: return data ? shown : shown | Qt::ItemIsEditable;
    case 4: return data ? shown | Qt::ItemIsEditable : shown;
    default: return shown;
    }
}

bool VLMModel::renameItem(int row, const QString &newname)
{
    const QString root = *rootitem(), group = *childitem();
    {
        Reset reset(this);
        const QString oldname = viewitem.at(size_t(row)).at(0).asString();
        document_.renameItem(ItemPath{root, group, oldname, std::nullopt}, newname);
        viewitem[size_t(row)][0] = Value(newname);
        if (DocumentWindow *window = windowOf(windows_, root, group, oldname))
            window->setItemPath(ItemPath{root, group, newname, std::nullopt});
        // The windows of its sheets (the event viewer) follow the item too: they kept the
        // old name, and a later item of that name brought them forward as its own (a mend).
        if (windows_)
            for (DocumentWindow *window : windows_->sheetWindowsOf(ItemPath{root, group, oldname, std::nullopt}))
                window->setItemPath(ItemPath{root, group, newname, window->itemPath().sheet});
        currentviewupdate();
    }
    emit projectchanged(true);
    return true;
}

bool VLMModel::editComment(int row, int column, const QString &text)
{
    if (*childitem() != kData || column != 4) return false;
    {
        Reset reset(this);
        const QString name = viewitem.at(size_t(row)).at(0).asString();
        // The Comments column shows the measurement's file name: the edit goes there.
        currentFolder().Data.at(name)->fileinfo(Record{{QStringLiteral("filename"), text}});
        document_.touched();
        viewitem[size_t(row)][size_t(column - 1)] = Value(text);
        emit projectchanged(true);
        currentviewupdate();
    }
    return true;
}

bool VLMModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= viewitem.size()) return false;
    const int row = index.row(), column = index.column();
    // Called from views inside Qt's event handling: nothing may escape.
    try {
        if (column == 0) {
            if (role != Qt::CheckStateRole) return false;
            Reset reset(this);
            checklist.resize(viewitem.size(), false);
            checklist[size_t(row)] = value.toInt() != Qt::Unchecked;
            return true;
        }
        const std::optional<QString> root = rootitem(), group = childitem();
        if (!root || !group) return false;
        if (column == 1) {
            const QString newname = value.toString();
            if (project.at(*root).contains(*group, newname) || newname.isEmpty() || role != Qt::EditRole)
                return false;
            // Item names become store keys and file names.
            if (!isUsableName(newname)) {
                qCWarning(logger).noquote()
                    << QStringLiteral("item name %1 refused: it cannot name an item").arg(pyQuote(newname));
                return false;
            }
            return renameItem(row, newname);
        }
        if (role != Qt::EditRole) return false;
        return editComment(row, column, value.toString());
    } catch (const std::exception &e) {
        printFailure(e);
        return false;
    }
}

} // namespace velmora
