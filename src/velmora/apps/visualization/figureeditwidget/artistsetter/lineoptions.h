#pragma once
// The option lists of the line, band and stem editors: line styles (code, shown
// text), draw styles, markers (code, name; a code is a text or an integer 0 to 11, and
// the text "1" and the integer 1 are different markers) and marker fill styles; the
// marker combo box with an icon per marker, drawn from the engine's marker path.
#include "core/record.h"

#include <QStringList>

#include <utility>

class QComboBox;

namespace velmora::figureeditwidget {

std::pair<List, QStringList> linestyle();
QStringList drawstyle();
std::pair<List, QStringList> markerstyle();
QStringList fillstyle();
// The names of one of these lists as the lists show them: in the interface's language.
// The boxes are read by position, so the settings keep the names above.
QStringList shownOptions(const QStringList &names);
// Adds the names to a box as it shows them; the items keep their names, so an open
// editor shows them anew after a switch of the language (followlanguage.h).
void addShownOptions(QComboBox *box, const QStringList &names);

// The position of a code in a list (a text matches only a text, a number only a
// number); ValueError naming what when it is not there.
int indexOfCode(const List &codes, const Value &code, const char *what);

// Fills the four combo boxes ("Solid", "default", "point" and "full" current).
void initLineCombos(QComboBox *linestyleBox, QComboBox *drawstyleBox, QComboBox *markerBox, QComboBox *fillBox);
void initMarkerCombo(QComboBox *markerBox);

} // namespace velmora::figureeditwidget
