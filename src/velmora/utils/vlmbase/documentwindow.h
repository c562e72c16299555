#pragma once
// What the project asks of the windows that show its items (table, sampled-signal,
// spectrum, figure and toolbox windows), and of the directory that finds them.
//
// The project model holds no window: it reaches the window of an item through a
// WindowDirectory keyed by the item's path, to retitle it when the item is renamed, to
// close it before the item goes, and to let it write itself into the project when the
// item's own record does not hold everything (figures). Neither class is a widget, so
// the model layer stays widget-free; the GUI layer's WindowRegistry implements the
// directory, and each window class implements DocumentWindow beside its widget base.
#include "velmora/utils/vlmbase/itempath.h"

#include <QString>

#include <vector>

namespace velmora {

class VlmFigureIO;

class DocumentWindow {
public:
    virtual ~DocumentWindow();

    // The window's kind as the main window sorts windows by it: "Table", "figure",
    // "SignalFigure", "BlfFigure", "RawDataFigure", "SpeDataFigure", ...
    virtual QString widgettype() const = 0;
    // The item shown (folder, group and name; no sheet).
    virtual ItemPath itemPath() const = 0;
    // The item was renamed: the window shows the new path and takes it as its title.
    virtual void setItemPath(const ItemPath &path) = 0;
    // Edits made in the window that the project does not hold yet.
    virtual bool hasUnsavedEdits() const { return false; }
    // How the window writes itself into the project's stores, or null when the item's
    // record holds everything the window shows.
    virtual VlmFigureIO *figureWriter() { return nullptr; }
    // Raises the window in the document area.
    virtual void activateWindow() = 0;
    // Closes the window now: its close handlers run before this returns (and may
    // remove the item from the project themselves). Figure windows close without
    // asking when told so.
    virtual void closeWindow(bool withoutConfirm = false) = 0;
};

class WindowDirectory {
public:
    virtual ~WindowDirectory();
    // The open window of an item (the sheet of the path is ignored), or null.
    virtual DocumentWindow *window(const ItemPath &path) const = 0;
    // Every open window of a folder, in the order they were opened.
    virtual std::vector<DocumentWindow *> windowsOf(const QString &folder) const = 0;
    // The window's item left the project while the window stayed open (a figure window
    // whose user refused to close it): the window shows no item any more, and no later
    // item of the same path finds it as its window.
    virtual void release(DocumentWindow *window) = 0;
    // The open windows that show a sheet of the item beside the item's own window (the
    // event viewer of a result sheet), but those let go: they follow the item when it
    // is renamed and are let go when it leaves the project.
    virtual std::vector<DocumentWindow *> sheetWindowsOf(const ItemPath &item) const
    {
        (void)item;
        return {};
    }
};

} // namespace velmora
