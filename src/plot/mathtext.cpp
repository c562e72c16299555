/*
 * Lays out text containing $...$ runs as positioned glyphs and rules, and can also reduce such
 * text to plain characters. layout_math() starts a MathParser, whose parse() separates plain text
 * from math and hands each run to a recursive descent: parseGroup() loops over parseAtom(), which
 * reads one token and calls the builders for scripts, fractions, roots, accents and delimiters.
 * They share one cursor, src_ and pos_, so arguments must be read in source order. Each builder
 * returns a Box measured from its own baseline, and boxes are joined from left to right.
 * layout_math() finally measures the ink of the result.
 */
#include "plot/mathtext.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>

#include <cmath>
#include <map>
#include <optional>

namespace velmora::plot {

// Counts the dollars not preceded by a backslash and wants a positive, even number: "$x$" has two
// and is math, "cost $5" has one and is plain text, "\$5 for $x$" has two and is math.
bool is_math_text(const QString &s)
{
    int n = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('$') && (i == 0 || s[i - 1] != QLatin1Char('\\')))
            ++n;
    }
    return n > 0 && n % 2 == 0;
}

namespace {

// Each script level multiplies the size by this until kMaxShrink levels are reached; after six the
// size rests at about 0.118 of the start, so deep nesting cannot shrink text to nothing.
constexpr double kShrink = 0.7;
constexpr int kMaxShrink = 6;

// Font constants of the DejaVu families, in fractions of the x-height.
constexpr double kScriptSpace = 0.05, kSubdrop = 0.4, kSup1 = 0.7, kSub1 = 0.3, kSub2 = 0.5, kDelta = 0.025,
                 kDeltaSlanted = 0.2;

// The class steers spacing in symbolBox(): Bin and Rel get room on both sides and a comma gets
// room after it. Open matters through the operator that follows, which it makes unary.
enum class Cls { Ord, Bin, Rel, Open, Close, Punct, Op };

// One UTF-16 unit per symbol, so a character outside the basic plane would not fit.
struct Sym {
    char16_t ch;
    Cls cls;
};

// Keys are command names without the backslash. The table is built on first use and shared by the
// parser, the delimiter lookup and math_to_plain(), so an entry added here works in all three.
const std::map<QString, Sym> &symbols()
{
    static const std::map<QString, Sym> m = [] {
        std::map<QString, Sym> t;
        auto add = [&](const char *n, char16_t c, Cls k = Cls::Ord) { t[QString::fromLatin1(n)] = {c, k}; };
        // Greek
        add("alpha", 0x3b1); add("beta", 0x3b2); add("gamma", 0x3b3); add("delta", 0x3b4);
        // \epsilon maps to the lunate form and \varepsilon to the ordinary Greek letter, following
        // TeX; \phi and \varphi are split in the same way.
        add("epsilon", 0x3f5); add("varepsilon", 0x3b5); add("zeta", 0x3b6); add("eta", 0x3b7);
        add("theta", 0x3b8); add("vartheta", 0x3d1); add("iota", 0x3b9); add("kappa", 0x3ba);
        add("lambda", 0x3bb); add("mu", 0x3bc); add("nu", 0x3bd); add("xi", 0x3be); add("omicron", 0x3bf);
        add("pi", 0x3c0); add("varpi", 0x3d6); add("rho", 0x3c1); add("varrho", 0x3f1); add("sigma", 0x3c3);
        add("varsigma", 0x3c2); add("tau", 0x3c4); add("upsilon", 0x3c5); add("phi", 0x3d5);
        add("varphi", 0x3c6); add("chi", 0x3c7); add("psi", 0x3c8); add("omega", 0x3c9);
        add("Gamma", 0x393); add("Delta", 0x394); add("Theta", 0x398); add("Lambda", 0x39b); add("Xi", 0x39e);
        add("Pi", 0x3a0); add("Sigma", 0x3a3); add("Upsilon", 0x3a5); add("Phi", 0x3a6); add("Psi", 0x3a8);
        add("Omega", 0x3a9);
        // binary operators
        add("pm", 0xb1, Cls::Bin); add("mp", 0x2213, Cls::Bin); add("times", 0xd7, Cls::Bin);
        add("div", 0xf7, Cls::Bin); add("cdot", 0x22c5, Cls::Bin); add("ast", 0x2217, Cls::Bin);
        add("star", 0x22c6, Cls::Bin); add("circ", 0x2218, Cls::Bin); add("bullet", 0x2219, Cls::Bin);
        add("oplus", 0x2295, Cls::Bin); add("ominus", 0x2296, Cls::Bin); add("otimes", 0x2297, Cls::Bin);
        add("odot", 0x2299, Cls::Bin); add("cap", 0x2229, Cls::Bin); add("cup", 0x222a, Cls::Bin);
        add("wedge", 0x2227, Cls::Bin); add("land", 0x2227, Cls::Bin); add("vee", 0x2228, Cls::Bin);
        add("lor", 0x2228, Cls::Bin); add("setminus", 0x2216, Cls::Bin); add("dagger", 0x2020, Cls::Bin);
        // relations
        add("leq", 0x2264, Cls::Rel); add("le", 0x2264, Cls::Rel); add("geq", 0x2265, Cls::Rel);
        add("ge", 0x2265, Cls::Rel); add("neq", 0x2260, Cls::Rel); add("ne", 0x2260, Cls::Rel);
        add("approx", 0x2248, Cls::Rel); add("sim", 0x223c, Cls::Rel); add("simeq", 0x2243, Cls::Rel);
        add("cong", 0x2245, Cls::Rel); add("equiv", 0x2261, Cls::Rel); add("propto", 0x221d, Cls::Rel);
        add("ll", 0x226a, Cls::Rel); add("gg", 0x226b, Cls::Rel); add("in", 0x2208, Cls::Rel);
        add("notin", 0x2209, Cls::Rel); add("ni", 0x220b, Cls::Rel); add("subset", 0x2282, Cls::Rel);
        add("supset", 0x2283, Cls::Rel); add("subseteq", 0x2286, Cls::Rel); add("supseteq", 0x2287, Cls::Rel);
        add("perp", 0x27c2, Cls::Rel); add("parallel", 0x2225, Cls::Rel); add("mid", 0x2223, Cls::Rel);
        add("lesssim", 0x2272, Cls::Rel); add("gtrsim", 0x2273, Cls::Rel);
        // arrows
        add("leftarrow", 0x2190, Cls::Rel); add("gets", 0x2190, Cls::Rel); add("rightarrow", 0x2192, Cls::Rel);
        add("to", 0x2192, Cls::Rel); add("uparrow", 0x2191, Cls::Rel); add("downarrow", 0x2193, Cls::Rel);
        add("leftrightarrow", 0x2194, Cls::Rel); add("Leftarrow", 0x21d0, Cls::Rel);
        add("Rightarrow", 0x21d2, Cls::Rel); add("Leftrightarrow", 0x21d4, Cls::Rel);
        add("Uparrow", 0x21d1, Cls::Rel); add("Downarrow", 0x21d3, Cls::Rel); add("mapsto", 0x21a6, Cls::Rel);
        add("longrightarrow", 0x27f6, Cls::Rel); add("longleftarrow", 0x27f5, Cls::Rel);
        add("rightleftharpoons", 0x21cc, Cls::Rel);
        // big operators
        add("sum", 0x2211, Cls::Op); add("prod", 0x220f, Cls::Op); add("int", 0x222b, Cls::Op);
        add("oint", 0x222e, Cls::Op); add("iint", 0x222c, Cls::Op); add("coprod", 0x2210, Cls::Op);
        add("bigcup", 0x22c3, Cls::Op); add("bigcap", 0x22c2, Cls::Op);
        // delimiters
        add("langle", 0x27e8, Cls::Open); add("rangle", 0x27e9, Cls::Close); add("lfloor", 0x230a, Cls::Open);
        add("rfloor", 0x230b, Cls::Close); add("lceil", 0x2308, Cls::Open); add("rceil", 0x2309, Cls::Close);
        // The bars stay Ord because the same sign can stand on either side of an expression.
        add("lbrace", u'{', Cls::Open); add("rbrace", u'}', Cls::Close); add("vert", 0x7c); add("Vert", 0x2016);
        // miscellaneous
        add("infty", 0x221e); add("partial", 0x2202); add("nabla", 0x2207); add("degree", 0xb0);
        add("prime", 0x2032); add("hbar", 0x127); add("ell", 0x2113); add("Re", 0x211c); add("Im", 0x2111);
        add("aleph", 0x2135); add("forall", 0x2200); add("exists", 0x2203); add("neg", 0xac);
        add("emptyset", 0x2205); add("angle", 0x2220); add("triangle", 0x25b3); add("ldots", 0x2026);
        add("cdots", 0x22ef); add("vdots", 0x22ee); add("ddots", 0x22f1); add("dots", 0x2026);
        add("AA", 0xc5); add("aa", 0xe5); add("AE", 0xc6); add("ae", 0xe6); add("O", 0xd8); add("o", 0xf8);
        add("ss", 0xdf); add("S", 0xa7); add("P", 0xb6); add("copyright", 0xa9); add("circledR", 0xae);
        // parseAtom() handles \sqrt before it looks in this table, so that entry serves
        // math_to_plain(), which writes the bare radical sign.
        add("checkmark", 0x2713); add("sqrt", 0x221a); add("surd", 0x221a); add("clubsuit", 0x2663);
        add("spadesuit", 0x2660); add("heartsuit", 0x2661); add("diamondsuit", 0x2662);
        add("backslash", u'\\'); add("imath", 0x131); add("jmath", 0x237); add("wp", 0x2118);
        add("top", 0x22a4); add("bot", 0x22a5); add("flat", 0x266d); add("sharp", 0x266f);
        add("natural", 0x266e); add("micro", 0xb5); add("perthousand", 0x2030); add("celsius", 0x2103);
        add("ohm", 0x2126); add("mho", 0x2127); add("dag", 0x2020); add("ddag", 0x2021);
        return t;
    }();
    return m;
}

// Widths are multiples of emWidth(), in eighteenths for the short ones: 3/18 is 0.16667, 4/18 is
// 0.22222 and 5/18 is 0.27778. The negative width of \! pulls the next box back over the previous
// one.
const std::map<QString, double> &spaces()
{
    static const std::map<QString, double> m = {
        {QStringLiteral(","), 0.16667}, {QStringLiteral("thinspace"), 0.16667}, {QStringLiteral("/"), 0.16667},
        {QStringLiteral(">"), 0.22222}, {QStringLiteral(":"), 0.22222}, {QStringLiteral(";"), 0.27778},
        {QStringLiteral(" "), 0.33333}, {QStringLiteral("enspace"), 0.5}, {QStringLiteral("quad"), 1.0},
        {QStringLiteral("qquad"), 2.0}, {QStringLiteral("!"), -0.16667}};
    return m;
}

// A piece of laid-out math with its origin at the left end of the baseline and y pointing up. w is
// the advance, h the reach above the baseline and d the reach below it, as a positive number. The
// last three fields are hints for scripts(), accent() and symbolBox().
struct Box {
    double w = 0, h = 0, d = 0;
    std::vector<MathGlyph> glyphs;
    std::vector<MathRule> rules;
    bool slanted = false;
    bool single_char = false;
    Cls cls = Cls::Ord;

