#pragma once
// Settings forms that follow a switch of the interface language while they are open.
// A form's retranslateUi sets its captions anew, but two things it would get wrong:
// the texts of list items a window adds itself (they are not in the form), and the
// start texts the form gives its line edits (a number format such as "%g"), which
// retranslateUi would put back over what the user or the record has put there since.
// retranslateForm runs retranslateUi with both taken care of. GUI thread only.
#include <QStringList>
#include <QVariant>

#include <functional>

class QComboBox;
class QWidget;

namespace velmora {

// Adds an item whose text is source in the language of the moment (translated under
// context; with no context the text as it is), with data as its item data. The item
// keeps its source, so relabelItems shows it again after a switch of the language.
void addShownItem(QComboBox *box, const char *context, const QString &source, const QVariant &data = {});
void addShownItems(QComboBox *box, const char *context, const QStringList &sources);
// Every item below root (root included) that keeps its source shows it in the
// language of the moment; the current item and the item data stay.
void relabelItems(QWidget *root);
// Runs a form's retranslateUi on the widgets below top: the line edits keep the texts
// they held, and the items that keep their source are relabelled.
void retranslateForm(QWidget *top, const std::function<void()> &retranslateUi);

} // namespace velmora
