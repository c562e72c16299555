/*
 * Holds the theme table and resolves a theme name to its icon style, style sheet and warning
 * colour. VlmTheme stores just the name and looks the entry up at each call, so a newly assigned
 * style shows in the next read. The first vlmtheme() call registers the resources before it
 * creates the theme object.
 */
#include "velmora/ui/stylesheet/theme.h"

#include <QFile>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initStyleResources()
{
    Q_INIT_RESOURCE(velmora_style);
    Q_INIT_RESOURCE(velmora_markers);
}

namespace velmora {

const std::vector<ThemeEntry> &stylelist()
{
    // Built once and never changed, so the references and pointers into it that other functions
    // return stay valid.
    static const std::vector<ThemeEntry> themes = {
        {QStringLiteral("lightblue"), QStringLiteral("blue"), QStringLiteral(":/qss/lightblue.qss")},
        {QStringLiteral("lightgray"), QStringLiteral("gray"), QStringLiteral(":/qss/lightgray.qss")},
        {QStringLiteral("dark"), QStringLiteral("white"), QStringLiteral(":/qss/dark.qss")},
        {QStringLiteral("darkblue"), QStringLiteral("white"), QStringLiteral(":/qss/darkblue.qss")},
    };
    return themes;
}

QStringList stylenames()
{
    QStringList names;
    for (const ThemeEntry &t : stylelist())
        names << t.name;
    return names;
}

// The match is exact, case included: "Dark" finds nothing.
const ThemeEntry *findTheme(const QString &name)
{
    for (const ThemeEntry &t : stylelist())
        if (t.name == name)
            return &t;
    return nullptr;
}

QString warningTextColor(const QString &theme, const QString &lightColour)
{
    // The dark themes' red is their icons' danger colour: 5.5:1 against "dark"'s
    // window, 5.8:1 against "darkblue"'s (the light themes' reds reached 2:1 to 3:1).
    const ThemeEntry *t = findTheme(theme);
    // "dark" and "darkblue" are the entries with "white" icons; an unknown name leaves t null and
    // gets lightColour.
    if (t && t->icostyle == u"white")
        return QStringLiteral("#ff7068");
    return lightColour;
}

const ThemeEntry &VlmTheme::current() const
{
    const ThemeEntry *t = findTheme(style);
    // front() relies on the table never being empty.
    return t ? *t : stylelist().front();
}

QString VlmTheme::icostyle() const { return current().icostyle; }

QString VlmTheme::qssfile() const { return current().qssfile; }

QString VlmTheme::readstyle() const
{
    QFile file(qssfile());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

QString VlmTheme::warningtext(const QString &lightColour) const
{
    return warningTextColor(current().name, lightColour);
}

VlmTheme &vlmtheme()
{
    static VlmTheme *theme = [] {
        initResources();
        // Never deleted, so the object stays usable while other statics are destroyed at exit.
        return new VlmTheme;
    }();
    return *theme;
}

QString iconPath(const QString &style, const QString &name)
{
    // Style "blue" and name "open" give ":/blue/open_blue.svg".
    return QStringLiteral(":/%1/%2_%1.svg").arg(style, name);
}

void initResources()
{
    static const bool done = [] {
        initStyleResources();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace velmora
