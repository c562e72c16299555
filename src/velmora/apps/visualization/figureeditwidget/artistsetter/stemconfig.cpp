/*
 * Edits the nested record of a stem plot through a form and four added colour buttons. The
 * constructor only builds the controls and keeps the record; they show its values once
 * writesetting is called. readsetting goes the other way and builds a new record under the same
 * keys, so its result can serve as input again. Styles travel as codes in the record and as rows
 * in the boxes, which ties both methods to the order in which the constructor fills the lists.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/stemconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::figureeditwidget {

namespace {

// Returns a reference into r, valid only while r lives and keeps that entry. Checking the type
// here lets the error name the sub-record, such as "markerparm", instead of failing later on one
// of its fields.
const Record &part(const Record &r, const char *key)
{
    const Value &v = r.at(QString::fromLatin1(key));
    if (!v.isRecord()) throw TypeError(QStringLiteral("'%1' must be a record, not %2").arg(QString::fromLatin1(key), v.repr()));
    return v.toRecord();
}

} // namespace

StemEditor::StemEditor(const Record &stemconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    // Copies the record. The table's make for a shared record replaces this copy with the caller's
    // own right after construction, which works because nothing here reads values from it yet.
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

    // Row n of each style box must stand for code n in the first half of the linestyle() pair,
    // because both reading and writing go by row. Sorting or filtering the items would select the
    // wrong codes.
    addShownOptions(comboBox_linestyle, linestyle().second);
    addShownOptions(comboBox_baselinestyle, linestyle().second);
    initMarkerCombo(comboBox_markerstyle);
    addShownOptions(comboBox_fs, fillstyle());
}

void StemEditor::writesetting()
{
    // Refers to the record held at this moment, so changes made by another holder show on the next
    // call. Values are applied one by one: if one throws, the controls set before it keep their
    // new values.
    const Record &p = settingparm_;
    linelabeledit->setText(p.at(QStringLiteral("label")).asString());
    const Record &m = part(p, "markerparm");
    // Turns the stored code into its row in the marker box, the reverse of the lookup in
    // readsetting.
    comboBox_markerstyle->setCurrentIndex(indexOfCode(markerstyle().first, m.at(QStringLiteral("markerstyle")), "marker"));
    markersize->setValue(m.at(QStringLiteral("markersize")).toDouble());
    markeredgewidth->setValue(m.at(QStringLiteral("markeredgewidth")).toDouble());
    eccolor->_initsetcolor(m.at(QStringLiteral("markeredgecolor")));
    fccolor->_initsetcolor(m.at(QStringLiteral("markerfacecolor")));
    selectNamed(comboBox_fs, fillstyle(), m.at(QStringLiteral("fillstyle")).asString());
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
    // The stem lines and the base line share this code list. Row 2 in either box, for example,
    // yields styles.at(2).
    const List styles = linestyle().first;
    // Built from the controls alone: a key of settingparm_ that is not listed here does not carry
    // over. A new field needs the same key here and in writesetting.
    return Record{
        {QStringLiteral("label"), linelabeledit->text()},
        {QStringLiteral("markerparm"),
         Record{{QStringLiteral("markerstyle"), markerstyle().first.at(size_t(comboBox_markerstyle->currentIndex()))},
                {QStringLiteral("markersize"), markersize->value()},
                {QStringLiteral("markeredgewidth"), markeredgewidth->value()},
                {QStringLiteral("markeredgecolor"), eccolor->color()},
                {QStringLiteral("markerfacecolor"), fccolor->color()},
                {QStringLiteral("fillstyle"), namedValue(comboBox_fs, fillstyle())}}},
        {QStringLiteral("stemlineparm"),
         Record{{QStringLiteral("linewidth"), linewidth->value()},
                {QStringLiteral("linestyle"), styles.at(size_t(comboBox_linestyle->currentIndex()))},
                {QStringLiteral("linecolor"), stemlinecolor->color()}}},
        {QStringLiteral("hlineparm"),
         Record{{QStringLiteral("linewidth"), baselinewidth->value()},
                {QStringLiteral("linestyle"), styles.at(size_t(comboBox_baselinestyle->currentIndex()))},
                {QStringLiteral("linecolor"), baselinecolor->color()}}}};
}

void StemEditor::retranslate()
{
    // The form's retranslateUi is handed over as a callback, not called directly, so that what the
    // controls hold outlasts the change of texts.
    retranslateForm(this, [this] { Ui_stemEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
