/*
 * Converts an item's address between the forms it travels in: locator record, comma text, JSON
 * bytes and message text. The input is checked on the way in by fromLocator, fromSheetSource and
 * decode, so a wrong shape ends in an exception and not in a half-filled path. The hash near the
 * end goes with the struct's defaulted equality.
 */
#include "velmora/utils/vlmbase/itempath.h"

#include "core/errors.h"
#include "core/json.h"

namespace velmora {

namespace {

const QString kRoot = QStringLiteral("rootitem");
const QString kChild = QStringLiteral("childitem");
const QString kItem = QStringLiteral("itemname");

QString textAt(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isText()) throw TypeError(QStringLiteral("the locator's '%1' is no text").arg(key));
    return v.toString();
}

} // namespace

ItemPath ItemPath::fromLocator(const Record &locator)
{
    return ItemPath{textAt(locator, kRoot), textAt(locator, kChild), textAt(locator, kItem), std::nullopt};
}

Record ItemPath::toLocator() const { return Record{{kRoot, folder}, {kChild, group}, {kItem, item}}; }

QString ItemPath::sheetSource() const
{
    // Without a sheet the text still has a fourth, empty part, as in "Folder1,Data,Data1,", which
    // fromSheetSource reads back as an empty sheet, not as none.
    return QStringList{folder, group, item, sheet.value_or(QString())}.join(u',');
}

ItemPath ItemPath::fromSheetSource(const QString &text)
{
    // split keeps empty parts, so "F,Data,a," counts as four, while a comma inside a name, as in
    // "F,Data,a,b,s", makes five and is refused.
    const QStringList parts = text.split(u',');
    if (parts.size() < 4)
        throw ValueError(QStringLiteral("not enough values to unpack (expected 4, got %1)").arg(parts.size()));
    if (parts.size() > 4) throw ValueError("too many values to unpack (expected 4)");
    return ItemPath{parts[0], parts[1], parts[2], parts[3]};
}

QByteArray ItemPath::encode() const
{
    List parts{Value(folder), Value(group), Value(item)};
    // An unset sheet shortens the list to three, which lets decode tell it from an empty one.
    if (sheet) parts.push_back(Value(*sheet));
    return json::write(Value(std::move(parts)));
}

ItemPath ItemPath::decode(const QByteArray &bytes)
{
    const Value v = json::read(bytes);
    if (!v.isList()) throw FormatError("an item path is a list of texts");
    const List &parts = v.toList();
    if (parts.size() != 3 && parts.size() != 4) throw FormatError("an item path has three or four parts");
    for (const Value &p : parts)
        if (!p.isText()) throw FormatError("an item path is a list of texts");
    ItemPath path{parts[0].toString(), parts[1].toString(), parts[2].toString(), std::nullopt};
    if (parts.size() == 4) path.sheet = parts[3].toString();
    return path;
}

QString ItemPath::mimeType() { return QStringLiteral("application/x-velmora-item-path"); }

ItemPath ItemPath::renamed(const QString &newname) const
{
    ItemPath out = *this;
    out.item = newname;
    return out;
}

ItemPath ItemPath::itemOnly() const { return ItemPath{folder, group, item, std::nullopt}; }

size_t qHash(const ItemPath &path, size_t seed) noexcept
{
    // has_value() is hashed as well because equality tells an unset sheet from an empty one, while
    // value_or gives both the same text.
    return qHashMulti(seed, path.folder, path.group, path.item, path.sheet.value_or(QString()), path.sheet.has_value());
}

QString describe(const ItemPath &path)
{
    QString out = path.folder + u'/' + path.group + u'/' + path.item;
    if (path.sheet) out += u'/' + *path.sheet;
    return out;
}

} // namespace velmora
