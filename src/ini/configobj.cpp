/*
 * Turns configobj text into a tree of Records and such a tree back into text, with the quoting,
 * list and nesting rules of that syntax. Reading splits the text into lines once and walks them
 * with a single line counter, which multi-line values also move on; a stack of pointers tells
 * which section receives the next keyword. Writing recurses through the tree and picks the quoting
 * value by value. ConfigObj ties both directions to a file, parsing it on construction and
 * replacing it atomically on write. Malformed input ends in FormatError, a text that no quoting
 * can hold in ValueError.
 */
#include "ini/configobj.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "core/atomicfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QUtf8StringView>

#include <vector>

namespace velmora::ini {

namespace {

const QString kIndent = QStringLiteral("    ");

// Characters that cannot stand bare at either end of a value: the reader trims blanks there and
// takes a leading quote as the start of a quoted text.
bool isBlankOrQuote(QChar c)
{
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\t' || c == u'\'' || c == u'"';
}

// The syntax has no escapes, so the text goes into the quote character it does not contain: say
// "hi" becomes 'say "hi"'. A text with neither kind gets double quotes.
QString singleQuote(const QString &value)
{
    const bool hasSingle = value.contains(u'\'');
    const bool hasDouble = value.contains(u'"');
    if (hasSingle && hasDouble)
        throw ValueError(QStringLiteral("Value %1 cannot be safely quoted.").arg(pyQuote(value)));
    return hasDouble ? u'\'' + value + u'\'' : u'"' + value + u'"';
}

// Uses the lightest quoting the text allows: none, one pair, then triple quotes. With multiline
// false (keys, section names, list items) a newline throws; with multiline true only a text
// holding both kinds of triple quote does.
QString quoteText(const QString &value, bool multiline)
{
    if (value.isEmpty())
        return QStringLiteral("\"\"");
    const bool hasNewline = value.contains(u'\n');
    const bool needTriple = multiline && ((value.contains(u'\'') && value.contains(u'"')) || hasNewline);
    if (!needTriple) {
        if (!multiline && hasNewline)
            throw ValueError(QStringLiteral("Value %1 cannot be safely quoted.").arg(pyQuote(value)));
        QString out;
        // A bare comma would make the reader see a list, so a,b is written as "a,b".
        if (!isBlankOrQuote(value.front()) && !isBlankOrQuote(value.back()) && !value.contains(u','))
            out = value;
        else
            out = singleQuote(value);
        // The reader ends a bare value at #, so a#b must become "a#b". A text quoted just above
        // differs from value by now and is not quoted twice.
        if (out == value && value.contains(u'#'))
            out = singleQuote(value);
        return out;
    }
    if (!value.contains(QStringLiteral("\"\"\"")))
        return QStringLiteral("\"\"\"") + value + QStringLiteral("\"\"\"");
    if (!value.contains(QStringLiteral("'''")))
        return QStringLiteral("'''") + value + QStringLiteral("'''");
    throw ValueError(QStringLiteral("Value %1 cannot be safely quoted.").arg(pyQuote(value)));
}

QString scalarText(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Text: return v.toString();
    case Value::Type::Double: return formatPyFloat(v.toDouble());
    default: return v.repr();
    }
}

// The comma is what marks a list for the reader: an empty list is written as a lone comma, a list
// of one as x, with its comma kept, since without it x would come back as a plain text. Items are
// quoted with multiline false because the reader knows triple quotes only at the start of a whole
// value.
QString quoteAny(const Value &v)
{
    if (v.isList()) {
        const List &items = v.toList();
        if (items.empty())
            return QStringLiteral(",");
        if (items.size() == 1)
            return quoteText(scalarText(items.front()), false) + u',';
        QStringList parts;
        for (const Value &item : items)
            parts << quoteText(scalarText(item), false);
        return parts.join(QStringLiteral(", "));
    }
    return quoteText(scalarText(v), true);
}

void writeSection(QStringList &out, const Record &section, int depth)
{
    // A keyword line belongs to the section header last seen above it, so a value written after a
    // sub-section would be read back into that sub-section. Hence the two passes.
    const QString indent = kIndent.repeated(depth);
    // Values first, then sub-sections, as configobj orders them.
    for (const auto &[key, value] : section) {
        if (value.isRecord())
            continue;
        out << indent + quoteText(key, false) + QStringLiteral(" = ") + quoteAny(value);
    }
    for (const auto &[key, value] : section) {
        if (!value.isRecord())
            continue;
        // The number of brackets carries the nesting, the indent is only for the eye: a section
        // directly under the root (depth 0) is [name], one inside it [[name]] after four blanks.
        out << indent + QString(depth + 1, u'[') + quoteText(key, false) + QString(depth + 1, u']');
        writeSection(out, value.toRecord(), depth + 1);
    }
}

// Line-by-line reader of configobj's syntax.
class Parser {
public:
    explicit Parser(const QByteArray &utf8)
    {
        // Bytes that are not UTF-8 are refused, as configobj's decoding refuses them:
        // read with replacement characters, they were written back so at the next
        // save and the user's own texts were lost.
        QStringDecoder decode(QStringConverter::Utf8);
        QString text = decode(utf8);
        if (decode.hasError())
            invalidUtf8(utf8);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // The pairs go first: were single carriage returns replaced before them, each CR LF would
        // become two newlines and add an empty line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        lines_ = text.split(u'\n');
    }

