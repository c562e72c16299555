#include "frame/strings.h"

#include "core/errors.h"

#include <algorithm>
#include <cctype>

namespace velmora::frame {

namespace {

using i64 = std::int64_t;

// pandas' check of the .str accessor: a column of object type whose values, missing
// ones left out, infer as numbers, truth values or time stamps alone (no text among
// them) is refused as a column of another type is; a mix of such kinds, or no value
// at all, passes.
void requireText(const Column &c)
{
    if (c.dtype() != DType::Object) throw TypeError("Can only use .str accessor with string values!");
    bool number = false, truth = false, stamp = false, other = false;
    for (const Scalar &s : c.obj()) {
        if (s.isText()) return;
        if (s.isMissing()) continue;
        if (s.isNumber()) number = true;
        else if (s.isBool()) truth = true;
        else if (s.isTimestamp()) stamp = true;
        else other = true;
    }
    if (int(number) + int(truth) + int(stamp) + int(other) == 1 && !other)
        throw TypeError("Can only use .str accessor with string values!");
}

// The cells the text functions work on: those of an object column, or the values of a
// category column whose categories are texts, as pandas' .str takes a category column
// by its categories (it refused such a column, so a text column set to "category" could
// not be split nor searched). The column itself when it is no category.
ColumnPtr textCells(const Column &c, ColumnPtr &hold)
{
    if (c.dtype() != DType::Category) return nullptr;
    requireText(*Column::object(c.cat().categories->values));
    hold = c.astype(DType::Object);
    return hold;
}

// One truth value per cell from a test of text cells; NaN for the other cells.
template <class F>
ColumnPtr textTest(const Column &given, F test)
{
    ColumnPtr hold;
    const Column &c = textCells(given, hold) ? *hold : given;
    requireText(c);
    const auto &v = c.obj();
    bool allText = true;
    for (const Scalar &s : v) allText = allText && s.isText();
    if (allText) {
        std::vector<std::uint8_t> out(v.size());
        for (size_t i = 0; i < v.size(); ++i) out[i] = test(v[i].toText());
        return Column::boolean(std::move(out));
    }
    std::vector<Scalar> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].isText() ? Scalar(bool(test(v[i].toText()))) : Scalar::nan();
    return Column::object(std::move(out));
}

} // namespace

