#pragma once
// The form of a plain window whose content fills it from edge to edge
// (velmora.apps.visualization.figureeditwidget.ui.artistui.canvasfoundation): a
// horizontal layout without margins or spacing holding one vertical layout without
// spacing, into which the window puts what it shows (verticalLayout).
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace velmora {

class Ui_BaseForm {
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout = nullptr;

    void setupUi(QWidget *BaseForm);
    void retranslateUi(QWidget *BaseForm);
};

} // namespace velmora
