#pragma once
// Return on an entry a line's completer offers only puts it in. The completer hands
// the key on to the line, and a line in a dialog accepts the dialog on Return: the bare
// entry became the dialog's answer and the text begun was gone.
class QLineEdit;

namespace velmora {

// Makes Return (and Enter) on an entry of the line's completer pop-up set the line's
// text to that entry and end there, the dialog left open. The filter lives as long as
// the line; a line without a completer is left as it is.
void completeOnReturn(QLineEdit *line);

} // namespace velmora
