/*
 * Holds a figure's settings as one record of keys and values that starts as a copy of the built-in
 * defaults and is changed in layers by style sheets, rc files and single assignments, the last
 * write winning. The defaults and the sheets are JSON texts parsed once on first use and shared
 * from then on. Text from an rc file is first converted to the kind of value the key already
 * holds. Typed readers all go through get(), which turns a key into a position in the record. One
 * further set, behind a mutex, serves the whole process and is handed out only as copies.
 */
#include "plot/rcparams.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/logging.h"
#include "plot/rcparams_data.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>

VELMORA_LOGGER("velmora.plot.rcparams")

namespace velmora::plot {

namespace {

const Record &defaultRecord()
{
    static const Record r = json::readRecord(QByteArray(rcdata::kDefaults));
    return r;
}

// The returned pointer goes into a static vector that is not changed after it is built, so it
// stays valid for the rest of the run. Null means the name is not in the table; callers use that
// as the test for a known style.
const Record *styleRecord(const QString &name)
{
    static const std::vector<std::pair<QString, Record>> styles = [] {
        std::vector<std::pair<QString, Record>> v;
        for (int i = 0; i < rcdata::kStyleCount; ++i)
            v.emplace_back(QString::fromLatin1(rcdata::kStyles[i].name),
                           json::readRecord(QByteArray(rcdata::kStyles[i].json)));
        return v;
    }();
    for (const auto &s : styles)
        if (s.first == name)
            return &s.second;
    return nullptr;
}

// Converts the text of an rc file entry to the kind of the default value.
bool convertRcText(const QString &key, const QString &raw, const Value &like, Value &out)
{
    const QString t = raw.trimmed();
    // Only the quoted pieces are read, not the cycler syntax around them: cycler('color',
    // ['1f77b4', 'r']) gives "#1f77b4" and "r".
    if (key == QLatin1String("axes.prop_cycle")) {
        static const QRegularExpression re(QStringLiteral("['\"]([^'\"]+)['\"]"));
        QStringList colors;
        auto it = re.globalMatch(t);
        bool first = true;
        while (it.hasNext()) {
            const QString s = it.next().captured(1);
            // The property name is dropped only as the first quoted piece; a bare list of quoted
            // colours loses nothing.
            if (first && s == QLatin1String("color")) { first = false; continue; }
            first = false;
            colors << (s.startsWith(QLatin1Char('#')) || !QRegularExpression(QStringLiteral("^[0-9a-fA-F]{6}$")).match(s).hasMatch()
                           ? s : QStringLiteral("#") + s);
        }
        if (colors.isEmpty())
            return false;
        out = Record{{QStringLiteral("color"), Value(colors)}};
        return true;
    }
    // Null is accepted only where the present value is null or text. For a number the word "None"
    // goes on to the numeric branch and is kept there as text.
    if (t == QLatin1String("None") && (like.isNull() || like.isText())) {
        out = Value();
        return true;
    }
    if (like.isBool()) {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("yes") || l == QLatin1String("on") || l == QLatin1String("1")) { out = true; return true; }
        if (l == QLatin1String("false") || l == QLatin1String("no") || l == QLatin1String("off") || l == QLatin1String("0")) { out = false; return true; }
        return false;
    }
    if (like.isInt() || like.isDouble()) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok) {
            // A whole number stays an integer only if the present value is one: over an integer,
            // "3" gives 3 and "1.5" gives the double 1.5; over a double, "3" gives 3.0.
            if (like.isInt() && d == double(qint64(d)))
                out = qint64(d);
            else
                out = d;
            return true;
        }
        if (like.isDouble() || like.isInt()) {
            out = t;   // size names such as "medium"
            return !t.isEmpty();
        }
        return false;
    }
    if (like.isList()) {
        List l;
        // Empty parts are dropped, so "a,,b" has two entries and an empty text gives an empty
        // list, which counts as a good value.
        for (const QString &part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QString p = part.trimmed();
            if ((p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\''))) || (p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"'))))
                p = p.mid(1, p.size() - 2);
            bool ok = false;
            const double d = p.toDouble(&ok);
            // The first entry of the present list decides for all: over a list of numbers "3, 4"
            // gives two numbers, over a list of texts or an empty list it gives two texts.
            if (ok && !like.toList().empty() && like.toList().front().isNumber())
                l.push_back(d);
            else
                l.push_back(p);
        }
        out = l;
        return true;
    }
    // A key that holds null also ends up here, so a number written for it is stored as text.
    QString s = t;
    if (s.size() >= 2 && ((s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) || (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))))
        s = s.mid(1, s.size() - 2);
    // Hex colours may be written without their number sign in rc files.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$"));
    // Must follow the removal of the quotes, or a quoted "eeeeee" would not match. The test on the
    // key keeps six-digit texts of other settings as they are.
    if (key.endsWith(QLatin1String("color")) && hex.match(s).hasMatch())
        s.prepend(QLatin1Char('#'));
    out = s;
    return true;
}

} // namespace

