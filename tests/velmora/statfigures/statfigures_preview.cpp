// Renders the distribution figure window, its settings dialog and the nanopore summary
// figure for looking at them (under xvfb-run or the offscreen platform):
//     statfigures_preview <out-prefix> [--chinese]
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"

#include "plot/figurecanvas.h"

#include <QApplication>
#include <QTranslator>

#include <cmath>

using namespace velmora;

namespace {

VlmArray sheet()
{
    std::vector<double> current, time;
    QStringList pore;
    for (int i = 0; i < 300; ++i) {
        current.push_back(-40 - 15 * std::sin(i * 0.37) - (i % 3) * 8);
        time.push_back(0.2 + std::fabs(std::cos(i * 0.11)) * (1 + i % 4));
        pore << (i % 2 ? QStringLiteral("pore A") : QStringLiteral("pore B"));
    }
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::Column::float64(current)},
                                                                {frame::Scalar("B"), frame::Column::float64(time)},
                                                                {frame::Scalar("C"), frame::Column::texts(pore)}})));
    s.setNames(QStringList{QStringLiteral("Current"), QStringLiteral("Time"), QStringLiteral("pore")});
    return s;
}

void settle(QWidget *w)
{
    w->show();
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator zh;
    if (argc > 2 && QString::fromLatin1(argv[2]) == u"--chinese") {
        if (zh.load(QStringLiteral(":/lang/zh-CN.qm"))) app.installTranslator(&zh);
    }
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("statfig");

    snsfig::Displot probe;
    probe.data = sheet();
    probe.prepareparm();
    {
        figureeditwidget::SNSDISEditer dialog(nullptr, probe.displotsetting);
        dialog.combox_hue->setCurrentText(QStringLiteral("pore"));
        settle(&dialog);
        dialog.grab().save(prefix + QStringLiteral("_dialog.png"));
    }
    snsfig::Displot::askOptions() = [](QWidget *, const Record &setting) {
        figureeditwidget::SNSDISEditer d(nullptr, setting);
        d.combox_hue->setCurrentText(QStringLiteral("pore"));
        d.checkBox_rugshow->setChecked(true);
        return std::optional<Record>(d.readsetting());
    };
    auto *dis = new snsfig::Displot;
    dis->_plot(vlmfig::BuilderData(sheet()));
    dis->setWindowTitle(QStringLiteral("displot1"));
    dis->resize(700, 600);
    settle(dis);
    dis->grab().save(prefix + QStringLiteral("_displot.png"));

    auto *summary = new specialfig::VerovudaVuvo;
    VlmArray s = sheet();
    s.setColumns(s.names());
    summary->plotTable(s.data());
    summary->setWindowTitle(QStringLiteral("infofig_1"));
    settle(summary);
    summary->grab().save(prefix + QStringLiteral("_summary.png"));

    for (vlmfig::FigureDocument *w : {static_cast<vlmfig::FigureDocument *>(dis), static_cast<vlmfig::FigureDocument *>(summary)}) {
        w->closewithoutconfirm = true;
        w->close();
    }
    return 0;
}
