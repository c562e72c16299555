#include "velmora/widget/tablewidget/tabletool/olspanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QVBoxLayout>

namespace velmora {

namespace {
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
    auto row = [&](QLabel *&l, QComboBox *&c, const char *name, const char *text, int r) {
        l = new QLabel(tr_(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumHeight(25);
        l->setMaximumHeight(25);
        c = new QComboBox(this);
        c->setMinimumHeight(25);
        c->setMaximumHeight(25);
        c->addItems(columns);
        gridbox->addWidget(l, r, 0);
        gridbox->addWidget(c, r, 1);
    };
    row(label, combox_x, "label", "X column", 0);
    row(label2, combox_y, "label2", "Y column", 1);
    if (columns.size() > 1) combox_y->setCurrentIndex(1);
    vbox->addLayout(gridbox);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setMaximumHeight(25);
    vbox->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    warn = [](QWidget *w, const QString &text) { QMessageBox::warning(w, tr_("OLS FIT"), text); };
}

void OLSdailog::accept()
{
    if (combox_x->currentIndex() < 0 || combox_x->currentIndex() == combox_y->currentIndex()) {
        warn(this, tr_("Choose two different columns for X and Y."));
        return;
    }
    QDialog::accept();
}

std::optional<std::pair<int, int>> OLSdailog::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(combox_x->currentIndex(), combox_y->currentIndex());
}

} // namespace velmora
