#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/toolwidget/warningtext.h"

#include <QAudioDevice>
#include <QLoggingCategory>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(playerlog, "velmora.widget.toolwidget.musicplayer")

QString trp(const char *text) { return QCoreApplication::translate("MusicPlayer", text); }

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Qt Multimedia chooses its backend once, at its first use.
void chooseBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

QString convertMillis(qint64 millis)
{
    const qint64 seconds = floorDiv(millis, 1000);
    const qint64 ms = millis - seconds * 1000;
    const qint64 minutes = floorDiv(seconds, 60);
    const qint64 s = seconds - minutes * 60;
    auto two = [](qint64 v) {
        const QString t = QString::number(v);
        return v >= 0 && t.size() < 2 ? QStringLiteral("0") + t : t;
    };
    return two(minutes) + QLatin1Char(':') + two(s) + QLatin1Char('.') + QString::number(ms);
}

MusicPlayer::MusicPlayer(const QString &flie, QWidget *parent)
    : QDialog(parent), file(flie)
{
    chooseBackend();
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Play Data as Music"));
    // Without the symbol font the buttons show the symbols themselves.
    if (!QFontDatabase::families().contains(QStringLiteral("Webdings"))) {
        for (QPushButton *b : {btn_play, btn_pause, btn_stop})
            b->setFont(QFont());
        btn_play->setText(QStringLiteral("\u25B6"));
        btn_pause->setText(QStringLiteral("\u2016"));
        btn_stop->setText(QStringLiteral("\u25A0"));
    }
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    setWarningText(messageLabel, QStringLiteral("#b00020"));
    messageLabel->hide();
    verticalLayout->addWidget(messageLabel);

    mediaPlayer = new QMediaPlayer;
    audiooutput = new QAudioOutput;
    mediaPlayer->setAudioOutput(audiooutput);
    // A sound that cannot be played is said, not left to a silent Play button. The
    // player reports a file it cannot open (a name that is gone, no sound in it) while
    // the source is set, so the report is taken from then on.
    connect(mediaPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        showProblem([text] { return trp("The sound cannot be played: %1").arg(text); });
    });
    // The FFmpeg player opens a local file under its name in Latin-1, so a name with
    // other letters (a recording named in Chinese) was "not found" and never played:
    // such a file is handed to it open, under its own name.
    source_.setFileName(file);
    bool plain = true;
    for (const QChar c : QFileInfo(file).absoluteFilePath())
        plain = plain && c.unicode() < 0x80;
    if (!plain && source_.open(QIODevice::ReadOnly))
        mediaPlayer->setSourceDevice(&source_, QUrl::fromLocalFile(file));
    else
        mediaPlayer->setSource(QUrl::fromLocalFile(file));
    audiooutput->setVolume(1.0f);   // full volume
    connect(btn_play, &QPushButton::clicked, this, &MusicPlayer::play);
    connect(btn_pause, &QPushButton::clicked, mediaPlayer, &QMediaPlayer::pause);
    connect(btn_stop, &QPushButton::clicked, mediaPlayer, &QMediaPlayer::stop);
    totaltime = mediaPlayer->duration();
    connect(mediaPlayer, &QMediaPlayer::positionChanged, this, [this] { updatelabel(); });
    connect(slider, &QSlider::sliderReleased, this, &MusicPlayer::updateposition);
    // The length is known only once the file is read; until then it is 0.
    connect(mediaPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
        totaltime = d;
        label_2->setText(convertMillis(totaltime));
    });

    if (!mediaPlayer->isAvailable())
        showProblem([this] {
            return trp("The sound cannot be played: Qt Multimedia has no media backend here. The file is kept "
                       "at %1.").arg(file);
        });
    else if (QMediaDevices::audioOutputs().isEmpty() && !problem_)   // a file it cannot open is said first
        showNoDevice();
}

void MusicPlayer::showNoDevice()
{
    showProblem([this] {
        return trp("The sound cannot be played: this computer has no audio output device. The file is kept "
                   "at %1.").arg(file);
    });
}

MusicPlayer::~MusicPlayer()
{
    mediaPlayer->stop();
    delete mediaPlayer;
    delete audiooutput;
}

void MusicPlayer::showProblem(std::function<QString()> text)
{
    problem_ = std::move(text);
    messageLabel->setText(problem_());
    messageLabel->show();
    for (QPushButton *b : {btn_play, btn_pause, btn_stop})
        b->setEnabled(false);
    slider->setEnabled(false);
    adjustSize();
}

QString MusicPlayer::message() const { return messageLabel->isVisible() ? messageLabel->text() : QString(); }

void MusicPlayer::play()
{
    qCInfo(playerlog) << "play: state" << mediaPlayer->playbackState() << "duration" << mediaPlayer->duration();
    // Qt's FFmpeg player ends the whole program when it is asked to play with no audio
    // output device left (the only one unplugged since the dialog opened): that is said
    // instead, and nothing is played.
    if (QMediaDevices::audioOutputs().isEmpty())
        showNoDevice();
    else
        mediaPlayer->play();
    totaltime = mediaPlayer->duration();
    label_2->setText(convertMillis(totaltime));
}

std::optional<int> MusicPlayer::sliderValueAt(qint64 position, qint64 total)
{
    if (total == 0)
        return std::nullopt;
    return int(double(position) / double(total) * 100);
}

qint64 MusicPlayer::positionAt(int value, qint64 total) { return qint64(double(value) / 100 * double(total)); }

void MusicPlayer::updatelabel()
{
    label->setText(convertMillis(mediaPlayer->position()));
    // While the user holds the handle it stays where it is dragged: a position report
    // used to put it back under the mouse, so that letting go sought to where the sound
    // already was instead of where it was let go.
    if (slider->isSliderDown())
        return;
    if (const std::optional<int> v = sliderValueAt(mediaPlayer->position(), totaltime))
        slider->setValue(*v);
}

void MusicPlayer::updateposition()
{
    const qint64 to = positionAt(slider->value(), totaltime);
    // Qt's FFmpeg player, moved back while it plays, stalls there: the sound stops and
    // the time stands still while it says it plays. Moved while paused it goes on from
    // there, so a seek during play pauses around the move.
    if (mediaPlayer->playbackState() == QMediaPlayer::PlayingState) {
        mediaPlayer->pause();
        mediaPlayer->setPosition(to);
        mediaPlayer->play();
        return;
    }
    mediaPlayer->setPosition(to);
}

int MusicPlayer::getCurrentMediaLength() const { return slider->maximum(); }

void MusicPlayer::changeEvent(QEvent *event)
{
    // The player stays open beside the window: its message follows a switch of the
    // language.
    if (event->type() == QEvent::LanguageChange && problem_)
        messageLabel->setText(problem_());
    QDialog::changeEvent(event);
}

void MusicPlayer::closeEvent(QCloseEvent *event)
{
    mediaPlayer->stop();
    event->accept();
}

} // namespace velmora
