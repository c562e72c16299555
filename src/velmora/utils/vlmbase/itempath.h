#pragma once
// Where an item lives in the project: its folder, its group ("Data", "Table" or
// "Figure"), its name and, where a sheet of a workbook is meant, the sheet.
//
// The project's own records name an item by the locator {"rootitem", "childitem",
// "itemname"} and a sheet by the text "folder,group,item,sheet"; both are converted to
// and from a path at the edge where they arrive. Names may hold commas, so a dragged
// sheet carries, beside its comma text, the encoded path (mimeType()), which is what
// the receiver reads.
#include "core/record.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace velmora {

struct ItemPath {
    QString folder;
    QString group;
    QString item;
    std::optional<QString> sheet;

    // The item of a locator record (further keys ignored); KeyError naming a missing
    // key, TypeError for a key that holds no text.
    static ItemPath fromLocator(const Record &locator);
    // {"rootitem", "childitem", "itemname"}.
    Record toLocator() const;

    // "folder,group,item,sheet": the sheet source text as the table windows show it.
    QString sheetSource() const;
    // A sheet source text of exactly four comma-separated parts (not trimmed);
    // ValueError otherwise, in the words Python's unpacking uses.
    static ItemPath fromSheetSource(const QString &text);

    // The path as the bytes a drag carries under mimeType(); decode raises
    // FormatError for bytes that are not such a path.
    QByteArray encode() const;
    static ItemPath decode(const QByteArray &bytes);
    static QString mimeType();

    // The same item under another name (the sheet is kept).
    ItemPath renamed(const QString &newname) const;
    // The item itself, without the sheet.
    ItemPath itemOnly() const;

    friend bool operator==(const ItemPath &, const ItemPath &) = default;
};

size_t qHash(const ItemPath &path, size_t seed = 0) noexcept;

// "folder/group/item[/sheet]", for messages.
QString describe(const ItemPath &path);

} // namespace velmora