RcParams::RcParams() : values_(defaultRecord()) {}

const RcParams &RcParams::defaults()
{
    static const RcParams d;
    return d;
}

namespace {

// The lock guards params, which begin as the defaults; both functions that touch them take it
// first.
struct GlobalParams {
    QMutex lock;
    RcParams params;
};

GlobalParams &globalParams()
{
    static GlobalParams g;
    return g;
}

} // namespace

// The copy is made before the lock is released, so the caller's set is not affected by a later
// style change.
RcParams RcParams::global()
{
    GlobalParams &g = globalParams();
    const QMutexLocker locked(&g.lock);
    return g.params;
}

void RcParams::use_global_style(const QString &name)
{
    GlobalParams &g = globalParams();
    // Held from the copy to the move back, so that of two simultaneous calls neither loses the
    // other's style. QMutex is not recursive by default: nothing called below may call global().
    const QMutexLocker locked(&g.lock);
    RcParams changed = g.params;
    changed.use_style(name);   // ValueError before anything changes
    g.params = std::move(changed);
}

// The reference points into this set's own record; do not keep it across a change to the set.
const Value &RcParams::get(const QString &key) const
{
    // Every parameter set keeps the defaults' key order: a position index of
    // the defaults finds a key without a search.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const Record &d = defaultRecord();
        for (int i = 0; i < d.size(); ++i)
            h.insert(d.entryAt(i).first, i);
        return h;
    }();
    const auto it = index.constFind(key);
    // The position is only a hint: the bound and the key are checked before the entry is used, and
    // any mismatch falls through to the ordinary lookup.
    if (it != index.constEnd() && *it < values_.size()) {
        const Record::Entry &e = values_.entryAt(*it);
        if (e.first == key)
            return e.second;
    }
    if (!values_.contains(key))
        throw KeyError(QStringLiteral("'%1' is not a valid rc parameter").arg(key));
    return values_.at(key);
}

double RcParams::number(const QString &key) const
{
    const Value &v = get(key);
    if (v.isNumber())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    return v.asDouble(0.0);
}

QString RcParams::text(const QString &key) const
{
    const Value &v = get(key);
    if (v.isText())
        return v.toString();
    // The word an rc file uses for null.
    if (v.isNull())
        return QStringLiteral("None");
    return v.asString();
}

bool RcParams::flag(const QString &key) const
{
    return get(key).truthy();
}

QStringList RcParams::texts(const QString &key) const
{
    const Value &v = get(key);
    if (v.isText())
        return {v.toString()};
    return v.asStringList();
}

// Names match exactly, case included. An unknown name returns 1.0, the same as "medium", so only
// ok tells them apart.
double RcParams::font_scale(const QString &name, bool *ok)
{
    static const std::pair<const char *, double> table[] = {
        {"xx-small", 0.579}, {"x-small", 0.694}, {"small", 0.833}, {"medium", 1.0},
        {"large", 1.200}, {"x-large", 1.440}, {"xx-large", 1.728}, {"larger", 1.2},
        {"smaller", 0.833}};
    for (const auto &e : table)
        if (name == QLatin1String(e.first)) {
            if (ok) *ok = true;
            return e.second;
        }
    if (ok) *ok = false;
    return 1.0;
}

// Tries a number, null, a size name and then a number held as text; anything else gives the base
// size. With "font.size" at 10, "large" gives 12 and "x-small" 6.94.
double RcParams::font_size(const QString &key) const
{
    const Value &v = get(key);
    // Read with number(), not font_size(), so asking for "font.size" itself does not recurse.
    const double base = number(QStringLiteral("font.size"));
    if (v.isNumber())
        return v.toDouble();
    if (v.isNull())
        return base;
    bool ok = false;
    const double s = font_scale(v.asString(), &ok);
    if (ok)
        return base * s;
    const double d = v.asString().toDouble(&ok);
    return ok ? d : base;
}

// Accepts both forms of the cycle: a record with a "color" entry, as convertRcText builds, or a
// bare list of colours.
QStringList RcParams::color_cycle() const
{
    const Value &v = get(QStringLiteral("axes.prop_cycle"));
    if (v.isRecord())
        return v.toRecord().value(QStringLiteral("color")).asStringList();
    return v.asStringList();
}

// Only the key is checked, not the kind of the value.
void RcParams::set(const QString &key, const Value &v)
{
    if (!values_.contains(key))
        throw KeyError(QStringLiteral("'%1' is not a valid rc parameter").arg(key));
    values_.insert(key, v);
}