    Record parse()
    {
        Record root;
        // Only the last record on the stack is ever inserted into, and no pointer to a child of it
        // is held then, so an insertion cannot leave a stale pointer behind.
        std::vector<Record *> stack{&root};   // stack[d] is the section at depth d
        // The counter is a member because multiline() moves it to the line with the closing quote;
        // the loop then goes on after that line. fail() reports it too.
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            const QString stripped = lines_[line_].trimmed();
            if (stripped.isEmpty() || stripped.startsWith(u'#'))
                continue;
            if (stripped.startsWith(u'[')) {
                section(stripped, stack);
                continue;
            }
            keyword(stripped, lines_[line_], *stack.back());
        }
        return root;
    }

private:
    [[noreturn]] static void invalidUtf8(const QByteArray &utf8)
    {
        const QList<QByteArray> lines = utf8.split('\n');
        qsizetype line = 0;
        while (line + 1 < lines.size() && QUtf8StringView(lines[line]).isValidUtf8())
            ++line;
        throw FormatError(QStringLiteral("Invalid UTF-8 text at line %1.").arg(line + 1));
    }

    [[noreturn]] void fail(const QString &what) const
    {
        throw FormatError(QStringLiteral("%1 at line %2.").arg(what).arg(line_ + 1));
    }

    // Opens the section of a header line and makes it the target of the keywords below. For [[b]],
    // open is 2: the stack is cut to the root and the current depth-1 section, b is inserted there
    // and pushed as the third entry.
    void section(const QString &stripped, std::vector<Record *> &stack)
    {
        int open = 0;
        qsizetype i = 0;
        while (i < stripped.size() && (stripped[i] == u'[' || stripped[i].isSpace())) {
            if (stripped[i] == u'[') ++open;
            ++i;
        }
        QString rest = stripped.mid(i);
        // Strip an inline comment after the closing brackets.
        const qsizetype lastBracket = rest.lastIndexOf(u']');
        if (lastBracket < 0)
            fail(QStringLiteral("Cannot compute the section depth"));
        QString tail = rest.mid(lastBracket + 1).trimmed();
        if (!tail.isEmpty() && !tail.startsWith(u'#'))
            fail(QStringLiteral("Invalid line (%1) (matched as neither section nor keyword)").arg(pyQuote(stripped)));
        rest.truncate(lastBracket + 1);
        int close = 0;
        // Counts brackets from the end only, so one inside a quoted name stays: ["a]"] closes once
        // and names a].
        while (!rest.isEmpty() && (rest.back() == u']' || rest.back().isSpace())) {
            if (rest.back() == u']') ++close;
            rest.chop(1);
        }
        if (open != close || open < 1)
            fail(QStringLiteral("Cannot compute the section depth"));
        // A header may go at most one level deeper than the section before it, but may return up
        // by any number of levels.
        if (size_t(open) > stack.size())
            fail(QStringLiteral("Section too nested"));
        QString name = unquoteName(rest.trimmed());
        stack.resize(size_t(open));
        Record &parent = *stack.back();
        // Keywords and sub-sections share one Record, so a section named like an earlier keyword
        // of its parent is refused as well.
        if (parent.contains(name))
            fail(QStringLiteral("Duplicate section name"));
        parent.insert(name, Record());
        stack.push_back(&parent.at(name).record());
    }

