#pragma once
// Message boxes wide enough for their title.
//
// Qt sizes a message box by its text and buttons and leaves the title a margin of a
// few pixels only; a window manager then shortens a title longer than the text to
// "...", and a translated title (Chinese in a wider font) more often still. The box is
// widened, when it is shown, to the width of its title in the title-bar font plus the
// room the window's icon and buttons take, up to the width of its screen.
class QApplication;
class QMessageBox;

namespace velmora {

// The width a message box needs to show its whole title.
int messageBoxTitleWidth(const QMessageBox *box);

// Widens the box to messageBoxTitleWidth; a box wide enough already stays as it is.
// Again after a change of title it takes the new title's width.
void fitMessageBoxTitle(QMessageBox *box);

// Fits every message box of the application, Qt's static ones included, when it is
// shown. Installing it again does nothing.
void installMessageBoxTitleFit(QApplication *app);

} // namespace velmora
