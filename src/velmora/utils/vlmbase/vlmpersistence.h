#pragma once
// Project persistence, the companion of the project model (VLMModel's persistence
// members are implemented in vlmpersistence.cpp): the project file ".vlm", the three
// folder stores inside it, the exports of checked items and the merges of checked
// items. docs/persistence.md describes the formats and how the main window uses this.
//
// - Saving never touches the target before the new file is complete: a failed save
//   leaves the previous file as it was. A save in which a member store fails
//   (VLMModel::saveproject's flag false) names every failed store in its message
//   and writes nothing, since a folder archive without a member cannot be opened
//   again: the previous file stays, and without one no file is made. A target that
//   is a symbolic link is saved through it (the linked file is replaced, the link
//   kept); a read-only target is refused (IOError) before anything is written.
// - A save or open killed midway leaves its working file beside the target and its
//   temporary folder ("tmp<pid>_<hex>vlm") in the system's temporary location; the
//   next save of that target removes the one, the next save or open the other
//   (only those whose process is gone: each is locked while its owner runs).
// - Loading reads the whole file aside (ProjectFile::read) and the model takes it over
//   only when everything was read; a damaged, truncated or foreign file raises a
//   velmora::Error naming the file and the part that is wrong, and leaves the model as
//   it was.
// - Names read from a file are checked before they are used: folder names and data
//   item names must be legal names (isLegalName), every other name one component of a
//   store path; the temporary files of a load are named by the loader, never by
//   the file.
//
// Everything runs on the GUI thread inside the user's action.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmmodel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora {

namespace h5 {
class File;
class Group;
} // namespace h5

// What the project's stores and exports ask of a figure window. Figure windows
// implement it and hand it out as their DocumentWindow::figureWriter; the stores find
// the window through the model's WindowDirectory by the figure item's path.
class VlmFigureIO {
public:
    virtual ~VlmFigureIO();
    // The figure-type key of the window ("ipythonfig" windows are left out of the zip
    // form of a figure folder).
    virtual QString figtype() const = 0;
    // Writes the whole figure into figgroup of the open, writable store hf (group
    // attributes and sub-groups); raises when the figure cannot be written.
    virtual void getsavefigIO(h5::File &hf, const h5::Group &figgroup) = 0;
    // The figure's single-figure file as bytes, for the zip form of a figure folder.
    // The default has none: NotImplementedError.
    virtual QByteArray savefigbytes();
    // The live figure as an image at path (the type follows the extension).
    virtual void savefig(const QString &path, double dpi, bool transparent) = 0;
    // The single-figure file ".vlmfig" at fname, without asking.
    virtual void exportvlmfig(const QString &fname) = 0;
};

// The figure window of a figure item; AttributeError naming the item when it has no
// open window or the window is no figure window.
VlmFigureIO &figurewindow(const WindowDirectory *windows, const ItemPath &path);

// A project file read completely, held aside from every model until a model takes
// it over (VLMModel::applyproject). It owns the temporary folder that holds the
// figure stores of its folders; the folder goes with the object.
class ProjectFile {
public:
    // Reads the project file at fname with a model of the given version (the running
    // program's): every folder with its data items and workbooks; every figure store
    // opened and its figure names read and checked. Raises a velmora::Error naming the
    // file and the folder on a fault of the file itself (not a ZIP archive, a comment
    // that is not JSON, a folder entry that is no ZIP archive, a folder name that fails
    // its check or comes twice, the file changed while it is read). A folder that
    // cannot be read further (damaged, a member missing, a store that cannot be read,
    // a name inside that fails its check) keeps what its members before the failing
    // one gave and is listed in failedfolders; the next folder is read as usual. Data
    // items of an unknown kind are left out and listed in leftout, folders the
    // directory lacks in unlistedfolders.
    static std::unique_ptr<ProjectFile> read(const QString &fname, const QString &version);

    ProjectFile(const ProjectFile &) = delete;
    ProjectFile &operator=(const ProjectFile &) = delete;
    ~ProjectFile();

    QString path;                    // the file read
    // The comment's members, or {"version": "< 2.0.2"} for a file without comment;
    // empty, with commentobject false, for a comment that is JSON but no object.
    Record fileinfo;
    bool commentobject = true;
    // fileinfo's "version" as text; KeyError without one, TypeError for a comment
    // that is no object.
    QString fileversion() const;
    // The folders in file order, with their data items and workbooks; their Figure
    // groups are empty (figure windows are rebuilt from figurestores).
    NamedMap<ProjectFolder> folders;

    // One folder's figure store: the extracted member, its figure names in order.
    struct FigureStore {
        QString folder;
        QString path;
        QStringList names;
    };
    std::vector<FigureStore> figurestores;   // in folder order, one per folder

    // A data item of a kind this program does not know, left out of its folder: a
    // save of the project does not keep it.
    struct LeftOut {
        QString folder;
        QString item;
        QString vlmtype;
    };
    std::vector<LeftOut> leftout;            // in file order

    // A folder that could not be read completely: the member that failed (the Data,
    // Table or Figure store; empty for the damaged folder archive itself) and why. The
    // folder holds what the members before it gave; a save of the project does not
    // keep the rest.
    struct FailedFolder {
        QString folder;
        QString member;
        QString message;
    };
    std::vector<FailedFolder> failedfolders;   // in file order

    // Folders whose archive lies in the file but which its central directory does not
    // list (a damaged directory): left out, in file order. A save of the project does
    // not keep them.
    QStringList unlistedfolders;

private:
    ProjectFile();
    struct Temp;
    std::unique_ptr<Temp> temp_;
};

// The figure names of an open figure store: its root attribute "figurelist" when it
// has one, else its root groups in the store's order. Each name must be one store
// path component (FormatError).
QStringList figurestorenames(const h5::File &store);

// The comment of a project file: the JSON object {version, software, Author,
// Developer} with two-space indentation, every character outside ASCII written as a
// lower-case \uXXXX escape.
QByteArray projectcomment(const QString &version, const QString &author);
// The login name of the current user (LOGNAME, USER, LNAME, USERNAME, then the
// password database); IOError when none can be found.
QString loginname();

} // namespace velmora
