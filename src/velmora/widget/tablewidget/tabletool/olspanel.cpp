/*
 * Builds the form in code and fills two combo boxes from one list of column names. The choice goes
 * back as positions in that list, not as names, so columns that share a name are still told apart.
 * getValue reads the boxes only after exec has ended with Accepted.
 */
#include "velmora/widget/tablewidget/tabletool/olspanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Translations are looked up under this exact context, so the spelling has to stay equal to the
// one in the translation files.
QString tr_(const char *text) { return QCoreApplication::translate("OLSdailog", text); }
} // namespace

OLSdailog::OLSdailog(QWidget *parent, const QStringList &columns) : QDialog(parent)
{
    setWindowTitle(tr_("OLS FIT"));
    setMinimumSize(300, 0);
    setMaximumSize(500, 140);
    auto *vbox = new QVBoxLayout;
    setLayout(vbox);
    auto *gridbox = new QGridLayout;
    // Both lists start on the first column; any pair is taken as chosen.
    auto row = [&](QLabel *&l, QComboBox *&c, const char *name, const QString &text, int r) {
        // l and c are references to the member pointers, which are unset until the two calls of
        // row below fill them.
        l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumSize(0, 25);
        l->setMaximumSize(QWIDGETSIZE_MAX, 25);
        c = new QComboBox(this);
        c->setMaximumHeight(25);
        c->setMinimumHeight(25);
        c->addItems(columns);
        gridbox->addWidget(l, r, 0);
        gridbox->addWidget(c, r, 1);
    };
    row(label, combox_x, "label", tr_("X column"), 0);
    row(label2, combox_y, "label2", tr_("Y column"), 1);
    vbox->addLayout(gridbox);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setMinimumSize(0, 25);
    buttonBox->setMaximumSize(QWIDGETSIZE_MAX, 25);
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    vbox->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<std::pair<int, int>> OLSdailog::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    // Positions count from 0; with an empty column list neither box has a current item and the
    // pair is (-1, -1).
    return std::make_pair(combox_x->currentIndex(), combox_y->currentIndex());
}

} // namespace velmora
