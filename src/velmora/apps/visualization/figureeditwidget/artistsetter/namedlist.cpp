/*
 * Ties each position in a combo box to the plotting name at the same index, so the lists below
 * have to keep the item order of the forms.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"

#include <QComboBox>

namespace velmora::figureeditwidget {

void selectNamed(QComboBox *box, const QStringList &names, const QString &name)
{
    const int i = names.indexOf(name);
    // An unknown name gives -1, and Qt clears the selection for an index outside the box; both are
    // kept away from it.
    if (i >= 0 && i < box->count()) box->setCurrentIndex(i);
}

QString namedValue(const QComboBox *box, const QStringList &names)
{
    const int i = box->currentIndex();
    // With histOrientations(), position 1 gives "horizontal" in every language; position 2 would
    // give the shown text.
    return i >= 0 && i < names.size() ? names[i] : box->currentText();
}

const QStringList &histBinRules()
{
    static const QStringList names{QStringLiteral("auto"),  QStringLiteral("fd"),   QStringLiteral("doane"),
                                   QStringLiteral("scott"), QStringLiteral("stone"), QStringLiteral("rice"),
                                   QStringLiteral("sturges"), QStringLiteral("sqrt")};
    return names;
}

const QStringList &histTypes()
{
    static const QStringList names{QStringLiteral("bar"), QStringLiteral("barstacked"), QStringLiteral("step"),
                                   QStringLiteral("stepfilled")};
    return names;
}

const QStringList &histOrientations()
{
    static const QStringList names{QStringLiteral("vertical"), QStringLiteral("horizontal")};
    return names;
}

} // namespace velmora::figureeditwidget
