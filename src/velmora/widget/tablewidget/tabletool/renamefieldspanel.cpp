#include "velmora/widget/tablewidget/tabletool/renamefieldspanel.h"

#include <QRegularExpressionValidator>

namespace velmora {

RenameFields::RenameFields(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // getValue runs it with exec, which makes the caller wait all the same.
    setWindowModality(Qt::NonModal);
    const QRegularExpression name(QStringLiteral("^[a-zA-Z_$][a-zA-Z0-9_$]*$"));
    lineEdit_suffix->setValidator(new QRegularExpressionValidator(name, lineEdit_suffix));
    auto *prefixRule = new QRegularExpressionValidator(name, lineEdit_prefix);
    lineEdit_prefix->setValidator(prefixRule);
    // The preset prefix is a translated text. One the field's own rule refuses (the
    // Chinese "新列") could be neither shortened nor extended there, as every key made an
    // invalid text, and went into the names as it stood; the untranslated one stands then.
    QString preset = lineEdit_prefix->text();
    int at = 0;
    if (prefixRule->validate(preset, at) != QValidator::Acceptable) lineEdit_prefix->setText(QStringLiteral("newCol"));
}

Record RenameFields::renameparm() const
{
    Record parm;
    parm.insert(QStringLiteral("index"), Value(radioButton->isChecked() ? QStringLiteral("number") : QStringLiteral("letter")));
    parm.insert(QStringLiteral("prefix"), Value(lineEdit_prefix->text()));
    parm.insert(QStringLiteral("suffix"), Value(lineEdit_suffix->text()));
    return parm;
}

std::optional<Record> RenameFields::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return renameparm();
}

} // namespace velmora
