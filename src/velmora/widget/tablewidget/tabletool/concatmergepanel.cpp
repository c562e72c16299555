#include "velmora/widget/tablewidget/tabletool/concatmergepanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QString ctr(const char *text) { return QCoreApplication::translate("ConcatTable", text); }
QString mtr(const char *text) { return QCoreApplication::translate("MergeTable", text); }

void fillChecklist(QListWidget *list, const QStringList &entries)
{
    list->clear();
    for (const QString &e : entries) {
        auto *item = new QListWidgetItem(e, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    box->setObjectName(QStringLiteral("buttonBox"));
    box->setCenterButtons(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

QStringList checkedTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
}

// ---- ConcatTable ------------------------------------------------------------------------

ConcatTable::ConcatTable(QWidget *parent, const QStringList &sheetlist, const QIcon &ico) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConcatTable"));
    setWindowTitle(ctr("Concat Table"));
    if (!ico.isNull()) setWindowIcon(ico);
    resize(465, 300);
    auto *vl = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    vl->addLayout(grid);
    sheets = new QListWidget(this);
    sheets->setObjectName(QStringLiteral("sheets"));
    fillChecklist(sheets, sheetlist);
    radioButton = new QRadioButton(ctr("Use Header"), this);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setChecked(true);
    radioButton_2 = new QRadioButton(ctr("Use Name"), this);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    comboBox_axis = new QComboBox(this);
    comboBox_axis->setObjectName(QStringLiteral("comboBox_axis"));
    comboBox_axis->addItems({ctr("along Row"), ctr("along Column")});
    comboBox_join = new QComboBox(this);
    comboBox_join->setObjectName(QStringLiteral("comboBox_join"));
    // The join words are the library's own and are passed on as shown.
    comboBox_join->addItems({QStringLiteral("inner"), QStringLiteral("outer")});
    comboBox_join->setCurrentIndex(1);
    checkBox_ignorindex = new QCheckBox(ctr("ignor_index"), this);
    checkBox_ignorindex->setObjectName(QStringLiteral("checkBox_ignorindex"));
    checkBox_keys = new QCheckBox(this);
    checkBox_keys->setObjectName(QStringLiteral("checkBox_keys"));
    lineEdit_keys = new QLineEdit(this);
    lineEdit_keys->setObjectName(QStringLiteral("lineEdit_keys"));
    lineEdit_keys->setPlaceholderText(ctr("input a list separate with \",\""));
    lineEdit_keys->setEnabled(false);
    connect(checkBox_keys, &QCheckBox::toggled, lineEdit_keys, &QLineEdit::setEnabled);
    auto caption = [this](const char *text) {
        auto *l = new QLabel(ctr(text), this);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    grid->addWidget(caption("sheet"), 0, 0);
    grid->addWidget(sheets, 0, 1, 1, 2);
    grid->addWidget(checkBox_ignorindex, 0, 3, Qt::AlignTop);
    grid->addWidget(caption("Column index"), 1, 0);
    grid->addWidget(radioButton, 1, 1);
    grid->addWidget(radioButton_2, 1, 2);
    grid->addWidget(caption("axis"), 2, 0);
    grid->addWidget(comboBox_axis, 2, 1);
    grid->addWidget(caption("join"), 2, 2);
    grid->addWidget(comboBox_join, 2, 3);
    grid->addWidget(caption("keys"), 3, 0);
    auto *keys = new QHBoxLayout();
    keys->addWidget(checkBox_keys);
    keys->addWidget(lineEdit_keys, 1);
    grid->addLayout(keys, 3, 1, 1, 3);
    buttonBox = okCancel(this);
    vl->addWidget(buttonBox);
}

Record ConcatTable::contactparm() const
{
    Record parm;
    parm.insert(QStringLiteral("sheetlist"), Value(checkedTexts(sheets)));
    parm.insert(QStringLiteral("colindex"), Value(radioButton_2->isChecked() ? QStringLiteral("Name") : QStringLiteral("Header")));
    parm.insert(QStringLiteral("ignore_index"), Value(checkBox_ignorindex->isChecked()));
    parm.insert(QStringLiteral("axis"), Value(comboBox_axis->currentIndex()));
    parm.insert(QStringLiteral("join"), Value(comboBox_join->currentText()));
    if (checkBox_keys->isChecked()) {
        QStringList keys = lineEdit_keys->text().split(u',');
        for (QString &k : keys) k = k.trimmed();
        parm.insert(QStringLiteral("keys"), Value(keys));
    } else {
        parm.insert(QStringLiteral("keys"), Value());
    }
    return parm;
}

void ConcatTable::accept()
{
    if (checkedTexts(sheets).size() < 2) {
        QMessageBox::warning(this, ctr("Warning"), ctr("Tick at least two sheets to concatenate."));
        return;
    }
    QDialog::accept();
}

std::optional<Record> ConcatTable::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return contactparm();
}

// ---- MergeTable -------------------------------------------------------------------------

MergeTable::MergeTable(QWidget *parent, const QStringList &sheetlist, MergeColumns colinfo, const QIcon &ico)
    : QDialog(parent), colinfo_(std::move(colinfo))
{
    setObjectName(QStringLiteral("MergeTable"));
    setWindowTitle(mtr("Merge Table"));
    if (!ico.isNull()) setWindowIcon(ico);
    resize(520, 360);
    auto *vl = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    vl->addLayout(grid);
    comboBox_left = new QComboBox(this);
    comboBox_left->setObjectName(QStringLiteral("comboBox_left"));
    comboBox_left->addItems(sheetlist);
    comboBox_right = new QComboBox(this);
    comboBox_right->setObjectName(QStringLiteral("comboBox_right"));
    comboBox_right->addItems(sheetlist);
    if (sheetlist.size() > 1) comboBox_right->setCurrentIndex(1);
    comboBox_how = new QComboBox(this);
    comboBox_how->setObjectName(QStringLiteral("comboBox_how"));
    comboBox_how->addItems({QStringLiteral("inner"), QStringLiteral("outer"), QStringLiteral("left"),
                            QStringLiteral("right"), QStringLiteral("cross")});
    radioButton = new QRadioButton(mtr("Use Header"), this);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->setChecked(true);
    radioButton_2 = new QRadioButton(mtr("Use Name"), this);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    combox_on = new QListWidget(this);
    combox_on->setObjectName(QStringLiteral("combox_on"));
    combox_lefton = new QListWidget(this);
    combox_lefton->setObjectName(QStringLiteral("combox_lefton"));
    combox_righton = new QListWidget(this);
    combox_righton->setObjectName(QStringLiteral("combox_righton"));
    checkBox_leftindex = new QCheckBox(mtr("left_index"), this);
    checkBox_rightindex = new QCheckBox(mtr("right_index"), this);
    checkBox_sort = new QCheckBox(mtr("sort"), this);
    checkBox_indicator = new QCheckBox(mtr("indicator"), this);
    auto caption = [this](const char *text) { return new QLabel(mtr(text), this); };
    grid->addWidget(caption("left"), 0, 0);
    grid->addWidget(comboBox_left, 0, 1);
    grid->addWidget(caption("right"), 0, 2);
    grid->addWidget(comboBox_right, 0, 3);
    grid->addWidget(caption("how"), 1, 0);
    grid->addWidget(comboBox_how, 1, 1);
    grid->addWidget(caption("Column index"), 1, 2);
    auto *radios = new QHBoxLayout();
    radios->addWidget(radioButton);
    radios->addWidget(radioButton_2);
    grid->addLayout(radios, 1, 3);
    grid->addWidget(caption("on"), 2, 0);
    grid->addWidget(caption("left_on"), 2, 1);
    grid->addWidget(caption("right_on"), 2, 2);
    grid->addWidget(combox_on, 3, 0);
    grid->addWidget(combox_lefton, 3, 1);
    grid->addWidget(combox_righton, 3, 2);
    auto *checks = new QVBoxLayout();
    for (QCheckBox *b : {checkBox_leftindex, checkBox_rightindex, checkBox_sort, checkBox_indicator}) checks->addWidget(b);
    grid->addLayout(checks, 3, 3);
    buttonBox = okCancel(this);
    vl->addWidget(buttonBox);
    updateon();
    connect(comboBox_left, &QComboBox::currentIndexChanged, this, [this](int) { updateon(); });
    connect(comboBox_right, &QComboBox::currentIndexChanged, this, [this](int) { updateon(); });
    connect(radioButton, &QRadioButton::toggled, this, [this](bool) { updateon(); });
    connect(combox_on, &QListWidget::itemChanged, this, [this](QListWidgetItem *) { unpatesubOnenable(); });
}

void MergeTable::updateon()
{
    const bool byHeader = radioButton->isChecked();
    auto keysOf = [&](const QString &sheet) {
        for (const auto &[name, cols] : colinfo_)
            if (name == sheet) return byHeader ? cols.first : cols.second;
        return QStringList();
    };
    const QStringList left = keysOf(comboBox_left->currentText());
    const QStringList right = keysOf(comboBox_right->currentText());
    QStringList common;
    for (const QString &k : left + right)
        if (!common.contains(k)) common << k;
    const QSignalBlocker block(combox_on);
    fillChecklist(combox_on, QStringList{QStringLiteral("None")} + common);
    fillChecklist(combox_lefton, QStringList{QStringLiteral("None")} + left);
    fillChecklist(combox_righton, QStringList{QStringLiteral("None")} + right);
    for (QListWidget *list : {combox_on, combox_lefton, combox_righton}) list->item(0)->setCheckState(Qt::Checked);
    unpatesubOnenable();
}

void MergeTable::unpatesubOnenable()
{
    const bool noKey = checkedTexts(combox_on).contains(QStringLiteral("None"));
    combox_lefton->setEnabled(noKey);
    combox_righton->setEnabled(noKey);
}

Record MergeTable::mergeparm() const
{
    auto keys = [](const QListWidget *list) {
        const QStringList ticked = checkedTexts(list);
        return ticked.isEmpty() || ticked.contains(QStringLiteral("None")) ? Value() : Value(ticked);
    };
    Record parm;
    parm.insert(QStringLiteral("left"), Value(comboBox_left->currentText()));
    parm.insert(QStringLiteral("right"), Value(comboBox_right->currentText()));
    parm.insert(QStringLiteral("colindex"), Value(radioButton_2->isChecked() ? QStringLiteral("Name") : QStringLiteral("Header")));
    parm.insert(QStringLiteral("how"), Value(comboBox_how->currentText()));
    const Value on = keys(combox_on);
    parm.insert(QStringLiteral("on"), on);
    parm.insert(QStringLiteral("left_on"), on.isNull() ? keys(combox_lefton) : Value());
    parm.insert(QStringLiteral("right_on"), on.isNull() ? keys(combox_righton) : Value());
    parm.insert(QStringLiteral("left_index"), Value(checkBox_leftindex->isChecked()));
    parm.insert(QStringLiteral("right_index"), Value(checkBox_rightindex->isChecked()));
    parm.insert(QStringLiteral("sort"), Value(checkBox_sort->isChecked()));
    parm.insert(QStringLiteral("indicator"), Value(checkBox_indicator->isChecked()));
    parm.insert(QStringLiteral("suffixes"), Value(QStringList{comboBox_left->currentText(), comboBox_right->currentText()}));
    return parm;
}

void MergeTable::accept()
{
    if (comboBox_left->currentText() == comboBox_right->currentText()) {
        QMessageBox::warning(this, mtr("Warning"), mtr("Choose two different sheets to merge."));
        return;
    }
    QDialog::accept();
}

std::optional<Record> MergeTable::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return mergeparm();
}

} // namespace velmora