QRegularExpression pythonRegex(const QString &pattern, bool caseSensitive)
{
    // \Z (end of text in Python) is \z in PCRE, and Python's code-point escapes \uXXXX
    // and \UXXXXXXXX are \x{...}; everything else this code base meets reads alike.
    auto hexDigits = [&](qsizetype from, qsizetype count) {
        if (from + count > pattern.size()) return false;
        for (qsizetype k = from; k < from + count; ++k)
            if (!isxdigit(pattern[k].unicode() < 128 ? int(pattern[k].unicode()) : 0)) return false;
        return true;
    };
    // Two readings differ outside escapes too. Inside a set Python takes "[" as itself,
    // where PCRE reads "[:alpha:]" (and "[.x.]", "[=x=]") as a POSIX class: "[[:alpha:]]"
    // is one of "[:alph" then "]" to Python, any letter to PCRE, so a "[" in a set is
    // escaped. A repeat "{,n}" (or "{,}") counts from 0 in Python and is literal text in
    // PCRE, so it becomes "{0,n}".
    auto isAsciiDigit = [&](qsizetype k) { return k < pattern.size() && pattern[k] >= u'0' && pattern[k] <= u'9'; };
    bool inSet = false;
    qsizetype setFirst = -1;   // where the set's members begin ("]" there is a member)
    QString p;
    p.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'\\') {
            const QChar c = pattern[i];
            if (inSet) {
                if (c == u']' && i != setFirst) inSet = false;
                p += c == u'[' ? QStringLiteral("\\[") : QString(c);
                continue;
            }
            if (c == u'[') {
                inSet = true;
                p += c;
                // "[:alpha:]" on its own is a set of ":alph" to Python; PCRE refuses it
                // as a POSIX class outside a set.
                if (i + 1 < pattern.size() && (pattern[i + 1] == u':' || pattern[i + 1] == u'.' || pattern[i + 1] == u'=')) {
                    p += u'\\';
                    p += pattern[++i];
                    setFirst = i;
                    continue;
                }
                if (i + 1 < pattern.size() && pattern[i + 1] == u'^') p += pattern[++i];
                setFirst = i + 1;
                continue;
            }
            if (c == u'{' && i + 1 < pattern.size() && pattern[i + 1] == u',') {
                qsizetype k = i + 2;
                while (isAsciiDigit(k)) ++k;
                if (k < pattern.size() && pattern[k] == u'}') {
                    p += QStringLiteral("{0,") + pattern.mid(i + 2, k - i - 2) + u'}';
                    i = k;
                    continue;
                }
            }
        }
        if (pattern[i] == u'\\' && i + 1 < pattern.size() && (pattern[i + 1] == u'u' || pattern[i + 1] == u'U')) {
            const qsizetype count = pattern[i + 1] == u'u' ? 4 : 8;
            if (hexDigits(i + 2, count)) {
                p += QStringLiteral("\\x{") + pattern.mid(i + 2, count) + u'}';
                i += 1 + count;
                continue;
            }
        }
        if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
            p += u'\\';
            p += pattern[i + 1] == u'Z' ? QChar(u'z') : pattern[i + 1];
            ++i;
            continue;
        }
        p += pattern[i];
    }
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive) o |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression rx(p, o);
    if (!rx.isValid())
        throw ValueError(QStringLiteral("invalid regular expression '%1': %2").arg(pattern, rx.errorString()));
    return rx;
}

