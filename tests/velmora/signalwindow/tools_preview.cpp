// Renders the conditioning tools of the sampled-signal window, for looking at them:
// velmora_signaltools_preview <out-prefix> [--chinese] [--dark]
// writes <out-prefix>-denoise.png, -filter.png, -baseline.png, -drop.png, -detrend.png,
// -question.png (another tool asked for while the denoise dialog is open) and -nan.png (a
// filter result that would spread a NaN sample over the trace) and -unstable.png (a
// band-stop of an order that double precision cannot compute) and -editprogress.png (the
// progress dialog of a detrend over a long channel).
#include "signalwin.h"

#include "previewstart.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTranslator>

#include <cmath>
#include <limits>

using namespace velmora;

namespace {

// The window with the open dialog drawn beside it.
void grab(SampleRecordViewer *w, QWidget *dialog, const QString &file)
{
    QCoreApplication::processEvents();
    w->pw->replot();
    const QPixmap win = w->grab();
    const QPixmap dia = dialog ? dialog->grab() : QPixmap();
    QPixmap out(win.width() + dia.width() + 10, std::max(win.height(), dia.height()));
    out.fill(Qt::gray);
    QPainter p(&out);
    p.drawPixmap(0, 0, win);
    if (dialog)
        p.drawPixmap(win.width() + 10, 0, dia);
    p.end();
    out.save(file);
}

// Draws the edit's progress dialog beside the window the moment it is shown.
struct EditProgressGrab : QObject {
    EditProgressGrab(SampleRecordViewer *w, QString file) : w_(w), file_(std::move(file)) { qApp->installEventFilter(this); }
    ~EditProgressGrab() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("editProgress") && !done_) {
            done_ = true;
            auto *d = static_cast<QWidget *>(o);
            d->adjustSize();
            const QPixmap win = w_->grab(), dia = d->grab();
            QPixmap out(win.width() + dia.width() + 10, std::max(win.height(), dia.height()));
            out.fill(Qt::gray);
            QPainter p(&out);
            p.drawPixmap(0, 0, win);
            p.drawPixmap(win.width() + 10, 0, dia);
            p.end();
            out.save(file_);
        }
        return false;
    }
    SampleRecordViewer *w_;
    QString file_;
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator trans;
    const QString prefix = test::startPreview(trans);
    if (prefix.isEmpty())
        return 2;
    std::vector<float> s(20'000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(100 + 0.002 * double(i) + 10 * std::sin(double(i) * 0.01) + double((i * 7919) % 13) - 6.0);
    if (QCoreApplication::arguments().contains(u"--dark")) {
        vlmtheme().style = QStringLiteral("dark");
        qApp->setStyleSheet(vlmtheme().readstyle());
    }
    test::Viewer v(test::samData({{"sweep1", {test::channel("Current", s, 1000)}}}), QSize(900, 500));

    v->actioncontainer.value("actiondenoise")->trigger();
    auto *den = qobject_cast<Denoise *>(v->signaltools->dialog());
    den->comboBox_method->setCurrentText("medfilt");
    den->spinBox_kernelsize->setValue(101);
    den->buttonBox->button(QDialogButtonBox::Apply)->click();
    v->signaltools->waitForTool();
    grab(v.w, den, prefix + "-denoise.png");
    v->actioncontainer.value("actiondfilter")->trigger();   // asks before the denoise dialog goes
    auto *question = v->findChild<QMessageBox *>("closeToolQuestion");
    grab(v.w, question, prefix + "-question.png");
    question->button(QMessageBox::No)->click();
    den->reject();

    v->actioncontainer.value("actiondfilter")->trigger();
    auto *fil = qobject_cast<DataFilter *>(v->signaltools->dialog());
    fil->spinBox_low->setValue(0);
    fil->buttonBox->button(QDialogButtonBox::Apply)->click();   // a wrong value: the message shows
    grab(v.w, fil, prefix + "-filter.png");
    fil->reject();

    v->actioncontainer.value("actionfitbaseline")->trigger();
    auto *bas = qobject_cast<BaselineAdjust *>(v->signaltools->dialog());
    bas->comboBox->setCurrentText("whittaker");
    bas->lineEdit_segment->setText("0");
    bas->buttonBox->button(QDialogButtonBox::Apply)->click();
    v->signaltools->waitForTool();
    grab(v.w, bas, prefix + "-baseline.png");
    bas->reject();

    v->actioncontainer.value("actiondropdata")->trigger();
    v->signaltools->dropDialog()->pushButton->click();
    grab(v.w, v->signaltools->dropDialog(), prefix + "-drop.png");
    v->signaltools->dropDialog()->reject();

    v->actioncontainer.value("actionDetrend")->trigger();
    grab(v.w, v->signaltools->detrendDialog(), prefix + "-detrend.png");
    v->signaltools->detrendDialog()->reject();

    std::vector<float> gap = s;
    gap[3000] = std::numeric_limits<float>::quiet_NaN();
    test::Viewer g(test::samData({{"sweep1", {test::channel("Current", gap, 1000)}}}), QSize(900, 500));
    g->actioncontainer.value("actiondfilter")->trigger();
    auto *nan = qobject_cast<DataFilter *>(g->signaltools->dialog());
    nan->buttonGroup->button(0)->setChecked(true);
    nan->spinBox_high->setValue(50);
    nan->buttonBox->button(QDialogButtonBox::Apply)->click();
    g->signaltools->waitForTool();
    grab(g.w, nan, prefix + "-nan.png");
    nan->reject();

    // A band-stop of order 50 that double precision cannot compute: refused with its order.
    v->actioncontainer.value("actiondfilter")->trigger();
    auto *high = qobject_cast<DataFilter *>(v->signaltools->dialog());
    high->buttonGroup->button(3)->setChecked(true);
    high->spinBox_low->setValue(10);
    high->spinBox_high->setValue(100);
    high->spinBox_order->setValue(50);
    high->buttonBox->button(QDialogButtonBox::Apply)->click();
    v->signaltools->waitForTool();
    grab(v.w, high, prefix + "-unstable.png");
    high->reject();

    // The plot's context menu over the window.
    const QPoint at(v->pw->width() / 3, v->pw->height() / 3);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, v->pw->mapToGlobal(at));
    QApplication::sendEvent(v->pw, &click);
    if (auto *menu = v->findChild<QMenu *>(QStringLiteral("plotContextMenu"))) {
        QCoreApplication::processEvents();
        v->pw->replot();
        QPixmap out = v->grab();
        QPainter p(&out);
        p.drawPixmap(v->pw->mapTo(v.w, at), menu->grab());
        p.end();
        out.save(prefix + "-menu.png");
        menu->close();
    }

    // The progress dialog of a detrend over a long channel, drawn as it is shown.
    {
        std::vector<float> longer(size_t(SampleRecordPanel::kLongEditSamples) + 1);
        for (size_t i = 0; i < longer.size(); ++i)
            longer[i] = float(100 + 10 * std::sin(double(i) * 1e-5) + double((i * 7919) % 13));
        test::Viewer l(test::samData({{"sweep1", {test::channel("Current", std::move(longer), 1000)}}}));
        EditProgressGrab at(l.w, prefix + "-editprogress.png");
        l->actioncontainer.value("actionDetrend")->trigger();
        qobject_cast<QDialog *>(l->signaltools->detrendDialog())->accept();
    }
    return 0;
}
