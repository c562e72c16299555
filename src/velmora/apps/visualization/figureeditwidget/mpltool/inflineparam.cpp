/*
 * Collects the settings of a vertical, horizontal or sloped reference line and hands them back as
 * a record. The line type picks one of two form pages, and on the sloped page a second list
 * decides whether the line is given by a slope or by a second point. OK passes through accept(),
 * which can keep the dialog open; getValue() reads the fields only after an accepted exec().
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/inflineparam.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTabBar>

namespace velmora::figureeditwidget {

namespace {

QString tr2(const char *text) { return QCoreApplication::translate("Fig2DCore", text); }

// The values behind the items of the form's lists, whatever language the items show.
const char *const kLineTypes[] = {"VLine", "HLine", "slopeline"};
const char *const kLineBy[] = {"slope", "coord"};
const char *const kLineTrans[] = {"axes", "data"};

// The item order in the form must match the code arrays, and count must be the array's length. No
// selection (index -1) or an index past the end gives the first code.
QString codeOf(const QComboBox *box, const char *const *codes, int count)
{
    const int i = box->currentIndex();
    return QString::fromLatin1(codes[i >= 0 && i < count ? i : 0]);
}

} // namespace

InfinityLineparm::InfinityLineparm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QStringLiteral("Infinity Line"));
    setWindowIcon(QIcon(QStringLiteral(":/blue/line_blue.svg")));
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->hide();
    connect(comboBox_linetype, &QComboBox::currentIndexChanged, this, &InfinityLineparm::updatetab);
    connect(comboBox_by, &QComboBox::currentIndexChanged, this, &InfinityLineparm::updatelabel);
    // Nothing has changed the list yet, so updatelabel() has not run; the second y field is hidden
    // here to match the slope choice at index 0.
    label_10->hide();
    parm_y2->hide();
}

void InfinityLineparm::updatetab() { tabWidget->setCurrentIndex(comboBox_linetype->currentIndex() == 2 ? 1 : 0); }

void InfinityLineparm::updatelabel()
{
    const bool slope = comboBox_by->currentIndex() == 0;
    label_7->setText(slope ? QCoreApplication::translate("InfinityLineForm", "slope")
                           : QCoreApplication::translate("InfinityLineForm", "x2"));
    label_10->setVisible(!slope);
    parm_y2->setVisible(!slope);
}

Record InfinityLineparm::getparm() const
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
    // parm_x2 serves both modes: with 2 in it, "slope" stores slope 2, while "coord" with 5 in
    // parm_y2 stores xy2 as [2, 5].
    if (r.at(QStringLiteral("by")).toString() == u"slope") r.insert(QStringLiteral("slope"), parm_x2->value());
    else r.insert(QStringLiteral("xy2"), List{parm_x2->value(), parm_y2->value()});
    return r;
}

void InfinityLineparm::accept()
{
    // Only two equal points leave the direction undefined: (1, 2) and (1, 5) pass as a vertical
    // line. With a slope, one point is enough, so nothing is checked.
    if (comboBox_linetype->currentIndex() == 2 && comboBox_by->currentIndex() != 0 && parm_x1->value() == parm_x2->value()
        && parm_y1->value() == parm_y2->value()) {
        QMessageBox::warning(this, tr2("Infinity Line"), tr2("The two points of the line must differ."));
        return;
    }
    QDialog::accept();
}

std::optional<Record> InfinityLineparm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

std::optional<Record> InfinityLineparm::getValue(QWidget *parent)
{
    return InfinityLineparm(parent).getValue();
}

} // namespace velmora::figureeditwidget
