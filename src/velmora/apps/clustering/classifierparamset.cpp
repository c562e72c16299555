/*
 * Shows the form and turns its fields into a record. The constructor creates the widgets, then
 * ties the method list to setinput; getValue blocks until the dialog closes and reads the widgets
 * only after OK.
 */
#include "velmora/apps/clustering/classifierparamset.h"

#include <QCoreApplication>

namespace velmora {

namespace {
// The methods in the order of the form's list; the list shows them translated, the
// record keeps these names.
QString methodAt(const QComboBox *box)
{
    static const QStringList names{QStringLiteral("Kmeans"), QStringLiteral("DBSCAN")};
    // Position 1 gives "DBSCAN" in any language; a position outside names, such as -1 for no
    // selection, falls back to the shown text.
    return names.value(box->currentIndex(), box->currentText());
}
} // namespace

Classifierpramget::Classifierpramget(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("Classifierpramget", "Set cluster parm"));
    // Holds for show() only: exec() in getValue still makes the dialog modal while it runs.
    setWindowModality(Qt::NonModal);
    connect(comboBox_method, &QComboBox::currentIndexChanged, this, &Classifierpramget::setinput);
}

void Classifierpramget::setinput(int index)
{
    eps->setEnabled(index != 0);
    minsam->setEnabled(index != 0);
}

Record Classifierpramget::defaultRecord()
{
    return Record{{QStringLiteral("methods"), QStringLiteral("kmeans")},
                  {QStringLiteral("n_clusters"), 2},
                  {QStringLiteral("eps"), 0.5},
                  {QStringLiteral("min_sam"), 5},
                  {QStringLiteral("norm"), true}};
}

Record Classifierpramget::getValue()
{
    // Cancelling does not reset the widgets, so a later call on this dialog shows the abandoned
    // edits.
    if (exec() != QDialog::Accepted) return defaultRecord();
    return Record{{QStringLiteral("methods"), methodAt(comboBox_method)},
                  {QStringLiteral("n_clusters"), ncluster->value()},
                  {QStringLiteral("eps"), eps->value()},
                  {QStringLiteral("min_sam"), minsam->value()},
                  {QStringLiteral("norm"), checkBox_norm->isChecked()}};
}

} // namespace velmora