    QString unquoteName(const QString &name) const
    {
        if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
            return name.mid(1, name.size() - 2);
        return name;
    }

    void keyword(const QString &stripped, const QString &raw, Record &section)
    {
        QString key;
        qsizetype pos = 0;
        if (stripped.front() == u'"' || stripped.front() == u'\'') {
            // A quoted key ends at the next quote of the same kind, so it may contain an equals
            // sign: "a=b" = 1 has the key a=b.
            const qsizetype end = stripped.indexOf(stripped.front(), 1);
            if (end < 0)
                fail(QStringLiteral("Invalid line (%1) (matched as neither section nor keyword)").arg(pyQuote(stripped)));
            key = stripped.mid(1, end - 1);
            pos = end + 1;
            while (pos < stripped.size() && stripped[pos].isSpace()) ++pos;
            if (pos >= stripped.size() || stripped[pos] != u'=')
                fail(QStringLiteral("Invalid line (%1) (matched as neither section nor keyword)").arg(pyQuote(stripped)));
        } else {
            // The first equals sign divides the line, so a = b=c gives b=c as the value. Position
            // 0 would mean an empty key, which is accepted only in quotes.
            pos = stripped.indexOf(u'=');
            if (pos <= 0)
                fail(QStringLiteral("Invalid line (%1) (matched as neither section nor keyword)").arg(pyQuote(stripped)));
            key = stripped.left(pos).trimmed();
        }
        if (section.contains(key))
            fail(QStringLiteral("Duplicate keyword name"));
        QString text = stripped.mid(pos + 1).trimmed();
        // A value of several lines keeps the blanks that end its first line, as the
        // writer wrote them and configobj reads them: the trimmed line had lost them.
        if (text.startsWith(QStringLiteral("'''")) || text.startsWith(QStringLiteral("\"\"\"")))
            text += trailingBlanks(raw);
        section.insert(key, value(text));
    }

    static QString trailingBlanks(const QString &line)
    {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        return line.mid(end);
    }