// Entries are set in order; when a key is unknown, those before it stay set.
void RcParams::update(const Record &r)
{
    for (const auto &e : r)
        set(e.first, e.second);
}

void RcParams::use_style_value(const Value &style)
{
    if (style.isText()) {
        use_style(style.asString());
        return;
    }
    if (!style.isList())
        throw ValueError(QStringLiteral("%1 is not a valid style: a style name or a list of style names").arg(style.repr()));
    // Later names override earlier ones, and "default" in the list discards whatever came before
    // it. An empty list changes nothing.
    for (const Value &name : style.toList()) {
        if (!name.isText())
            throw ValueError(QStringLiteral("%1 is not a valid style name").arg(name.repr()));
        use_style(name.asString());
    }
}

void RcParams::use_style(const QString &given)
{
    // The names of older releases: the two aliases, and the seaborn sheets under
    // their names before they became "seaborn-v0_8..." (with matplotlib's warning).
    QString name = given == QLatin1String("mpl20") ? QStringLiteral("default")
                   : given == QLatin1String("mpl15") ? QStringLiteral("classic")
                                                     : given;
    if ((name == QLatin1String("seaborn") || name.startsWith(QLatin1String("seaborn-")))
        && !name.startsWith(QLatin1String("seaborn-v0_8"))) {
        // The 7 is the length of "seaborn": "seaborn-dark" becomes "seaborn-v0_8-dark", and
        // "seaborn" alone "seaborn-v0_8". The new name is taken only if such a sheet exists;
        // otherwise the error below quotes the name as given.
        const QString renamed = QStringLiteral("seaborn-v0_8") + name.mid(7);
        if (styleRecord(renamed)) {
            qCWarning(logger).noquote()
                << QStringLiteral("The seaborn styles shipped by Matplotlib are deprecated since 3.6, as they no longer "
                                  "correspond to the styles shipped by seaborn. However, they will remain available as "
                                  "'seaborn-v0_8-<style>'. Alternatively, directly use the seaborn API instead.");
            name = renamed;
        }
    }
    if (name == QLatin1String("default")) {
        // Replaces the whole record, so settings made by hand go too, unlike a sheet, which leaves
        // the keys it does not mention.
        values_ = defaultRecord();
        return;
    }
    // Looked up before the first insert, so an unknown name leaves the set untouched.
    const Record *s = styleRecord(name);
    if (!s)
        throw ValueError(QStringLiteral("'%1' is not a valid package style, path of style file, URL of style file, "
                                        "or library style name (library styles are listed in `style.available`)")
                             .arg(name));
    for (const auto &e : *s)
        values_.insert(e.first, e.second);
}

int RcParams::read_rc_file(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw IOError(QStringLiteral("[Errno 2] No such file or directory: '%1'").arg(path));
    QTextStream in(&f);
    int n = 0, lineNo = 0;
    while (!in.atEnd()) {
        ++lineNo;
        QString line = in.readLine();
        // A '#' starts a comment unless it is part of a quoted colour value.
        int hash = -1;
        // Only double quotes count, and the state starts afresh on each line.
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            if (line[i] == QLatin1Char('"'))
                quoted = !quoted;
            else if (line[i] == QLatin1Char('#') && !quoted) {
                // "#abcdef" directly after the colon is a colour in newer files.
                const QString before = line.left(i).trimmed();
                // In "axes.facecolor: #eeeeee # grey" the first sign is kept, and the second
                // starts the comment because the text before it no longer ends in a colon. A
                // comment right after the colon needs a blank behind its sign.
                if (before.endsWith(QLatin1Char(':')) && i + 1 < line.size() && line[i + 1].isLetterOrNumber())
                    continue;
                hash = i;
                break;
            }
        }
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Split at the first colon, so a value may contain colons itself.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            qCWarning(logger).noquote() << QStringLiteral("Missing colon in file %1, line %2").arg(path).arg(lineNo);
            continue;
        }
        const QString key = line.left(colon).trimmed();
        const QString val = line.mid(colon + 1);
        if (!values_.contains(key))
            continue;
        Value v;
        // The pattern is the value held now, which a style or an earlier line may have changed in
        // kind, not necessarily the built-in default.
        if (!convertRcText(key, val, values_.at(key), v)) {
            qCWarning(logger).noquote() << QStringLiteral("Bad value in file %1, line %2 (%3)").arg(path).arg(lineNo).arg(key);
            continue;
        }
        values_.insert(key, v);
        // Counts lines applied: a key given twice adds two, and the later line wins.
        ++n;
    }
    return n;
}

QStringList RcParams::available_styles()
{
    QStringList l;
    for (int i = 0; i < rcdata::kStyleCount; ++i)
        l << QString::fromLatin1(rcdata::kStyles[i].name);
    return l;
}

} // namespace velmora::plot