QString pythonSub(const QRegularExpression &rx, const QString &repl, const QString &text)
{
    // The template is parsed once into literal pieces and group references.
    struct Piece {
        QString literal;
        int group = -1;
        QString name;
    };
    std::vector<Piece> pieces;
    QString lit;
    auto flush = [&] {
        if (!lit.isEmpty()) pieces.push_back({lit, -1, {}});
        lit.clear();
    };
    const int groups = rx.captureCount();
    const QStringList names = rx.namedCaptureGroups();
    for (qsizetype i = 0; i < repl.size(); ++i) {
        const QChar c = repl[i];
        if (c != u'\\' || i + 1 >= repl.size()) {
            if (c == u'\\') throw ValueError("bad escape (end of pattern)");
            lit += c;
            continue;
        }
        const QChar e = repl[++i];
        // Python's digits here are the ASCII ones: "\0" and up to two more octal digits
        // are a character (the NUL of "\0" was refused as group 0), "\1" to "\99" a group,
        // and three octal digits from "\1" on a character again ("\101" is "A").
        auto ascii = [&](qsizetype k, char top) { return k < repl.size() && repl[k] >= u'0' && repl[k] <= QChar(top); };
        if (e == u'0') {
            int code = 0;
            for (int n = 0; n < 2 && ascii(i + 1, '7'); ++n) code = code * 8 + repl[++i].digitValue();
            lit += QChar(code);
            continue;
        }
        if (ascii(i, '9')) {
            if (ascii(i, '7') && ascii(i + 1, '7') && ascii(i + 2, '7')) {
                const int code = e.digitValue() * 64 + repl[i + 1].digitValue() * 8 + repl[i + 2].digitValue();
                if (code > 0377)
                    throw ValueError(QStringLiteral("octal escape value \\%1 outside of range 0-0o377").arg(repl.mid(i, 3)));
                lit += QChar(code);
                i += 2;
                continue;
            }
            int g = e.digitValue();
            if (ascii(i + 1, '9')) g = g * 10 + repl[++i].digitValue();
            if (g > groups) throw ValueError(QStringLiteral("invalid group reference %1").arg(g));
            flush();
            pieces.push_back({{}, g, {}});
            continue;
        }
        if (e == u'g') {
            if (i + 1 >= repl.size() || repl[i + 1] != u'<') throw ValueError("missing <");
            const qsizetype close = repl.indexOf(u'>', i + 2);
            if (close < 0) throw ValueError("missing >, unterminated name");
            const QString ref = repl.mid(i + 2, close - i - 2);
            i = close;
            bool isNumber = false;
            const int g = ref.toInt(&isNumber);
            flush();
            if (isNumber) {
                if (g < 0 || g > groups) throw ValueError(QStringLiteral("invalid group reference %1").arg(g));
                pieces.push_back({{}, g, {}});
            } else {
                if (!names.contains(ref)) throw ValueError(QStringLiteral("unknown group name '%1'").arg(ref));
                pieces.push_back({{}, -1, ref});
            }
            continue;
        }
        switch (e.unicode()) {
        case 'n': lit += u'\n'; break;
        case 't': lit += u'\t'; break;
        case 'r': lit += u'\r'; break;
        case 'f': lit += u'\f'; break;
        case 'v': lit += u'\v'; break;
        case 'a': lit += u'\a'; break;
        case 'b': lit += u'\b'; break;
        case '\\': lit += u'\\'; break;
        default:
            if (e.isLetter() && e.unicode() < 128) throw ValueError(QStringLiteral("bad escape \\%1").arg(e));
            lit += u'\\';
            lit += e;
        }
    }
    flush();
    QString out;
    qsizetype last = 0;
    auto it = rx.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        for (const Piece &p : pieces) {
            if (p.group >= 0) out += m.captured(p.group);
            else if (!p.name.isEmpty()) out += m.captured(p.name);
            else out += p.literal;
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

DataFrame str_split(const Series &s, const QString &pat)
{
    ColumnPtr hold;
    const Column &c = textCells(s.values(), hold) ? *hold : s.values();
    requireText(c);
    if (pat.isEmpty()) throw ValueError("empty separator");
    const bool literal = pat.size() == 1;
    QRegularExpression rx;
    if (!literal) rx = pythonRegex(pat);
    const auto &v = c.obj();
    std::vector<std::vector<Scalar>> rows(v.size());
    size_t width = 1;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].isText()) {
            rows[i] = {Scalar::nan()};
            continue;
        }
        const QString &t = v[i].toText();
        std::vector<Scalar> pieces;
        if (literal) {
            for (const QString &p : t.split(pat[0], Qt::KeepEmptyParts)) pieces.emplace_back(p);
        } else {
            qsizetype last = 0;
            auto it = rx.globalMatch(t);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                pieces.emplace_back(t.mid(last, m.capturedStart() - last));
                for (int g = 1; g <= rx.captureCount(); ++g)
                    pieces.push_back(m.capturedStart(g) < 0 ? Scalar() : Scalar(m.captured(g)));
                last = m.capturedEnd();
            }
            pieces.emplace_back(t.mid(last));
        }
        width = std::max(width, pieces.size());
        rows[i] = std::move(pieces);
    }
    std::vector<std::pair<Scalar, ColumnInput>> cols;
    for (size_t k = 0; k < width; ++k) {
        std::vector<Scalar> col(v.size());
        for (size_t i = 0; i < v.size(); ++i) col[i] = k < rows[i].size() ? rows[i][k] : Scalar();
        cols.emplace_back(Scalar(i64(k)), ColumnInput(Column::object(std::move(col))));
    }
    if (v.empty()) cols.resize(1, {Scalar(0), ColumnInput(Column::object({}))});
    return DataFrame::fromColumns(cols, s.index());
}

ColumnPtr str_startswith(const Column &c, const QString &pat)
{
    return textTest(c, [&](const QString &t) { return t.startsWith(pat); });
}