    // Yields a text or a list of texts; numbers are not recognised, so 1.5 comes back as text. May
    // move line_ on when the value spans lines.
    Value value(QString text)
    {
        if (text.isEmpty())
            return Value(QString());
        if (text.startsWith(QStringLiteral("'''")) || text.startsWith(QStringLiteral("\"\"\"")))
            return Value(multiline(text));
        // Only a comma followed by nothing or a comment is the empty list. With more behind it the
        // loop below takes over: ,a gives an empty text and a.
        if (text.startsWith(u',')) {
            const QString rest = text.mid(1).trimmed();
            if (rest.isEmpty() || rest.startsWith(u'#'))
                return Value(List{});   // the empty list
        }
        List items;
        bool sawComma = false;
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            while (i < n && text[i].isSpace()) ++i;
            if (i >= n || text[i] == u'#')
                break;
            QString item;
            if (text[i] == u'"' || text[i] == u'\'') {
                const QChar q = text[i];
                const qsizetype end = text.indexOf(q, i + 1);
                if (end < 0)
                    fail(QStringLiteral("Parse error in value"));
                item = text.mid(i + 1, end - i - 1);
                i = end + 1;
                while (i < n && text[i].isSpace()) ++i;
                // After a closing quote only a comma, a comment or the end may follow; "a"b is an
                // error, not a joined text.
                if (i < n && text[i] != u',' && text[i] != u'#')
                    fail(QStringLiteral("Parse error in value"));
            } else {
                const qsizetype start = i;
                while (i < n && text[i] != u',' && text[i] != u'#') ++i;
                item = text.mid(start, i - start).trimmed();
            }
            items.emplace_back(item);
            if (i < n && text[i] == u',') {
                sawComma = true;
                ++i;
            } else {
                break;
            }
        }
        if (i < n) {
            while (i < n && text[i].isSpace()) ++i;
            if (i < n && text[i] != u'#')
                fail(QStringLiteral("Parse error in value"));
        }
        // One comma is enough for a list, even with nothing after it: x, is a list of one, x alone
        // a text. A value that is only a comment becomes the empty text.
        if (sawComma)
            return Value(std::move(items));
        if (items.empty())
            return Value(QString());
        return items.front();
    }

    // Takes the text from its opening triple quote and reads on through lines_ until the closing
    // one, joining the untrimmed lines with newlines. On return line_ stands on the closing line.
    QString multiline(QString text)
    {
        const QString quote = text.left(3);
        text = text.mid(3);
        if (text.contains(quote))
            return text.left(closingQuote(text, quote));
        QString value = text;
        while (++line_ < lines_.size()) {
            const QString &next = lines_[line_];
            if (next.contains(quote))
                return value + u'\n' + next.left(closingQuote(next, quote));
            value += u'\n' + next;
        }
        // The loop ran one past the last line; stepping back makes the error name a line that
        // exists.
        --line_;
        fail(QStringLiteral("Parse error in multiline value"));
    }

    // The first triple quote in text after which only blanks or a comment follow: a
    // value may itself end in the quote character ("""say "hi"""" holds say "hi").
    qsizetype closingQuote(const QString &text, const QString &quote)
    {
        // The search moves by one character so that overlapping matches are tried. In say "hi""""
        // the first triple is at 7 and leaves a quote behind it; the one at 8 leaves nothing, so
        // the value is the first 8 characters.
        for (qsizetype end = text.indexOf(quote); end >= 0; end = text.indexOf(quote, end + 1)) {
            const QString tail = text.mid(end + 3).trimmed();
            if (tail.isEmpty() || tail.startsWith(u'#'))
                return end;
        }
        fail(QStringLiteral("Parse error in multiline value"));
    }

    QStringList lines_;
    qsizetype line_ = 0;
};

} // namespace

QString quoteValue(const QString &value) { return quoteText(value, true); }

// An empty path or a file that does not exist is no error: the object starts with no entries read.
// A syntax error is thrown again with the path in front, since the parser knows only line numbers.
ConfigObj::ConfigObj(const QString &path) : filename_(path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    try {
        root_ = parse(file.readAll());
    } catch (const FormatError &e) {
        throw FormatError(QStringLiteral("%1: %2").arg(path, e.message()));
    }
}

QByteArray ConfigObj::serialize() const
{
    QStringList lines;
    writeSection(lines, root_, 0);
    QString text = lines.join(u'\n');
    // A tree without entries gives no lines and so a single newline.
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text.toUtf8();
}

Record ConfigObj::parse(const QByteArray &utf8) { return Parser(utf8).parse(); }

void ConfigObj::write() const
{
    if (filename_.isEmpty())
        return;
    // Serialised before the file is touched: a value that cannot be quoted throws here and leaves
    // the old file as it was.
    const QByteArray bytes = serialize();
    // The same text again is left as it is on the disk: each write waits twice for
    // the disk (the file and its folder), and the program's start writes its settings
    // twice, the second time mostly unchanged (docs/build.md). The first write of
    // each object always goes to the disk, so that a file that cannot be written is
    // known from it.
    if (writtenTo_ == filename_ && written_ == bytes) {
        QFile file(filename_);
        // The disk is compared as well as the memory, so a file changed or removed by others since
        // the last write is written again.
        if (file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes)
            return;
    }
    writeFileAtomically(filename_, bytes);
    // Remembered only once the write has returned; after one that throws, the next call does not
    // take these bytes as written.
    writtenTo_ = filename_;
    written_ = bytes;
}

} // namespace velmora::ini
