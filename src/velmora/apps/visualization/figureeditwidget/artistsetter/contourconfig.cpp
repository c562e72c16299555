/*
 * Edits contour records by joining a shared colour-map block with rows for the lines and the
 * labels. writesetting() passes the record to colourmap, sets isfill from whether clineparm holds
 * a value, and hides the rows that do not apply. readsetting() starts from colourmap->read() and
 * adds clineparm for line contours and clabelparm when labels are ticked. labelfont_ carries the
 * label font between the two: it starts as the font the row shows, takes the record's font and
 * follows the user's pick.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/contourconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

namespace velmora::figureeditwidget {

namespace {

const QString kClineparm = QStringLiteral("clineparm");
const QString kClabelparm = QStringLiteral("clabelparm");

// A key that is absent or holds nothing counts as absent.
const Value *present(const Record &r, const QString &key)
{
    if (!r.contains(key)) return nullptr;
    const Value &v = r.at(key);
    // The pointer leads into r, so it is good only as long as r is alive and unchanged.
    return v.isNull() ? nullptr : &v;
}

} // namespace

ContourEditer::ContourEditer(const Record &pcmconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    settingparm_ = pcmconfig;
    colourmap = std::make_unique<ColourMapControls>(ColourMapWidgets::of(*this, pcmlabeledit, gridLayout_33, gridLayout_8), this);
    colourmap->refreshAfterLocator = true;
    formLayout->setWidget(14, QFormLayout::FieldRole, colourmap->ylfont);
    formLayout->setWidget(15, QFormLayout::FieldRole, colourmap->ylcolor);
    clabelfont = new Fontlayout;
    formLayout->setWidget(18, QFormLayout::FieldRole, clabelfont);
    // Labels ticked on ("Exist") for a record without them are drawn in the font the
    // row shows, not in an empty font (which fell back to the engine's default).
    labelfont_ = clabelfont->font();
    // readsetting() takes the font from labelfont_, so a pick in the row counts only through this
    // connection.
    connect(clabelfont, &Fontlayout::fontChanged, this, [this](const Record &font) { labelfont_ = font; });
    addShownOptions(clinestyle, linestyle().second);
    connect(clabel_fmt, &QLineEdit::editingFinished, this, &ContourEditer::checkstringvalid);
    clcolor = new ColorLayout(this);
    clcolor->setFixedHeight(25);
    formLayout->setWidget(19, QFormLayout::FieldRole, clcolor);
    // The box clamps to this limit, so a stored width of 12 is shown, and read back, as 10.
    clinewidth->setMaximum(10);
}

// The two lists are matched by position: the code "--" has index 1, which selects "dashed", and
// index 1 gives "--" back. Add or move entries in both.
std::pair<QStringList, QStringList> ContourEditer::linestyle()
{
    return {{QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("-."), QStringLiteral(":"), QStringLiteral("None")},
            {QStringLiteral("Solid"), QStringLiteral("dashed"), QStringLiteral("Dash_dot"), QStringLiteral("Dotted"),
             QStringLiteral("None")}};
}

bool ContourEditer::isNumberFormat(const QString &text) { return formatsOneNumber(text); }

void ContourEditer::checkstringvalid() { checkNumberFormat(clabel_fmt); }

void ContourEditer::writesetting()
{
    const Record &sp = settingparm_;
    colourmap->write(sp);
    if (const Value *lines = present(sp, kClineparm)) {
        const Record &cl = lines->toRecord();
        // Has to be settled before the labels are handled below, since their colour is read only
        // for filled contours.
        isfill = false;
        clinewidth->setValue(cl.at(QStringLiteral("linewidth")).toDouble());
        const Value &style = cl.at(QStringLiteral("linestyle"));
        // A code is a text: no value is no style ("None" is the text).
        const qsizetype at = style.isText() ? linestyle().first.indexOf(style.toString()) : -1;
        // An unknown code stops the call here, when the colour block and the line width are
        // already filled.
        if (at < 0) throw ValueError(QStringLiteral("%1 is no contour line style").arg(style.repr()));
        clinestyle->setCurrentIndex(int(at));
        label_19->hide();
        clcolor->hide();
    } else {
        isfill = true;
        label_19->show();
        clcolor->show();
        for (QWidget *w : {static_cast<QWidget *>(label_18), static_cast<QWidget *>(label_12),
                           static_cast<QWidget *>(label_16), static_cast<QWidget *>(clinestyle),
                           static_cast<QWidget *>(clinewidth)})
            w->hide();
    }
    if (const Value *labels = present(sp, kClabelparm)) {
        const Record &lp = labels->toRecord();
        checkBox_clabelexist->setChecked(true);
        // The font comes back as stored unless the user picks another.
        labelfont_ = lp.at(QStringLiteral("font")).toRecord();
        clabelfont->initFont(labelfont_.value(QStringLiteral("family")), labelfont_.value(QStringLiteral("style")),
                             labelfont_.value(QStringLiteral("weight")), labelfont_.value(QStringLiteral("size")));
        clabel_fmt->setText(lp.at(QStringLiteral("fmt")).asString());
        if (isfill) clcolor->_initsetcolor(lp.at(QStringLiteral("color")));
    } else {
        labelfont_ = clabelfont->font();
        clabel_fmt->setText(QStringLiteral("%g"));
    }
}

Record ContourEditer::readsetting() const
{
    Record result = colourmap->read();
    // Looking the style up with value() gives an empty text instead of failing when no style is
    // selected.
    if (!isfill)
        result.insert(kClineparm, Record{{QStringLiteral("linewidth"), clinewidth->value()},
                                         {QStringLiteral("linestyle"), linestyle().first.value(clinestyle->currentIndex())}});
    // Unticked labels leave clabelparm out altogether, which writesetting() takes as a record
    // without labels.
    if (checkBox_clabelexist->isChecked()) {
        Record lp{{QStringLiteral("font"), labelfont_}, {QStringLiteral("fmt"), clabel_fmt->text()}};
        if (isfill) lp.insert(QStringLiteral("color"), clcolor->color());
        result.insert(kClabelparm, lp);
    }
    return result;
}

void ContourEditer::retranslate()
{
    retranslateForm(this, [this] { Ui_qcsedit::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
