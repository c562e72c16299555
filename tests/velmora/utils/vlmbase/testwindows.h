#pragma once
// A window directory for model tests: the windows a test opened, found by the path of
// their item, forgotten when they are destroyed.
#include "velmora/utils/vlmbase/documentwindow.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace velmora::test {

class TestWindows : public WindowDirectory {
public:
    void add(QObject *widget, DocumentWindow *doc) { open_.emplace_back(widget, doc); }

    DocumentWindow *window(const ItemPath &path) const override
    {
        for (const auto &[widget, doc] : open_)
            if (widget && doc->itemPath().itemOnly() == path.itemOnly()) return doc;
        return nullptr;
    }
    std::vector<DocumentWindow *> windowsOf(const QString &folder) const override
    {
        std::vector<DocumentWindow *> out;
        for (const auto &[widget, doc] : open_)
            if (widget && doc->itemPath().folder == folder) out.push_back(doc);
        return out;
    }
    void release(DocumentWindow *window) override
    {
        std::erase_if(open_, [window](const auto &entry) { return entry.second == window; });
    }

private:
    std::vector<std::pair<QPointer<QObject>, DocumentWindow *>> open_;
};

} // namespace velmora::test
