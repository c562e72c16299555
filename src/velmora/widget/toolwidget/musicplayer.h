#pragma once
// The audio player (velmora.widget.toolwidget.musicplayer): plays a sound file that the
// sampled-signal window wrote, through Qt Multimedia (FFmpeg backend unless
// QT_MEDIA_BACKEND names another), with play, pause and stop, the elapsed and total
// time, and a slider that follows the position and seeks where it is let go.
//
// - "Play Data as Music", deleted on close; closing stops the sound.
// - The slider holds the position in whole percent of the total time; with no total
//   time known yet it stays where it is and a seek goes to 0. While its handle is held
//   the position reports leave it where the user drags it. A seek while the sound plays
//   pauses around the move (Qt's FFmpeg player stalled where it was moved).
// - Where nothing can be played (no audio output device, no media backend, a file the
//   backend cannot read) the dialog says why in its message line and the buttons that
//   could not work are disabled; the file stays where it was written. The message
//   follows a switch of the interface language. Play checks for a device again (the
//   only one may have been unplugged since the dialog opened). A file it cannot open
//   is said before a missing device.
// - A file whose path holds other letters than ASCII is handed to the player open (the
//   FFmpeg player takes a path in Latin-1 and did not find it); any other by its path.
//
// GUI thread only.
#include "velmora/widget/toolwidget/music.h"

#include <QDialog>
#include <QFile>
#include <QMediaPlayer>
#include <QString>

#include <functional>
#include <optional>

class QAudioOutput;
class QLabel;

namespace velmora {

// "mm:ss.ms": whole minutes (at least two digits, no hours), seconds (two digits) and
// the milliseconds without fill, by floor division (-1 gives "-1:59.999").
QString convertMillis(qint64 millis);

class MusicPlayer : public QDialog, public music::Ui_Dialog {
    Q_OBJECT
public:
    explicit MusicPlayer(const QString &flie, QWidget *parent = nullptr);
    ~MusicPlayer() override;

    QString file;
    QMediaPlayer *mediaPlayer;
    QAudioOutput *audiooutput;
    qint64 totaltime = 0;
    // Why the sound cannot be played, empty while it can (shown under the controls).
    QLabel *messageLabel;

    void updatelabel();
    void updateposition();
    QMediaPlayer::PlaybackState states() const { return mediaPlayer->playbackState(); }
    void play();
    int getCurrentMediaLength() const;
    qint64 getCurrentMediaPosition() const { return mediaPlayer->position(); }
    // The message line's text.
    QString message() const;

    // The slider value of a position: trunc(position / total x 100); nothing while the
    // total is 0.
    static std::optional<int> sliderValueAt(qint64 position, qint64 total);
    // The position of a slider value: trunc(value / 100 x total) milliseconds.
    static qint64 positionAt(int value, qint64 total);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Shows the message the function gives (again at a switch of the language) and
    // disables the controls.
    void showProblem(std::function<QString()> text);
    // The problem of a computer without an audio output device.
    void showNoDevice();
    std::function<QString()> problem_;
    // The file handed to the player open, where its name would not reach it.
    QFile source_;
};

} // namespace velmora
