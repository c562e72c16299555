#pragma once
// The mouse wheel over a long settings form scrolls the form: the lists (combo boxes)
// and number boxes (spin boxes) below a widget take the wheel only while they have
// the keyboard focus, and the wheel no longer gives it to them (a click or Tab does).
// A wheel turned over one of them without the focus goes on to the scroll area around
// it, so scrolling past a list or a number changes neither.
class QWidget;

namespace velmora {

// Guards the lists and number boxes below root (root itself included). Controls made
// later are guarded by calling it again; a control guarded twice is guarded once.
void guardWheel(QWidget *root);

} // namespace velmora