ColumnPtr str_endswith(const Column &c, const QString &pat)
{
    return textTest(c, [&](const QString &t) { return t.endsWith(pat); });
}

ColumnPtr str_contains(const Column &c, const QString &pat, bool caseSensitive)
{
    ColumnPtr hold;
    requireText(textCells(c, hold) ? *hold : c);
    const QRegularExpression rx = pythonRegex(pat, caseSensitive);
    return textTest(c, [&](const QString &t) { return rx.match(t).hasMatch(); });
}

ColumnPtr replace_regex(const ColumnPtr &c, const QRegularExpression &rx, const QString &repl)
{
    if (c->dtype() == DType::Category) {
        // pandas writes each changed cell into the category column: a text that is a
        // category already takes its code, any other is refused as a new category (the
        // column was passed over, and find and replace reported success with nothing
        // replaced). The table of categories stays as it was.
        const CategoricalStorage &cs = c->cat();
        std::vector<std::int32_t> recode(cs.categories->values.size());
        bool changed = false;
        for (size_t k = 0; k < recode.size(); ++k) {
            recode[k] = std::int32_t(k);
            const Scalar &v = cs.categories->values[k];
            if (!v.isText()) continue;
            const QString replaced = pythonSub(rx, repl, v.toText());
            if (replaced == v.toText()) continue;
            const std::int64_t j = cs.categories->indexOf(Scalar(replaced));
            const bool used = std::find(cs.codes.begin(), cs.codes.end(), std::int32_t(k)) != cs.codes.end();
            if (j < 0 && used) throw TypeError("Cannot setitem on a Categorical with a new category, set the categories first");
            if (j >= 0) recode[k] = std::int32_t(j), changed = true;
        }
        if (!changed) return c;
        std::vector<std::int32_t> codes(cs.codes.begin(), cs.codes.end());
        for (std::int32_t &code : codes)
            if (code >= 0) code = recode[size_t(code)];
        return Column::category(std::move(codes), cs.categories);
    }
    if (c->dtype() != DType::Object) return c;
    std::vector<Scalar> out = c->obj();
    for (Scalar &s : out)
        if (s.isText()) s = Scalar(pythonSub(rx, repl, s.toText()));
    return Column::object(std::move(out));
}

ColumnPtr replace_value(const ColumnPtr &c, const Scalar &to_replace, const Scalar &value)
{
    if (c->dtype() == DType::Category) {
        // pandas' replace renames the category: its cells keep their code and the
        // category takes the new value; a new value that is a category already takes
        // the old one's cells, and the old one goes (a missing new value removes it).
        // Writing the value cell by cell was refused as a new category, so "=" of find
        // and replace failed on a text column set to "category".
        const CategoricalStorage &cs = c->cat();
        const std::int64_t k = cs.categories->indexOf(to_replace);
        if (k < 0 || (value.kind() == to_replace.kind() && value.sameLabel(to_replace))) return c;
        auto table = std::make_shared<Categories>(*cs.categories);
        std::vector<std::int32_t> codes(cs.codes.begin(), cs.codes.end());
        const std::int64_t target = value.isMissing() ? -1 : table->indexOf(value);
        if (!value.isMissing() && target < 0) {
            table->values[size_t(k)] = value;
            return Column::category(std::move(codes), std::move(table));
        }
        for (std::int32_t &code : codes) {
            if (code == k) code = std::int32_t(target);
            if (code > k) --code;
        }
        table->values.erase(table->values.begin() + k);
        return Column::category(std::move(codes), std::move(table));
    }
    ColumnPtr out = c;
    bool copied = false;
    for (i64 i = 0; i < c->size(); ++i) {
        if (c->isna(i) || !(c->at(i) == to_replace)) continue;
        if (!copied) {
            out = out->copy();
            copied = true;
        }
        if (!out->trySet(i, value)) {
            out = out->astype(out->typeToHold(value));
            out->trySet(i, value);
        }
    }
    return out;
}

} // namespace velmora::frame