    // Puts o at the right edge, raised by dy, and advances by its width. With h = 8, adding a box
    // of height 5 at dy = 6 gives h = 11. The slanted, single_char and cls hints are not merged,
    // so callers that wrap a single box copy them by hand.
    void append(const Box &o, double dy = 0.0)
    {
        for (MathGlyph g : o.glyphs) {
            g.x += w;
            g.y += dy;
            glyphs.push_back(std::move(g));
        }
        for (MathRule r : o.rules) {
            r.x += w;
            r.y += dy;
            rules.push_back(r);
        }
        h = std::max(h, o.h + dy);
        d = std::max(d, o.d - dy);
        w += o.w;
    }
    void kern(double k) { w += k; }
};

struct FontMetricsCache {
    QMutex mutex;
    QHash<QString, QFontMetricsF *> metrics;
};

// The style in force at a point of the parse. Groups get their own copy, so a switch such as \bf
// ends with its braces; parseAtom() takes it by reference, so the switch holds for the atoms that
// follow.
struct State {
    QString font = QStringLiteral("it");   // rm, it, bf, sf, tt, cal, default
    double size = 10;                      // points
    int level = 0;
};

// Parser for one string. It keeps references to the font properties and the settings, which must
// outlive it. src_ and pos_ belong to the math run being read and are replaced when the next run
// starts.
class MathParser {
public:
    MathParser(const FontProperties &prop, const RcParams &rc, double dpi) : prop_(prop), rc_(rc), dpi_(dpi)
    {
        const QString fs = rc.text(QStringLiteral("mathtext.fontset"));
        // These three font sets are drawn with DejaVu Serif and other values with DejaVu Sans. For
        // "custom" the sans family is the fallback when a mathtext.* setting is absent.
        if (fs == QLatin1String("dejavuserif") || fs == QLatin1String("cm") || fs == QLatin1String("stix"))
            family_ = QStringLiteral("DejaVu Serif");
        else
            family_ = QStringLiteral("DejaVu Sans");
        custom_ = fs == QLatin1String("custom");
        mathDefault_ = rc.text(QStringLiteral("mathtext.default"));
    }

