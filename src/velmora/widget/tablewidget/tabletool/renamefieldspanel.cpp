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
    lineEdit_prefix->setValidator(new QRegularExpressionValidator(name, lineEdit_prefix));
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
