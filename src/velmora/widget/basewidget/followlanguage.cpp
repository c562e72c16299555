#include "velmora/widget/basewidget/followlanguage.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace velmora {

namespace {

// Item roles of their own, clear of the item data the windows keep (Qt::UserRole).
constexpr int kSourceRole = Qt::UserRole + 0x5a0;
constexpr int kContextRole = Qt::UserRole + 0x5a1;

QString shown(const QByteArray &context, const QString &source)
{
    if (context.isEmpty()) return source;
    return QCoreApplication::translate(context.constData(), source.toUtf8().constData());
}

// A spin box's or an editable list's own line edit is not one of the form's.
bool isFormEdit(const QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent);
}

} // namespace

void addShownItem(QComboBox *box, const char *context, const QString &source, const QVariant &data)
{
    const QByteArray ctx = context ? QByteArray(context) : QByteArray();
    box->addItem(shown(ctx, source), data);
    const int i = box->count() - 1;
    box->setItemData(i, source, kSourceRole);
    box->setItemData(i, ctx, kContextRole);
}

void addShownItems(QComboBox *box, const char *context, const QStringList &sources)
{
    for (const QString &s : sources) addShownItem(box, context, s);
}

void relabelItems(QWidget *root)
{
    QList<QComboBox *> boxes = root->findChildren<QComboBox *>();
    if (auto *self = qobject_cast<QComboBox *>(root)) boxes.prepend(self);
    for (QComboBox *box : boxes)
        for (int i = 0; i < box->count(); ++i) {
            const QVariant source = box->itemData(i, kSourceRole);
            if (source.isValid()) box->setItemText(i, shown(box->itemData(i, kContextRole).toByteArray(), source.toString()));
        }
}

void retranslateForm(QWidget *top, const std::function<void()> &retranslateUi)
{
    std::vector<std::pair<QPointer<QLineEdit>, QString>> edits;
    for (QLineEdit *e : top->findChildren<QLineEdit *>())
        if (isFormEdit(e)) edits.emplace_back(e, e->text());
    retranslateUi();
    // Only an edit the form changed gets its text back, so the others keep their undo.
    for (const auto &[edit, text] : edits)
        if (edit && edit->text() != text) edit->setText(text);
    relabelItems(top);
}

} // namespace velmora