    Box parse(const QString &s)
    {
        Box out;
        State st;
        st.size = prop_.size;
        int i = 0;
        QString plain;
        // Plain characters are collected and laid out in the text's own font. Flushing before a
        // math run and again at the end keeps the pieces in reading order.
        auto flushPlain = [&]() {
            if (plain.isEmpty())
                return;
            State ps = st;
            ps.font = QStringLiteral("default");
            for (QChar c : plain)
                out.append(charBox(c, ps, false));
            plain.clear();
        };
        while (i < s.size()) {
            const QChar c = s[i];
            // The escaped dollar has to be recognised before the test for a bare one, or it would
            // open a math run.
            if (c == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] == QLatin1Char('$')) {
                plain += QLatin1Char('$');
                i += 2;
                continue;
            }
            if (c == QLatin1Char('$')) {
                flushPlain();
                // Looks for the next unescaped dollar. "$$" gives an empty run and an empty box;
                // with no closing dollar, the rest of the string is taken as math.
                int j = i + 1;
                while (j < s.size() && !(s[j] == QLatin1Char('$') && s[j - 1] != QLatin1Char('\\')))
                    ++j;
                src_ = s.mid(i + 1, j - i - 1);
                pos_ = 0;
                State ms = st;
                ms.font = mathDefault_;
                // The null character stands for "no closing brace": the group ends with src_, and
                // a stray '}' is an error.
                Box b = parseGroup(ms, QChar());
                out.append(b);
                i = j + 1;
                continue;
            }
            plain += c;
            ++i;
        }
        flushPlain();
        return out;
    }

private:
    QFont fontFor(const State &st) const
    {
        // Converts points to pixels: 10 points at 144 dpi are 20 pixels.
        const double px = st.size * dpi_ / 72.0;
        if (st.font == QLatin1String("default")) {
            FontProperties p = prop_;
            return p.qfont(rc_, px);
        }
        QString fam = family_;
        bool italic = false, bold = false;
        QString kind = st.font;
        if (custom_) {
            const QString key = QStringLiteral("mathtext.") + (kind == QLatin1String("default") ? QStringLiteral("rm") : kind);
            if (rc_.contains(key)) {
                // The setting has the form family or family:style. "serif:bold" gives the serif
                // family in bold, while "serif" alone changes just the family.
                const QString spec = rc_.text(key);
                const QStringList parts = spec.split(QLatin1Char(':'));
                FontProperties p;
                p.family = QStringList{parts.value(0)};
                if (parts.size() > 1 && parts[1].contains(QLatin1String("italic")))
                    p.style = QStringLiteral("italic");
                if (parts.size() > 1 && parts[1].contains(QLatin1String("bold")))
                    p.weight = QStringLiteral("bold");
                return p.qfont(rc_, px);
            }
        }
        if (kind == QLatin1String("it"))
            italic = true;
        else if (kind == QLatin1String("bf"))
            bold = true;
        else if (kind == QLatin1String("tt"))
            fam = QStringLiteral("DejaVu Sans Mono");
        else if (kind == QLatin1String("sf"))
            fam = QStringLiteral("DejaVu Sans");
        QFont f(fam);
        // The floor of 0.01 is there because setPointSizeF() needs a size above zero. The pixel
        // count is passed as a point size, which comes out as that many pixels on a 72 dpi device.
        f.setPointSizeF(std::max(px, 0.01));
        if (italic)
            f.setStyle(QFont::StyleOblique);
        if (bold)
            f.setWeight(QFont::Bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    QFontMetricsF metrics(const QFont &f) const { return QFontMetricsF(f, measuring_device()); }

    // Measured in the italic font whatever the current one, so script shifts at a given size do
    // not change when the nucleus is bold or upright.
    double xHeight(const State &st) const
    {
        State s = st;
        s.font = QStringLiteral("it");
        return metrics(fontFor(s)).xHeight();
    }
    // The em here is the advance of the letter m in the default math font. Spaces and the gaps
    // around operators are all multiples of it.
    double emWidth(const State &st) const
    {
        State s = st;
        s.font = mathDefault_;
        return metrics(fontFor(s)).horizontalAdvance(QLatin1Char('m'));
    }
    // Grows in step with the size: 12 points give 0.75 of a point, so 0.75 pixels at 72 dpi.
    double ruleThickness(const State &st) const { return 0.75 / 12.0 * st.size * dpi_ / 72.0; }

    // With math off the font is used as it stands, so \textit{a1} slants the digit too, while $a1$
    // sets it upright.
    Box charBox(QChar c, const State &st, bool math, Cls cls = Cls::Ord)
    {
        State s = st;
        // Digits, operators and upper-case Greek stay upright in the default math font.
        if (math && s.font == QLatin1String("it")) {
            const bool letter = c.isLetter() && !(c.unicode() >= 0x391 && c.unicode() <= 0x3a9);
            if (!letter)
                s.font = QStringLiteral("rm");
        }
        const QFont f = fontFor(s);
        const QFontMetricsF fm = metrics(f);
        Box b;
        // The ink rectangle has y pointing down, hence the sign change for the height. Clamping at
        // zero gives a sign that floats above the baseline, such as a minus, a depth of 0 instead
        // of a negative one.
        const QRectF ink = ink_rect(QString(c), f);
        b.w = fm.horizontalAdvance(c);
        // Hinted glyph boxes sit on whole pixels.
        b.h = std::max(0.0, std::round(-ink.top()));
        b.d = std::max(0.0, std::round(ink.bottom()));
        MathGlyph g;
        g.text = QString(c);
        g.font = f;
        b.glyphs.push_back(g);
        // Judged from s, the font actually used, so a digit in an italic run counts as upright and
        // gets the smaller script kerns.
        b.slanted = s.font == QLatin1String("it") || (s.font == QLatin1String("default") && prop_.style != QLatin1String("normal"));
        b.single_char = true;
        b.cls = cls;
        return b;
    }

    // The position counts from the start of the current math run, not of the whole string, and is
    // where the cursor stands when the error is found. [[noreturn]] lets readRawArg() end in this
    // call without returning a value.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ValueError(QStringLiteral("%1\n$%2$ (at char %3)").arg(what, src_).arg(pos_));
    }

    bool atEnd() const { return pos_ >= src_.size(); }
    // Returns a null character at the end, which matches none of the characters it is compared
    // with, so callers can test it without a bounds check.
    QChar peek() const { return atEnd() ? QChar() : src_[pos_]; }

    // A command is a run of letters or a single other character: "\alpha2" yields "alpha" and
    // leaves the 2, "\," yields ",".
    QString readCommand()
    {
        // after the backslash
        if (atEnd())
            fail(QStringLiteral("Expected a command after \\"));
        QString name;
        if (!src_[pos_].isLetter()) {
            name = src_[pos_++];
            return name;
        }
        while (!atEnd() && src_[pos_].isLetter())
            name += src_[pos_++];
        return name;
    }

    // Blanks in math have no width; room comes from the spacing commands, '~' and the operator
    // gaps.
    void skipSpaces()
    {
        while (!atEnd() && src_[pos_].isSpace())
            ++pos_;
    }

    // A required argument: a group in braces or a single token.
    Box readArg(const State &st)
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("Expected an argument"));
        if (peek() == QLatin1Char('{')) {
            ++pos_;
            return parseGroup(st, QLatin1Char('}'));
        }
        // Without braces one token is the argument, so \frac12 is 1 over 2. Scripts are switched
        // off for it: in x^a_b the a is taken alone and _b then goes to x. Parsing with a copy of
        // the state keeps a font switch in the argument from leaking out.
        std::vector<Box> items;
        State s = st;
        if (!parseAtom(s, items, false))
            fail(QStringLiteral("Expected an argument"));
        Box b;
        for (const Box &x : items)
            b.append(x);
        if (items.size() == 1) {
            b.slanted = items[0].slanted;
            b.single_char = items[0].single_char;
        }
        return b;
    }

    // Returns the characters without interpreting them, blanks included, which \text and its
    // relatives need. Inner braces are kept: "{a{b}c}" raises depth to 2 and back to 1 around b
    // and returns "a{b}c". Without an opening brace it takes one character.
    QString readRawArg()
    {
        skipSpaces();
        if (peek() != QLatin1Char('{')) {
            if (atEnd())
                fail(QStringLiteral("Expected an argument"));
            return QString(src_[pos_++]);
        }
        ++pos_;
        int depth = 1;
        QString r;
        while (!atEnd()) {
            const QChar c = src_[pos_++];
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}') && --depth == 0)
                return r;
            r += c;
        }
        fail(QStringLiteral("Expected '}'"));
    }

    // A size of 10 becomes 7 and then 4.9. Once the level reaches its limit the state comes back
    // unchanged.
    State shrunk(const State &st) const
    {
        State s = st;
        if (s.level < kMaxShrink) {
            s.size *= kShrink;
            ++s.level;
        }
        return s;
    }

    Box scripts(Box nucleus, const State &st)
    {
        // Collect ^ and _ after a nucleus.
        std::optional<Box> sup, sub;
        // Superscript, subscript and primes are accepted in either order, with blanks between
        // them, until another character appears.
        for (;;) {
            skipSpaces();
            if (atEnd())
                break;
            const QChar c = peek();
            if (c == QLatin1Char('^') || c == QLatin1Char('_')) {
                ++pos_;
                Box arg = readArg(shrunk(st));
                if (c == QLatin1Char('^')) {
                    if (sup)
                        fail(QStringLiteral("Double superscript"));
                    sup = arg;
                } else {
                    if (sub)
                        fail(QStringLiteral("Double subscript"));
                    sub = arg;
                }
                continue;
            }
            // A prime is a superscript too and goes in front of what is already collected: x''
            // makes two primes in a row, and x^2' shows the prime before the 2.
            if (c == QLatin1Char('\'')) {
                ++pos_;
                State s2 = shrunk(st);
                Box p = charBox(QChar(0x2032), s2, true);
                if (sup) {
                    Box t = p;
                    t.append(*sup);
                    sup = t;
                } else {
                    sup = p;
                }
                continue;
            }
            break;
        }
        // Returning the nucleus untouched keeps its hints, so a lone letter still counts as a
        // single character later.
        if (!sup && !sub)
            return nucleus;
        const double xh = xHeight(st);
        const double rule = ruleThickness(st);
        // An empty nucleus, as when a run starts with ^, has height 0 here.
        const double lcHeight = nucleus.glyphs.empty() ? 0.0 : nucleus.h;
        double superkern = kDelta * xh, subkern = kDelta * xh;
        // A slanted nucleus leans into its superscript, so that moves right by an amount that
        // grows with the height. With an x-height of 6 and a height of 9 the kern is 0.15 + 0.15 +
        // 0.2 * (9 - 4) = 1.3, and the subscript tucks in with none. An upright nucleus gives both
        // 0.15.
        if (nucleus.slanted) {
            superkern += kDelta * xh;
            superkern += kDeltaSlanted * (lcHeight - xh * 2.0 / 3.0);
            subkern = 0;
        }
        // Integrals carry their scripts relative to their own box ("dropsub").
        bool drop = false;
        // Just the three integral signs qualify, and just when they stand alone as one glyph.
        // Other big operators such as \sum take the ordinary shifts beside them.
        if (nucleus.single_char && nucleus.glyphs.size() == 1) {
            const QString gt = nucleus.glyphs.front().text;
            const QChar g = gt.isEmpty() ? QChar() : gt[0];
            drop = g == QChar(0x222b) || g == QChar(0x222e) || g == QChar(0x222c);
        }
        Box out = nucleus;
        const double base = out.w;
        if (!sup) {
            double down = drop ? nucleus.d + kSubdrop * xh : kSub1 * xh;
            // Lowers a tall subscript until its top is no more than 0.8 of the x-height above the
            // baseline. With an x-height of 6 and a subscript height of 8 the shift goes from 1.8
            // to 3.2.
            down = std::max(down, sub->h - 0.8 * xh);
            Box s;
            s.kern(subkern);
            s.append(*sub);
            out.w = base;
            out.append(s, -down);
        } else if (!sub) {
            double up = drop ? lcHeight - kSubdrop * xh : kSup1 * xh;
            Box s;
            s.kern(superkern);
            s.append(*sup);
            out.append(s, up);
        } else {
            double up = drop ? lcHeight - kSubdrop * xh : kSup1 * xh;
            double down = drop ? nucleus.d + kSubdrop * xh : kSub2 * xh;
            // The gap between the bottom of the superscript and the top of the subscript must be
            // at least two rule thicknesses. With up = 4.2, sup->d = 0, sub->h = 7, down = 3 and
            // rule = 0.625, the gap is 0.2, clr is 1.05 and the superscript rises to 5.25. The
            // subscript stays put.
            const double clr = 2.0 * rule - ((up - sup->d) - (sub->h - down));
            if (clr > 0)
                up += clr;
            Box a, b;
            a.kern(superkern);
            a.append(*sup);
            b.kern(subkern);
            b.append(*sub);
            const double wa = a.w, wb = b.w;
            // Resetting the width to 0 between the two appends makes both scripts start at the
            // same x; the wider one then sets the advance.
            Box tmp;
            tmp.append(a, up);
            tmp.w = 0;
            tmp.append(b, -down);
            tmp.w = std::max(wa, wb);
            out.append(tmp);
        }
        // Leaves a little room after the scripts. The result is no longer one slanted character,
        // but its class stays, so an operator with a script still makes the next sign unary.
        out.w += kScriptSpace * xh;
        out.single_char = false;
        out.slanted = false;
        return out;
    }

    Box frac(const State &st, bool display)
    {
        // \dfrac keeps the current size, while \frac and \tfrac set their parts one level smaller.
        // The numerator has to be read first, since both calls move the cursor.
        const State inner = display ? st : shrunk(st);
        Box num = readArg(inner);
        Box den = readArg(inner);
        const double t = ruleThickness(st);
        const double width = std::max(num.w, den.w);
        // Fraction bar in the middle of an equals sign.
        State rm = st;
        rm.font = QStringLiteral("rm");
        const QRectF eq = ink_rect(QStringLiteral("="), fontFor(rm));
        // Half the sum of the ink edges, negated because they count downwards: -5 and -2 put the
        // axis at 3.5.
        const double axis = -(eq.top() + eq.bottom()) / 2.0;
        const double barBottom = axis - t / 2.0;
        Box out;
        out.kern(t);   // small side bearing
        Box n, d;
        n.kern((width - num.w) / 2);
        n.append(num);
        d.kern((width - den.w) / 2);
        d.append(den);
        // Leaves two rule thicknesses clear on either side of the bar. With t = 1, barBottom =
        // 3.5, num.d = 2 and den.h = 7 the shifts are 8.5 and -5.5: the numerator ends at 6.5
        // above a bar top of 4.5, and the denominator starts at 1.5 below a bar bottom of 3.5.
        const double numShift = barBottom + t + 2.0 * t + num.d;
        const double denShift = barBottom - 2.0 * t - den.h;
        Box stack;
        stack.append(n, numShift);
        // Going back to x = 0 stacks the two parts instead of setting them side by side; both were
        // already padded to the common width.
        stack.w = 0;
        stack.append(d, denShift);
        stack.w = width;
        stack.rules.push_back({0.0, barBottom, width, t});
        // The bar must count towards the height even when the numerator is empty.
        stack.h = std::max(stack.h, barBottom + t);
        out.append(stack);
        out.kern(2.0 * t);
        return out;
    }

    Box sqrt(const State &st)
    {
        skipSpaces();
        std::optional<Box> root;
        if (peek() == QLatin1Char('[')) {
            ++pos_;
            // The index of the root is set two levels smaller than the body.
            State rs = shrunk(shrunk(st));
            Box r;
            while (!atEnd() && peek() != QLatin1Char(']')) {
                std::vector<Box> items;
                if (!parseAtom(rs, items))
                    break;
                for (const Box &b : items)
                    r.append(b);
            }
            if (atEnd())
                fail(QStringLiteral("Expected ']'"));
            ++pos_;
            root = r;
        }
        Box body = readArg(st);
        const double t = ruleThickness(st);
        // Adds five rule thicknesses above the body, which leaves room for the bar and the air
        // below it.
        const double height = body.h + t * 5.0;
        const double depth = body.d;
        State rm = st;
        rm.font = QStringLiteral("rm");
        const QFont f = fontFor(rm);
        const QFontMetricsF fm = metrics(f);
        const QRectF ink = ink_rect(QString(QChar(0x221a)), f);
        const double natural = -ink.top() + ink.bottom();
        const double want = height + depth;
        // The sign is stretched but not shrunk: a natural height of 12 with 18 wanted gives 1.5,
        // and a small body keeps 1. A sign with no ink also gets 1, which avoids dividing by zero.
        double sy = natural > 0 ? std::max(1.0, want / natural) : 1.0;
        MathGlyph g;
        g.text = QString(QChar(0x221a));
        g.font = f;
        g.sy = sy;
        // Place the radical so its bottom sits at the body's depth.
        g.y = -depth - ink.bottom() * sy + 0.0;
        const double checkW = fm.horizontalAdvance(QChar(0x221a));
        const double checkTop = g.y + (-ink.top()) * sy;
        Box out;
        if (root) {
            Box r = *root;
            const double rw = r.w;
            // The index is raised to 0.6 of the sign's top and then overlapped by half the sign's
            // advance. A narrow index would make the width negative (3 - 4 = -1), so it is clamped
            // to keep the sign from starting left of the origin.
            out.append(r, checkTop * 0.6 - 0 * rw);
            out.kern(-checkW * 0.5);
            if (out.w < 0) out.w = 0;
        }
        Box check;
        check.glyphs.push_back(g);
        check.w = checkW;
        check.h = checkTop;
        check.d = depth;
        out.append(check);
        Box right;
        right.kern(2 * t);
        right.append(body);
        right.kern(2 * t);
        // The bar is added after the padding because it spans the full width. Its upper edge is
        // level with the top of the stretched sign, so the two join.
        right.rules.push_back({0.0, checkTop - t, right.w, t});
        right.h = std::max(right.h, checkTop);
        out.append(right);
        return out;
    }

    Box accent(const State &st, char16_t acc, bool wide)
    {
        Box body = readArg(st);
        const double t = ruleThickness(st);
        Box out = body;
        // Code 0 stands for an overline, drawn as a rule across the body from two to three rule
        // thicknesses above it, since a glyph would not follow the width.
        if (acc == 0) {
            // overline
            out.rules.push_back({0.0, body.h + 2 * t, body.w, t});
            out.h = body.h + 3 * t;
            return out;
        }
        State rm = st;
        rm.font = QStringLiteral("rm");
        const QFont f = fontFor(rm);
        const QFontMetricsF fm = metrics(f);
        const QChar ac(acc);
        const QRectF ink = ink_rect(QString(ac), f);
        MathGlyph g;
        g.text = QString(ac);
        g.font = f;
        const double aw = ink.width();
        double sx = 1.0;
        // Wide accents grow to the body's width but are not squeezed below their own.
        if (wide && aw > 0 && body.w > aw)
            sx = body.w / aw;
        g.sx = sx;
        // Centres the ink, not the advance: with body.w = 10, an accent 4 wide whose ink starts at
        // 1 gets x = 2 and covers 3 to 7. A slanted body shifts it right by a tenth of the height
        // to follow the lean.
        g.x = (body.w - aw * sx) / 2.0 - ink.left() * sx + (body.slanted ? 0.1 * body.h : 0.0);
        const double xh = xHeight(st);
        // The accent glyph is treated as sitting right for letters of x-height, so it rises by the
        // excess alone: a body of height 9 with an x-height of 6 lifts it by 3, plus one rule
        // thickness.
        g.y = std::max(0.0, body.h - xh) + t;
        out.glyphs.push_back(g);
        out.h = std::max(body.h, g.y - ink.top());
        return out;
    }

    Box delimiter(const State &st, const QString &tok, double height, double depth)
    {
        // A dot stands for an absent delimiter, so \left. with \right| draws a bar on one side
        // only.
        if (tok == QLatin1String("."))
            return Box();
        QChar c = tok.size() == 1 ? tok[0] : QChar();
        if (tok.size() > 1) {
            auto it = symbols().find(tok);
            if (it == symbols().end())
                fail(QStringLiteral("Unknown delimiter: \\%1").arg(tok));
            c = QChar(it->second.ch);
        }
        State rm = st;
        rm.font = QStringLiteral("rm");
        Box b = charBox(c, rm, true);
        const double natural = b.h + b.d;
        const double want = height + depth;
        // A delimiter that is at most 5 percent too short keeps its natural shape. With b.h = 8,
        // b.d = 2 and a content of height 15 and depth 5, sy is 2 and g.y is -5 + 4 = -1, so the
        // ink runs from -5 to 15.
        if (natural > 0 && want > natural * 1.05) {
            const double sy = want / natural;
            MathGlyph &g = b.glyphs.front();
            g.sy = sy;
            // The stretched ink spans from -depth to height.
            g.y = -depth + b.d * sy;
            b.h = height;
            b.d = depth;
        }
        return b;
    }

    QString readDelimToken()
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("Expected a delimiter"));
        if (peek() == QLatin1Char('\\')) {
            ++pos_;
            return readCommand();
        }
        return QString(src_[pos_++]);
    }

    Box leftRight(const State &st)
    {
        const QString open = readDelimToken();
        // Parse until the matching \right.
        std::vector<Box> items;
        Box content;
        // A copy, so a font switch between \left and \right ends there. A nested \left is consumed
        // whole by parseAtom(), together with its own \right.
        State s = st;
        for (;;) {
            skipSpaces();
            if (atEnd())
                fail(QStringLiteral("Expected \\right"));
            if (src_.mid(pos_, 6) == QLatin1String("\\right")) {
                pos_ += 6;
                break;
            }
            std::vector<Box> part;
            if (!parseAtom(s, part))
                fail(QStringLiteral("Expected \\right"));
            for (Box &b : part)
                items.push_back(std::move(b));
        }
        for (const Box &b : items)
            content.append(b);
        const QString close = readDelimToken();
        const double h = std::max(content.h, 0.0), d = std::max(content.d, 0.0);
        // The delimiters are built after the content because its height and depth decide how far
        // they stretch.
        Box out = delimiter(st, open, h, d);
        out.append(content);
        out.append(delimiter(st, close, h, d));
        // Scripts are attached here to the whole construct, so parseAtom() stores the result as it
        // is.
        return scripts(out, st);
    }

    // Reads one atom (with its scripts) into items; false at a group end.
    bool parseAtom(State &st, std::vector<Box> &items, bool withScripts = true)
    {
        // A script argument is a single token; its own scripts belong to the nucleus.
        auto scripts = [&](Box b, const State &s) { return withScripts ? this->scripts(std::move(b), s) : b; };
        // At the end or at '}' nothing is consumed and the caller deals with the brace. A true
        // result does not promise a new item: a font switch changes st and adds none.
        skipSpaces();
        if (atEnd())
            return false;
        const QChar c = peek();
        if (c == QLatin1Char('}'))
            return false;
        if (c == QLatin1Char('{')) {
            ++pos_;
            Box g = parseGroup(st, QLatin1Char('}'));
            items.push_back(scripts(g, st));
            return true;
        }
        // With scripts switched off the mark is left in place, so in x^^2 the outer scripts()
        // meets the second ^ and reports a double superscript.
        if (c == QLatin1Char('^') || c == QLatin1Char('_')) {
            // Scripts without a nucleus attach to an empty box.
            items.push_back(scripts(Box(), st));
            return true;
        }
        if (c == QLatin1Char('\\')) {
            ++pos_;
            const QString cmd = readCommand();
            // The command tables are tried in turn and the first match wins, so a name added to
            // two of them takes the earlier meaning. Spaces return at once and take no scripts.
            auto sp = spaces().find(cmd);
            if (sp != spaces().end()) {
                Box b;
                b.w = sp->second * emWidth(st);
                items.push_back(b);
                return true;
            }
            if (cmd == QLatin1String("frac") || cmd == QLatin1String("tfrac") || cmd == QLatin1String("dfrac")) {
                items.push_back(scripts(frac(st, cmd == QLatin1String("dfrac")), st));
                return true;
            }
            if (cmd == QLatin1String("sqrt")) {
                items.push_back(scripts(sqrt(st), st));
                return true;
            }
            if (cmd == QLatin1String("left")) {
                items.push_back(leftRight(st));
                return true;
            }
            if (cmd == QLatin1String("right"))
                fail(QStringLiteral("\\right without \\left"));
            // These commands style just their own argument, through a copy of the state, and the
            // argument is still parsed as math.
            static const std::map<QString, QString> fontCmds = {
                {QStringLiteral("mathrm"), QStringLiteral("rm")}, {QStringLiteral("mathit"), QStringLiteral("it")},
                {QStringLiteral("mathbf"), QStringLiteral("bf")}, {QStringLiteral("mathsf"), QStringLiteral("sf")},
                {QStringLiteral("mathtt"), QStringLiteral("tt")}, {QStringLiteral("mathcal"), QStringLiteral("rm")},
                {QStringLiteral("mathdefault"), QStringLiteral("default")},
                {QStringLiteral("operatorname"), QStringLiteral("rm")}, {QStringLiteral("mathnormal"), QStringLiteral("it")}};
            auto fc = fontCmds.find(cmd);
            if (fc != fontCmds.end()) {
                State s = st;
                s.font = fc->second;
                Box b = readArg(s);
                if (cmd == QLatin1String("operatorname"))
                    b.kern(0.16667 * emWidth(st));
                items.push_back(scripts(b, st));
                return true;
            }
            if (cmd == QLatin1String("text") || cmd == QLatin1String("textrm") || cmd == QLatin1String("textit")
                || cmd == QLatin1String("textbf") || cmd == QLatin1String("mbox")) {
                State s = st;
                s.font = cmd == QLatin1String("textit") ? QStringLiteral("it")
                         : cmd == QLatin1String("textbf") ? QStringLiteral("bf") : QStringLiteral("rm");
                const QString raw = readRawArg();
                Box b;
                // The braces hold literal text here, so blanks keep their width and a backslash is
                // just another character.
                for (QChar ch : raw)
                    b.append(charBox(ch, s, false));
                items.push_back(scripts(b, st));
                return true;
            }
            static const std::map<QString, QString> switches = {
                {QStringLiteral("rm"), QStringLiteral("rm")}, {QStringLiteral("it"), QStringLiteral("it")},
                {QStringLiteral("bf"), QStringLiteral("bf")}, {QStringLiteral("sf"), QStringLiteral("sf")},
                {QStringLiteral("tt"), QStringLiteral("tt")}, {QStringLiteral("cal"), QStringLiteral("rm")}};
            auto sw = switches.find(cmd);
            if (sw != switches.end()) {
                // Writes to the caller's state, so the new font lasts to the end of the enclosing
                // group.
                st.font = sw->second;
                return true;
            }
            // The character of the accent and whether it may stretch over its body; a 0 asks
            // accent() for a rule.
            static const std::map<QString, std::pair<char16_t, bool>> accents = {
                {QStringLiteral("hat"), {0x2c6, false}}, {QStringLiteral("widehat"), {0x2c6, true}},
                {QStringLiteral("bar"), {0xaf, false}}, {QStringLiteral("vec"), {0x2192, false}},
                {QStringLiteral("dot"), {0x2d9, false}}, {QStringLiteral("ddot"), {0xa8, false}},
                {QStringLiteral("tilde"), {0x2dc, false}}, {QStringLiteral("widetilde"), {0x2dc, true}},
                {QStringLiteral("acute"), {0xb4, false}}, {QStringLiteral("grave"), {0x60, false}},
                {QStringLiteral("breve"), {0x2d8, false}}, {QStringLiteral("check"), {0x2c7, false}},
                {QStringLiteral("overline"), {0, true}}};
            auto ac = accents.find(cmd);
            if (ac != accents.end()) {
                items.push_back(scripts(accent(st, ac->second.first, ac->second.second), st));
                return true;
            }
            // Escaped characters.
            if (cmd.size() == 1 && QStringLiteral("%$_{}#&|").contains(cmd[0])) {
                items.push_back(scripts(charBox(cmd[0], st, true), st));
                return true;
            }
            auto sym = symbols().find(cmd);
            // Function names are tried after the symbols. Other unknown words are an error, so a
            // misspelt command is reported instead of vanishing.
            if (sym == symbols().end()) {
                // Named functions in upright type (\sin, \log, ...).
                static const QStringList funcs = {
                    QStringLiteral("sin"), QStringLiteral("cos"), QStringLiteral("tan"), QStringLiteral("log"),
                    QStringLiteral("ln"), QStringLiteral("exp"), QStringLiteral("lim"), QStringLiteral("max"),
                    QStringLiteral("min"), QStringLiteral("sinh"), QStringLiteral("cosh"), QStringLiteral("tanh"),
                    QStringLiteral("arcsin"), QStringLiteral("arccos"), QStringLiteral("arctan"),
                    QStringLiteral("det"), QStringLiteral("deg"), QStringLiteral("arg"), QStringLiteral("sec"),
                    QStringLiteral("csc"), QStringLiteral("cot"), QStringLiteral("sup"), QStringLiteral("inf"),
                    QStringLiteral("lg"), QStringLiteral("exp"), QStringLiteral("Pr"), QStringLiteral("dim"),
                    QStringLiteral("ker"), QStringLiteral("gcd"), QStringLiteral("hom")};
                if (funcs.contains(cmd)) {
                    State s = st;
                    s.font = QStringLiteral("rm");
                    Box b;
                    for (QChar ch : cmd)
                        b.append(charBox(ch, s, false));
                    items.push_back(scripts(b, st));
                    return true;
                }
                fail(QStringLiteral("Unknown symbol: \\%1").arg(cmd));
            }
            // items is passed so that symbolBox() can look at the atom before this one; the new
            // box must not be in it yet.
            Box b = symbolBox(QChar(sym->second.ch), sym->second.cls, st, items);
            items.push_back(scripts(b, st));
            return true;
        }
        // The cursor moves on first because symbolBox() peeks at the character after a comma.
        ++pos_;
        if (c == QLatin1Char('~')) {
            Box b;
            b.w = 0.33333 * emWidth(st);
            items.push_back(b);
            return true;
        }
        Cls cls = Cls::Ord;
        QChar ch = c;
        // The keyboard hyphen becomes the true minus sign, and '*' below becomes the centred
        // asterisk operator.
        if (c == QLatin1Char('-')) {
            ch = QChar(0x2212);
            cls = Cls::Bin;
        } else if (QStringLiteral("+*").contains(c)) {
            cls = Cls::Bin;
            if (c == QLatin1Char('*'))
                ch = QChar(0x2217);
        } else if (QStringLiteral("=<>").contains(c)) {
            cls = Cls::Rel;
        } else if (QStringLiteral("([").contains(c)) {
            cls = Cls::Open;
        } else if (QStringLiteral(")]").contains(c)) {
            cls = Cls::Close;
        } else if (QStringLiteral(",;").contains(c)) {
            cls = Cls::Punct;
        }
        Box b = symbolBox(ch, cls, st, items);
        items.push_back(scripts(b, st));
        return true;
    }

    Box symbolBox(QChar ch, Cls cls, const State &st, const std::vector<Box> &before)
    {
        Box core = charBox(ch, st, true, cls);
        if (cls == Cls::Bin || cls == Cls::Rel) {
            // A binary operator at the start, or after another operator or an
            // opening delimiter, is unary and takes no space.
            bool unary = false;
            // Relations keep their space wherever they stand. In a-b the minus gets 0.2 em on both
            // sides; in -b, (-b and a=-b it gets none.
            if (cls == Cls::Bin) {
                if (before.empty())
                    unary = true;
                else {
                    const Cls p = before.back().cls;
                    unary = p == Cls::Bin || p == Cls::Rel || p == Cls::Open || p == Cls::Punct;
                }
            }
            if (!unary) {
                const double sp = 0.2 * emWidth(st);
                Box b;
                b.kern(sp);
                b.append(core);
                b.kern(sp);
                b.cls = cls;
                b.single_char = true;
                return b;
            }
            // The unary sign now counts as ordinary, so an operator right after it is treated as
            // binary.
            core.cls = Cls::Ord;
            return core;
        }
        if (cls == Cls::Punct && ch == QLatin1Char(',')) {
            // No space between digits (1,000).
            const bool nextDigit = !atEnd() && peek().isDigit();
            // The test sees the very next character, so "1,000" stays tight while "1, 2" gets its
            // gap because of the blank.
            if (!nextDigit) {
                Box b = core;
                b.kern(0.2 * emWidth(st));
                b.cls = cls;
                return b;
            }
        }
        return core;
    }

    // Takes the state by value, so font changes inside the group are dropped on return. A null
    // close means the whole math run; otherwise the end of the text before '}' is an error.
    Box parseGroup(State st, QChar close)
    {
        std::vector<Box> items;
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                if (!close.isNull())
                    fail(QStringLiteral("Expected '}'"));
                break;
            }
            if (peek() == QLatin1Char('}')) {
                if (close.isNull())
                    fail(QStringLiteral("Unexpected '}'"));
                ++pos_;
                break;
            }
            if (!parseAtom(st, items))
                break;
        }
        Box b;
        for (const Box &x : items)
            b.append(x);
        // Passing on the hints of a lone item makes {x}^2 place its script exactly as x^2 does,
        // and lets {+} still count as an operator.
        if (items.size() == 1) {
            b.slanted = items[0].slanted;
            b.single_char = items[0].single_char;
            b.cls = items[0].cls;
        }
        return b;
    }

    const FontProperties &prop_;
    const RcParams &rc_;
    double dpi_;
    QString family_;
    bool custom_ = false;
    QString mathDefault_;
    // The current math run without its dollars, and the index of the next character to read in it.
    QString src_;
    int pos_ = 0;
};

} // namespace

