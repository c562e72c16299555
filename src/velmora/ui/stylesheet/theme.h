#pragma once
// The colour themes of the windows. A theme is a style sheet for the whole main
// window plus an icon style; the icon style names the folder and file suffix of the
// icons (":/{style}/{name}_{style}.svg"). The process has one theme object,
// vlmtheme(); windows read its icon style and style sheet when they are created.
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora {

// One entry of the theme table.
struct ThemeEntry {
    QString name;      // shown in the theme menu and stored in the settings
    QString icostyle;  // icon style: resource folder and file suffix of its icons
    QString qssfile;   // resource path of its style sheet
};

// The themes in the order in which the theme menu lists them; the first, "lightblue"
// (icon style "blue"), is the default.
const std::vector<ThemeEntry> &stylelist();

// The theme names of stylelist(), in order.
QStringList stylenames();

// The entry named `name`, or null when no theme has that name.
const ThemeEntry *findTheme(const QString &name);

// The colour of warning and error texts in the theme named `theme` (a name not in
// stylelist() falls back to the default theme). The light themes keep the red a window
// has always shown, `lightColour`; the dark themes have one lighter red of their own,
// which reads against their window colour where the light themes' reds did not.
QString warningTextColor(const QString &theme, const QString &lightColour);

// The shared theme object. `style` names the current theme and may be assigned any
// text; icostyle() and qssfile() describe the theme it names. A name that is not in
// stylelist() (an old or mistyped setting) falls back to the default theme, so the
// window always gets a complete style sheet and icon set.
class VlmTheme {
public:
    QString style = QStringLiteral("lightblue");

    QString icostyle() const;
    QString qssfile() const;
    // The style sheet text of the theme (empty when its resource cannot be read).
    QString readstyle() const;
    // The colour of warning texts in the current theme (see warningTextColor above).
    QString warningtext(const QString &lightColour) const;

private:
    const ThemeEntry &current() const;
};

// The one theme object of the process (created on first use; it also registers the
// style resources).
VlmTheme &vlmtheme();

// The resource path of icon `name` in icon style `style`, ":/{style}/{name}_{style}.svg".
QString iconPath(const QString &style, const QString &name);

// Registers the style resources (icons, style sheets, application icon, splash
// animation). Linking velmora_resources registers them already; calling this again is
// harmless. Call it before a QIcon or QMovie reads them from a program that might
// not keep the resource objects.
void initResources();

} // namespace velmora
