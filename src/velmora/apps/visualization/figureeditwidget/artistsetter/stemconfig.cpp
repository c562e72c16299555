#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::figureeditwidget {

namespace {

const char *const kContext = "stemEditorForm";

const Record &part(const Record &r, const char *key)
{
    const Value &v = r.at(QString::fromLatin1(key));
    if (!v.isRecord()) throw TypeError(QStringLiteral("'%1' must be a record, not %2").arg(QString::fromLatin1(key), v.repr()));
    return v.toRecord();
}

} // namespace

StemEditor::StemEditor(const Record &stemconfig, QWidget *parent) : ArtistEditor(parent)
{
    setObjectName(QString::fromLatin1(kContext));
    resize(400, 538);
    setMinimumSize(400, 0);
    setMaximumSize(450, 600);
    formLayout = new QFormLayout(this);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    QFont heading;
    heading.setBold(true);
    auto tr = [](const char *t) { return QCoreApplication::translate(kContext, t); };
    auto fixed = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        w->setMinimumSize(0, 25);
        w->setMaximumSize(16777215, 25);
    };
    auto labelAt = [&](int row, const char *name, const char *text, bool isHeading = false) {
        auto *l = new QLabel(tr(text), this);
        fixed(l, name);
        if (isHeading) l->setFont(heading);
        formLayout->setWidget(row, QFormLayout::LabelRole, l);
    };
    auto fieldAt = [&](int row, QWidget *w, const char *name) {
        fixed(w, name);
        formLayout->setWidget(row, QFormLayout::FieldRole, w);
    };
    labelAt(0, "label", "Label");
    fieldAt(0, linelabeledit = new QLineEdit(this), "linelabeledit");
    labelAt(1, "splinesLabel_5", "Marker", true);
    labelAt(2, "label_6", "style");
    fieldAt(2, comboBox_markerstyle = new QComboBox(this), "comboBox_markerstyle");
    comboBox_markerstyle->setMaxVisibleItems(10);
    labelAt(3, "label_7", "size");
    fieldAt(3, markersize = new QDoubleSpinBox(this), "markersize");
    labelAt(4, "label_8", "edgewidth");
    fieldAt(4, markeredgewidth = new QDoubleSpinBox(this), "markeredgewidth");
    labelAt(5, "label_9", "edgecolor");
    labelAt(6, "label_10", "facecolor");
    labelAt(7, "label_11", "fillstyle");
    fieldAt(7, comboBox_fs = new QComboBox(this), "comboBox_fs");
    labelAt(8, "splinesLabel_6", "stemline", true);
    labelAt(9, "label_3", "linewidth");
    fieldAt(9, linewidth = new QDoubleSpinBox(this), "linewidth");
    labelAt(10, "label_2", "linestyle");
    fieldAt(10, comboBox_linestyle = new QComboBox(this), "comboBox_linestyle");
    comboBox_linestyle->setMaxVisibleItems(10);
    labelAt(11, "label_13", "color");
    labelAt(12, "splinesLabel_7", "baseline", true);
    labelAt(13, "label_5", "linewidth");
    fieldAt(13, baselinewidth = new QDoubleSpinBox(this), "baselinewidth");
    labelAt(14, "label_4", "linestyle");
    fieldAt(14, comboBox_baselinestyle = new QComboBox(this), "comboBox_baselinestyle");
    comboBox_baselinestyle->setMaxVisibleItems(10);
    labelAt(15, "label_14", "color");
    pbt_applytoall = new QPushButton(tr("Applied to all stem"), this);
    pbt_applytoall->setObjectName(QStringLiteral("pbt_applytoall"));
    formLayout->setWidget(16, QFormLayout::FieldRole, pbt_applytoall);
    setWindowTitle(tr("Form"));

    settingparm_ = stemconfig;
    eccolor = new ColorLayout(this);
    fccolor = new ColorLayout(this);
    formLayout->setWidget(5, QFormLayout::FieldRole, eccolor);
    formLayout->setWidget(6, QFormLayout::FieldRole, fccolor);
    stemlinecolor = new ColorLayout(this);
    baselinecolor = new ColorLayout(this);
    formLayout->setWidget(11, QFormLayout::FieldRole, stemlinecolor);
    formLayout->setWidget(15, QFormLayout::FieldRole, baselinecolor);
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);

    comboBox_linestyle->addItems(linestyle().second);
    comboBox_baselinestyle->addItems(linestyle().second);
    initMarkerCombo(comboBox_markerstyle);
    comboBox_fs->addItems(fillstyle());
}

void StemEditor::writesetting()
{
    const Record &p = settingparm_;
    linelabeledit->setText(p.at(QStringLiteral("label")).asString());
    const Record &m = part(p, "markerparm");
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, m.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(m.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(m.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(m.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(m.at(QStringLiteral("markerfacecolor")));
    comboBox_fs->setCurrentText(m.at(QStringLiteral("fillstyle")).asString());
    const Record &s = part(p, "stemlineparm");
    linewidth->setValue(s.at(QStringLiteral("linewidth")).toDouble());
    comboBox_linestyle->setCurrentIndex(indexOfCode(linestyle().first, s.at(QStringLiteral("linestyle")), "line style"));
    stemlinecolor->setColor(s.at(QStringLiteral("linecolor")));
    const Record &h = part(p, "hlineparm");
    baselinewidth->setValue(h.at(QStringLiteral("linewidth")).toDouble());
    comboBox_baselinestyle->setCurrentIndex(indexOfCode(linestyle().first, h.at(QStringLiteral("linestyle")), "line style"));
    baselinecolor->setColor(h.at(QStringLiteral("linecolor")));
}

Record StemEditor::readsetting() const
{
    const List styles = linestyle().first;
    return Record{
        {QStringLiteral("label"), linelabeledit->text()},
        {QStringLiteral("markerparm"),
         Record{{QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                {QStringLiteral("markersize"), markersize->value()},
                {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                {QStringLiteral("markeredgecolor"), eccolor->color()},
                {QStringLiteral("markerfacecolor"), fccolor->color()},
                {QStringLiteral("fillstyle"), comboBox_fs->currentText()}}},
        {QStringLiteral("stemlineparm"),
         Record{{QStringLiteral("linewidth"), linewidth->value()},
                {QStringLiteral("linestyle"), styles.at(size_t(comboBox_linestyle->currentIndex()))},
                {QStringLiteral("linecolor"), stemlinecolor->color()}}},
        {QStringLiteral("hlineparm"),
         Record{{QStringLiteral("linewidth"), baselinewidth->value()},
                {QStringLiteral("linestyle"), styles.at(size_t(comboBox_baselinestyle->currentIndex()))},
                {QStringLiteral("linecolor"), baselinecolor->color()}}}};
}

} // namespace velmora::figureeditwidget
