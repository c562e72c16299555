#pragma once
// Combo boxes whose items are shown in the user's language while the settings keep the
// plotting names: an item's value is the name at its position, never its shown text.
#include <QStringList>

class QComboBox;

namespace velmora::figureeditwidget {

// Makes the item at the position of name among names current; a name the list does not
// hold leaves the box as it is.
void selectNamed(QComboBox *box, const QStringList &names, const QString &name);
// The name at the current position, or the shown text past the end of names.
QString namedValue(const QComboBox *box, const QStringList &names);

// The named lists of a histogram's rows, in the order of the histogram and
// scatter-histogram forms: bin rules, histogram types and orientations.
const QStringList &histBinRules();
const QStringList &histTypes();
const QStringList &histOrientations();

} // namespace velmora::figureeditwidget