// Does not test is_math_text() itself; text without dollars is laid out as plain characters.
// Markup errors leave as ValueError.
MathLayout layout_math(const QString &s, const FontProperties &prop, const RcParams &rc, double dpi)
{
    MathParser p(prop, rc, dpi);
    const Box b = p.parse(s);
    MathLayout out;
    out.width = b.w;
    out.height = b.h;
    out.depth = b.d;
    out.glyphs = b.glyphs;
    out.rules = b.rules;
    // The limits start inverted, so the first glyph or rule sets them. If there is none, x0 is
    // still above x1 and the ink box becomes all zeros below.
    double x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
    for (const MathGlyph &g : out.glyphs) {
        const QRectF r = ink_rect(g.text, g.font);
        x0 = std::min(x0, g.x + r.left() * g.sx);
        x1 = std::max(x1, g.x + r.right() * g.sx);
        // The ink edges are rounded before scaling, as charBox() does, so the ink box agrees with
        // the box heights of stretched glyphs.
        y1 = std::max(y1, g.y + std::round(-r.top()) * g.sy);
        y0 = std::min(y0, g.y - std::round(r.bottom()) * g.sy);
    }
    for (const MathRule &r : out.rules) {
        x0 = std::min(x0, r.x);
        x1 = std::max(x1, r.x + r.w);
        y0 = std::min(y0, r.y);
        y1 = std::max(y1, r.y + r.h);
    }
    if (x0 > x1) {
        x0 = x1 = 0;
        y0 = y1 = 0;
    }
    out.ink_x0 = x0;
    out.ink_x1 = x1;
    out.ink_y0 = y0;
    out.ink_y1 = y1;
    return out;
}

