#pragma once
// Warning and error texts of a window in the current theme's warning colour
// (VlmTheme::warningtext), also after a switch of theme: the label takes the colour
// anew whenever a style sheet change reaches it, as a switch of theme does in every
// window that follows it.
class QLabel;
class QString;

namespace velmora {

// Shows `label`'s text as a warning: in `lightColour` in the light themes, in the
// dark themes' warning red in the dark ones, following later switches of theme.
// An empty `lightColour` returns the label to the theme's ordinary text colour.
void setWarningText(QLabel *label, const QString &lightColour);

} // namespace velmora
