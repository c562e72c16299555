#pragma once
// The form of the audio player (velmora.widget.toolwidget.music): one row of the
// playing position, a position slider, the total length and the play, pause and stop
// buttons (flat, 25 x 25, symbols of the font "Webdings"). Texts in the context
// "Dialog".
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace velmora::music {

class Ui_Dialog {
public:
    QVBoxLayout *verticalLayout;
    QGridLayout *gridLayout;
    QLabel *label;       // the playing position
    QSlider *slider;
    QPushButton *btn_pause;
    QLabel *label_2;     // the total length
    QPushButton *btn_play;
    QPushButton *btn_stop;

    void setupUi(QDialog *Dialog);
    void retranslateUi(QDialog *Dialog);
};

} // namespace velmora::music
