#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTabBar>

namespace velmora::vlmfig {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("Fig2DCore", text); }

constexpr double kLow = -1e49, kHigh = 1e56;

// The values behind the items of the form's lists, whatever language the items show.
const char *const kLineTypes[] = {"VLine", "HLine", "slopeline"};
const char *const kLineBy[] = {"slope", "coord"};
const char *const kLineTrans[] = {"axes", "data"};

QString codeOf(const QComboBox *box, const char *const *codes, int count)
{
    const int i = box->currentIndex();
    return QString::fromLatin1(codes[i >= 0 && i < count ? i : 0]);
}

} // namespace

std::optional<Record> askText(QWidget *parent, std::pair<double, double> point)
{
    Record textparm{{QStringLiteral("model"), Value()}, {QStringLiteral("eventsite"), List{point.first, point.second}}};
    figureeditwidget::MpltextEditer dialog(textparm, parent);
    if (!dialog.getValue()) return std::nullopt;
    return textparm;
}

// ---- infinite line --------------------------------------------------------------------

InfLineDialog::InfLineDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Infinity Line"));
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->hide();
    connect(comboBox_linetype, &QComboBox::currentIndexChanged, this, &InfLineDialog::updatetab);
    connect(comboBox_by, &QComboBox::currentIndexChanged, this, &InfLineDialog::updatelabel);
    label_10->hide();
    parm_y2->hide();
}

void InfLineDialog::updatetab() { tabWidget->setCurrentIndex(comboBox_linetype->currentIndex() == 2 ? 1 : 0); }

void InfLineDialog::updatelabel()
{
    const bool slope = comboBox_by->currentIndex() == 0;
    label_7->setText(slope ? QCoreApplication::translate("InfinityLineForm", "slope")
                           : QCoreApplication::translate("InfinityLineForm", "x2"));
    label_10->setVisible(!slope);
    parm_y2->setVisible(!slope);
}

Record InfLineDialog::getparm() const
{
    if (comboBox_linetype->currentIndex() != 2)
        return Record{{QStringLiteral("linetype"), codeOf(comboBox_linetype, kLineTypes, 3)},
                      {QStringLiteral("pos"), parmpos->value()},
                      {QStringLiteral("min"), parmmin->value()},
                      {QStringLiteral("max"), parmmax->value()}};
    Record r{{QStringLiteral("linetype"), QStringLiteral("slopeline")},
             {QStringLiteral("tansform"), codeOf(comboBox_trans, kLineTrans, 2)},
             {QStringLiteral("by"), codeOf(comboBox_by, kLineBy, 2)},
             {QStringLiteral("xy1"), List{parm_x1->value(), parm_y1->value()}}};
    if (r.at(QStringLiteral("by")).toString() == u"slope") r.insert(QStringLiteral("slope"), parm_x2->value());
    else r.insert(QStringLiteral("xy2"), List{parm_x2->value(), parm_y2->value()});
    return r;
}

void InfLineDialog::accept()
{
    if (comboBox_linetype->currentIndex() == 2 && comboBox_by->currentIndex() != 0 && parm_x1->value() == parm_x2->value()
        && parm_y1->value() == parm_y2->value()) {
        QMessageBox::warning(this, tr2("Infinity Line"), tr2("The two points of the line must differ."));
        return;
    }
    QDialog::accept();
}

std::optional<Record> InfLineDialog::getValue(QWidget *parent)
{
    InfLineDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.getparm();
}

// ---- span -------------------------------------------------------------------------------

InfSpanDialog::InfSpanDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Infinity Span"));
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setWindowModality(Qt::NonModal);
    connect(rb_h, &QRadioButton::toggled, this, &InfSpanDialog::updateui);
    connect(rb_v, &QRadioButton::toggled, this, &InfSpanDialog::updateui);
    rb_v->setChecked(true);
}

void InfSpanDialog::updateui()
{
    // The pair across the span is a fraction of the axes, reset to the whole of it.
    QDoubleSpinBox *lo = xmin, *hi = xmax, *dlo = ymin, *dhi = ymax;
    if (!rb_h->isChecked()) {
        std::swap(lo, dlo);
        std::swap(hi, dhi);
    }
    lo->setValue(0);
    hi->setValue(1);
    lo->setRange(0, 1);
    hi->setRange(0, 1);
    dhi->setRange(kLow, kHigh);
    dlo->setRange(kLow, kHigh);
}

Record InfSpanDialog::getparm() const
{
    return Record{{QStringLiteral("spantype"), rb_v->isChecked() ? QStringLiteral("vspan") : QStringLiteral("hspan")},
                  {QStringLiteral("xmin"), xmin->value()},
                  {QStringLiteral("xmax"), xmax->value()},
                  {QStringLiteral("ymin"), ymin->value()},
                  {QStringLiteral("ymax"), ymax->value()}};
}

std::optional<Record> InfSpanDialog::getValue(QWidget *parent)
{
    InfSpanDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.getparm();
}

} // namespace velmora::vlmfig
