#include "velmora/apps/visualization/vlmfig/base/enginewords.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

namespace velmora::vlmfig {

namespace {

// The refusals a user meets through the figure windows' settings: colour
// normalisations, colours and their transparency, and the colour bar's place, ticks
// and tick labels as its editors hand them over.
const char *const kMessages[] = {
    QT_TRANSLATE_NOOP("FigureEngine", "There are %1 color bins including extensions, but ncolors = %2; ncolors must equal or exceed the number of bins"),
    QT_TRANSLATE_NOOP("FigureEngine", "You must provide at least 2 boundaries (1 region) but you passed in %1"),
    QT_TRANSLATE_NOOP("FigureEngine", "boundaries must be monotonically increasing"),
    QT_TRANSLATE_NOOP("FigureEngine", "minvalue must be less than or equal to maxvalue"),
    QT_TRANSLATE_NOOP("FigureEngine", "vmin must be less or equal to vmax"),
    QT_TRANSLATE_NOOP("FigureEngine", "Invalid vmin or vmax"),
    QT_TRANSLATE_NOOP("FigureEngine", "vmin, vcenter, and vmax must be in ascending order"),
    QT_TRANSLATE_NOOP("FigureEngine", "vmin, vcenter, vmax must increase monotonically"),
    QT_TRANSLATE_NOOP("FigureEngine", "'linthresh' must be positive"),
    QT_TRANSLATE_NOOP("FigureEngine", "'alpha' must be between 0 and 1, inclusive"),
    QT_TRANSLATE_NOOP("FigureEngine", "RGBA sequence should have length 3 or 4"),
    QT_TRANSLATE_NOOP("FigureEngine", "RGBA values should be within 0-1 range"),
    QT_TRANSLATE_NOOP("FigureEngine", "Invalid string grayscale value %1. Value must be within 0-1 range"),
    QT_TRANSLATE_NOOP("FigureEngine", "Invalid RGBA argument: %1"),
    QT_TRANSLATE_NOOP("FigureEngine", "%1 is not a valid color value."),
    QT_TRANSLATE_NOOP("FigureEngine", "the base of %1 must be above 0 and other than 1, not %2"),
    QT_TRANSLATE_NOOP("FigureEngine", "the xmax (100%) of PercentFormatter cannot be 0"),
    QT_TRANSLATE_NOOP("FigureEngine", "StrCategoryFormatter labels the categories of a text axis, and a colour bar has none"),
    QT_TRANSLATE_NOOP("FigureEngine", "the colour bar must leave room for the axes (0 < fraction, 0 <= pad, fraction + pad < 1, 0 < aspect <= 1000)"),
    QT_TRANSLATE_NOOP("FigureEngine", "the tick label format %1 cannot label a number: %2"),
};

struct Pattern {
    const char *source;
    QRegularExpression re;
};

// A message as a pattern: its words as they stand, each %N a value (one that ends the
// message reaches to the end of its line, one that leads it is a single word).
const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> out;
        static const QRegularExpression place(QStringLiteral("%\\d"));
        for (const char *m : kMessages) {
            const QString source = QString::fromUtf8(m);
            QString re;
            qsizetype at = 0;
            for (auto it = place.globalMatch(source); it.hasNext();) {
                const QRegularExpressionMatch p = it.next();
                re += QRegularExpression::escape(source.mid(at, p.capturedStart() - at));
                const bool first = p.capturedStart() == 0;
                at = p.capturedEnd();
                // Leading the message, a value is the one quoted or unbroken word before it.
                re += first               ? QStringLiteral("('[^'\\n]*'|\"[^\"\\n]*\"|\\S+)")
                      : at == source.size() ? QStringLiteral("([^\\n]+)")
                                            : QStringLiteral("([^\\n]+?)");
            }
            re += QRegularExpression::escape(source.mid(at));
            out.push_back({m, QRegularExpression(re)});
        }
        return out;
    }();
    return all;
}

} // namespace

QString engineWords(const QString &text)
{
    QString out = text;
    for (const Pattern &p : patterns()) {
        const QString said = QCoreApplication::translate("FigureEngine", p.source);
        if (said == QString::fromUtf8(p.source)) continue;   // no translation in this language
        QString next;
        qsizetype at = 0;
        for (auto it = p.re.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            next += out.mid(at, m.capturedStart() - at);
            QString words = said;
            switch (p.re.captureCount()) {
            case 1: words = said.arg(m.captured(1)); break;
            case 2: words = said.arg(m.captured(1), m.captured(2)); break;
            default: break;
            }
            next += words;
            at = m.capturedEnd();
        }
        if (at == 0) continue;
        next += out.mid(at);
        out = next;
    }
    return out;
}

} // namespace velmora::vlmfig
