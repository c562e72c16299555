#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::figureeditwidget {

namespace {

template <class W>
W *row25(QWidget *top, const char *name)
{
    auto *w = new W(top);
    w->setObjectName(QString::fromLatin1(name));
    w->setMinimumSize(0, 25);
    w->setMaximumSize(16777215, 25);
    return w;
}

QFont headingFont()
{
    QFont f;
    f.setBold(true);
    return f;
}

} // namespace

LineRows::LineRows(QWidget *top, QFormLayout *form, const char *ctx) : context(ctx)
{
    auto put = [form](int row, QWidget *labelw, QWidget *field) {
        form->setWidget(row, QFormLayout::LabelRole, labelw);
        if (field) form->setWidget(row, QFormLayout::FieldRole, field);
    };
    label = row25<QLabel>(top, "label");
    linelabeledit = row25<QLineEdit>(top, "linelabeledit");
    put(0, label, linelabeledit);
    splinesLabel_4 = row25<QLabel>(top, "splinesLabel_4");
    splinesLabel_4->setFont(headingFont());
    put(1, splinesLabel_4, nullptr);
    label_3 = row25<QLabel>(top, "label_3");
    linewidth = row25<QDoubleSpinBox>(top, "linewidth");
    put(2, label_3, linewidth);
    label_2 = row25<QLabel>(top, "label_2");
    comboBox_linestyle = row25<QComboBox>(top, "comboBox_linestyle");
    comboBox_linestyle->setMaxVisibleItems(10);
    put(3, label_2, comboBox_linestyle);
    label_4 = row25<QLabel>(top, "label_4");
    comboBox_drawstyle = row25<QComboBox>(top, "comboBox_drawstyle");
    comboBox_drawstyle->setMaxVisibleItems(10);
    put(4, label_4, comboBox_drawstyle);
    label_5 = row25<QLabel>(top, "label_5");
    put(5, label_5, nullptr);
    splinesLabel_5 = row25<QLabel>(top, "splinesLabel_5");
    splinesLabel_5->setFont(headingFont());
    put(6, splinesLabel_5, nullptr);
    label_6 = row25<QLabel>(top, "label_6");
    comboBox_markerstyle = row25<QComboBox>(top, "comboBox_markerstyle");
    comboBox_markerstyle->setMaxVisibleItems(10);
    put(7, label_6, comboBox_markerstyle);
    label_7 = row25<QLabel>(top, "label_7");
    markersize = row25<QDoubleSpinBox>(top, "markersize");
    put(8, label_7, markersize);
    label_8 = row25<QLabel>(top, "label_8");
    markeredgewidth = row25<QDoubleSpinBox>(top, "markeredgewidth");
    put(9, label_8, markeredgewidth);
    label_9 = row25<QLabel>(top, "label_9");
    put(10, label_9, nullptr);
    label_10 = row25<QLabel>(top, "label_10");
    put(11, label_10, nullptr);
    label_11 = row25<QLabel>(top, "label_11");
    comboBox_fs = row25<QComboBox>(top, "comboBox_fs");
    comboBox_fs->setMaxVisibleItems(10);
    put(12, label_11, comboBox_fs);
    linecolor = new ColorLayout(top);
    eccolor = new ColorLayout(top);
    fccolor = new ColorLayout(top);
    form->setWidget(5, QFormLayout::FieldRole, linecolor);
    form->setWidget(10, QFormLayout::FieldRole, eccolor);
    form->setWidget(11, QFormLayout::FieldRole, fccolor);
    initLineCombos(comboBox_linestyle, comboBox_drawstyle, comboBox_markerstyle, comboBox_fs);
    retranslate();
}

void LineRows::retranslate()
{
    auto tr = [this](const char *t) { return QCoreApplication::translate(context, t); };
    label->setText(tr("Label"));
    splinesLabel_4->setText(tr("Line"));
    label_3->setText(tr("linewidth"));
    label_2->setText(tr("linestyle"));
    label_4->setText(tr("drawstyle"));
    label_5->setText(tr("color"));
    splinesLabel_5->setText(tr("Marker"));
    label_6->setText(tr("style"));
    label_7->setText(tr("size"));
    label_8->setText(tr("edgewidth"));
    label_9->setText(tr("edgecolor"));
    label_10->setText(tr("facecolor"));
    label_11->setText(tr("fillstyle"));
}

void LineRows::write(const Record &p)
{
    linelabeledit->setText(p.at(QStringLiteral("linelabel")).asString());
    linewidth->setValue(p.at(QStringLiteral("linewidth")).toDouble());
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, p.at(QStringLiteral("linestyle")), "line style"));
    const QStringList draws = drawstyle();
    comboBox_drawstyle->setCurrentIndex(indexOfCode(List(draws.begin(), draws.end()), p.at(QStringLiteral("drawstyle")), "draw style"));
    linecolor->_initsetcolor(p.at(QStringLiteral("linecolor")));
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, p.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(p.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(p.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(p.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(p.at(QStringLiteral("markerfacecolor")));
    comboBox_fs->setCurrentText(p.at(QStringLiteral("fillstyle")).asString());
}

Record LineRows::read() const
{
    return Record{{QStringLiteral("linelabel"), linelabeledit->text()},
                  {QStringLiteral("linewidth"), linewidth->value()},
                  {QStringLiteral("linestyle"), linestyle().first.at(size_t(comboBox_linestyle->currentIndex()))},
                  {QStringLiteral("drawstyle"), drawstyle().at(comboBox_drawstyle->currentIndex())},
                  {QStringLiteral("linecolor"), linecolor->color()},
                  {QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                  {QStringLiteral("markersize"), markersize->value()},
                  {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                  {QStringLiteral("markeredgecolor"), eccolor->color()},
                  {QStringLiteral("markerfacecolor"), fccolor->color()},
                  {QStringLiteral("fillstyle"), comboBox_fs->currentText()}};
}

LineEditor::LineEditor(const Record &lineconfig, QWidget *parent) : ArtistEditor(parent)
{
    setObjectName(QStringLiteral("LineEditorForm"));
    resize(400, 469);
    setMinimumSize(400, 0);
    setMaximumSize(450, 469);
    formLayout = new QFormLayout(this);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    rows_ = std::make_unique<LineRows>(this, formLayout, "LineEditorForm");
    rows = rows_.get();
    pbt_applytoall = row25<QPushButton>(this, "pbt_applytoall");
    formLayout->setWidget(13, QFormLayout::SpanningRole, pbt_applytoall);
    setWindowTitle(QCoreApplication::translate("LineEditorForm", "Form"));
    pbt_applytoall->setText(QCoreApplication::translate("LineEditorForm", "Applied to all Lines"));
    settingparm_ = lineconfig;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineEditor::writesetting() { rows_->write(settingparm_); }

Record LineEditor::readsetting() const { return rows_->read(); }

} // namespace velmora::figureeditwidget
