#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"

#include <QComboBox>

namespace velmora::figureeditwidget {

void selectNamed(QComboBox *box, const QStringList &names, const QString &name)
{
    const int i = names.indexOf(name);
    if (i >= 0 && i < box->count()) box->setCurrentIndex(i);
}

QString namedValue(const QComboBox *box, const QStringList &names)
{
    const int i = box->currentIndex();
    return i >= 0 && i < names.size() ? names[i] : box->currentText();
}

} // namespace velmora::figureeditwidget
