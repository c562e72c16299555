// Renders the expression, IV, range, sampling-rate and player dialogs of the
// sampled-signal window, for looking at them:
// velmora_signaltransfer_preview <out-prefix> [--chinese]
// writes <out-prefix>-eval.png, -iv.png, -span.png, -rate.png, -player.png.
#include "previewstart.h"
#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

using namespace velmora;

namespace {

void grab(QWidget *dialog, const QString &file)
{
    dialog->show();
    QCoreApplication::processEvents();
    dialog->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator trans;
    const QString prefix = test::startPreview(trans);
    if (prefix.isEmpty())
        return 2;
    DataEvalDia eval(nullptr, QIcon(), {"Current", "Voltage"});
    eval.lineEdit_expr->setText("Current * 2 + Voltage");
    grab(&eval, prefix + "-eval.png");
    IvCurve iv(nullptr, {"Current", "Voltage"});
    grab(&iv, prefix + "-iv.png");
    DataSelect span;
    grab(&span, prefix + "-span.png");
    SampleRateDialog rate(500'000);
    grab(&rate, prefix + "-rate.png");
    const QString wav = QDir::temp().filePath("velmora-preview.wav");
    SignalTransfer::writeWav(wav, std::vector<std::int16_t>(44100, 0));
    auto *player = new MusicPlayer(wav);
    player->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    grab(player, prefix + "-player.png");
    player->close();
    return 0;
}