// Keeps the readable characters and drops the markup: "$x^2$" becomes "x2" and "$\mathrm{kg}$"
// becomes "kg". Text that is not math comes back unchanged.
QString math_to_plain(const QString &s)
{
    if (!is_math_text(s))
        return s;
    QString out;
    bool inMath = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The same dollar test as in is_math_text(), so the switches are known to come in pairs.
        if (c == QLatin1Char('$') && (i == 0 || s[i - 1] != QLatin1Char('\\'))) {
            inMath = !inMath;
            continue;
        }
        if (!inMath) {
            out += c;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            int j = i + 1;
            QString name;
            while (j < s.size() && s[j].isLetter())
                name += s[j++];
            // A command that is not a word is one character, as in readCommand(): "\%" keeps its
            // percent sign, while the spacing commands excluded below leave nothing.
            if (name.isEmpty() && j < s.size()) {
                name = s[j];
                ++j;
            }
            auto it = symbols().find(name);
            if (it != symbols().end())
                out += QChar(it->second.ch);
            else if (name.size() == 1 && !name[0].isLetter() && name != QLatin1String(",") && name != QLatin1String(";")
                     && name != QLatin1String("!"))
                out += name;
            // Steps back by one because the loop's own increment follows.
            i = j - 1;
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('^') || c == QLatin1Char('_') || c.isSpace())
            continue;
        if (c == QLatin1Char('-')) {
            out += QChar(0x2212);
            continue;
        }
        out += c;
    }
    return out;
}

// Runs a trial layout and throws the result away, so bad markup surfaces here with the name of the
// offending item instead of during drawing. The errors raised by fail() depend on the markup
// alone, so a default font at 72 dpi is enough.
void require_drawable_math(const QString &s, const QString &what, const RcParams &rc)
{
    if (!is_math_text(s)) return;
    try {
        (void)layout_math(s, FontProperties(), rc, 72);
    } catch (const Error &e) {
        throw ValueError(QStringLiteral("the %1 %2 cannot be drawn: %3").arg(what, pyQuote(s), errorText(e)));
    }
}

} // namespace velmora::plot
