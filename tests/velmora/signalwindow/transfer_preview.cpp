// Renders the expression, IV, range, sampling-rate and player dialogs of the
// sampled-signal window, for looking at them:
// velmora_signaltransfer_preview <out-prefix> [--chinese] [--dark]
// writes <out-prefix>-eval.png, -evalfunctions.png (its function menu), -iv.png, -span.png, -rate.png, -player.png, and the
// figures of "PSD" and "superlets" (-psd.png, -timefreq.png). --dark shows the dialogs
// in the dark theme, as the main window gives it to windows of their own.
#include "previewstart.h"
#include "velmora/ui/stylesheet/theme.h"
#include "core/ndarray.h"
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <cmath>

using namespace velmora;

namespace {

void grab(QWidget *dialog, const QString &file)
{
    if (QCoreApplication::arguments().contains(u"--dark")) {
        vlmtheme().style = QStringLiteral("dark");
        dialog->setStyleSheet(vlmtheme().readstyle());
    }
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
    eval.funmenu->popup(eval.mapToGlobal(QPoint(0, 0)));
    grab(eval.funmenu, prefix + "-evalfunctions.png");
    eval.funmenu->close();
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

    // A 1 kHz tone with noise at 20 kHz, drawn as the main window draws the two figures.
    std::vector<double> tone(4000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 100 + 5 * std::sin(2 * M_PI * 1000 * double(i) / 20000) + std::sin(double(i * i % 97));
    const VlmArray sheet = SignalTransfer::psdSheet(NdArray::fromVector(tone), 20000, "pA");
    const auto &figures = visualization::figattrsnew();
    std::unique_ptr<vlmfig::FigureDocument> psd = figures.make("LineChart1ax");
    figures.plot("LineChart1ax", *psd, vlmfig::RoleData{{"X", {*sheet["A"]}}, {"Y", {*sheet["B"]}}});
    grab(psd.get(), prefix + "-psd.png");
    const SuperletMap map = superletsrun(tone, 20000,
                                         Record{{"ds", 1000}, {"endfs", 5000}, {"basenorm", true}, {"adaptive", true},
                                                {"order_max", 30}, {"order_min", 1}, {"c_1", 5}});
    vlmfig::TimeFreqData data;
    data.ampls = map.rows();
    data.extent = map.extent;
    data.y = tone;
    data.fs = 20000;
    std::unique_ptr<vlmfig::FigureDocument> timefreq = figures.make("TimeFreq");
    figures.plot("TimeFreq", *timefreq, data);
    grab(timefreq.get(), prefix + "-timefreq.png");
    return 0;
}
