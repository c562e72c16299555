/*
 * Edits a line together with the colour of its band. The line part passes through LineRows
 * unchanged in form, while the fill part is reduced to one colour picker. The stored record is
 * needed for reading as well as for showing, because readsetting() takes "exist" from it and not
 * from a control.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "plot/colors.h"

#include <QGridLayout>
#include <QPushButton>

namespace velmora::figureeditwidget {

LineshadeEditor::LineshadeEditor(const Record &lineshadeconfig, QWidget *parent) : ArtistEditor(parent)
{
    setupUi(this);
    rows_ = std::make_unique<LineRows>(this, static_cast<Ui_LineshadeEditorForm &>(*this));
    rows = rows_.get();
    pgfc = new ColorLayout(this);
    gridLayout->addWidget(pgfc, 0, 1, 1, 1);
    settingparm_ = lineshadeconfig;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineshadeEditor::writesetting()
{
    const Value &lp = settingparm_.at(QStringLiteral("lineparm"));
    // The kind is checked before the conversion, so that a malformed record is reported with the
    // name of the key at fault. The line rows are already filled when a fill part fails its check.
    if (!lp.isRecord()) throw TypeError(QStringLiteral("'lineparm' must be a record, not %1").arg(lp.repr()));
    rows_->write(lp.toRecord());
    const Value &fp = settingparm_.at(QStringLiteral("fillparm"));
    if (!fp.isRecord()) throw TypeError(QStringLiteral("'fillparm' must be a record, not %1").arg(fp.repr()));
    const Record &fill = fp.toRecord();
    const Value &pg = fill.at(QStringLiteral("pgparm"));
    if (!pg.isRecord()) throw TypeError(QStringLiteral("'pgparm' must be a record, not %1").arg(pg.repr()));
    pgfc->setColor(pg.toRecord().at(QStringLiteral("fc")));
    if (!fill.at(QStringLiteral("exist")).truthy()) pgfc->setEnabled(false);
}

Record LineshadeEditor::readsetting() const
{
    // Read first because the branch without a band takes its colour from this result, so the band
    // follows a line colour edited in the dialog.
    const Record lineparm = rows_->read();
    const Value &fp = settingparm_.at(QStringLiteral("fillparm"));
    if (!fp.isRecord()) throw TypeError(QStringLiteral("'fillparm' must be a record, not %1").arg(fp.repr()));
    Record fill;
    if (fp.toRecord().at(QStringLiteral("exist")).truthy()) {
        const QString fc = pgfc->color();
        // Alpha comes from the picked colour, not from the stored "alpha": "#1f77b433" ends in hex
        // 33, which is 51, and 51 / 255 gives 0.2. The colour text is still stored whole beside
        // it.
        const plot::Rgba c = plot::to_rgba(Value(fc));
        fill = Record{{QStringLiteral("exist"), true},
                      {QStringLiteral("pgparm"), Record{{QStringLiteral("fc"), fc}, {QStringLiteral("alpha"), c.a}}}};
    } else {
        fill = Record{{QStringLiteral("exist"), false},
                      {QStringLiteral("pgparm"),
                       Record{{QStringLiteral("alpha"), 0.2}, {QStringLiteral("fc"), lineparm.at(QStringLiteral("linecolor"))}}}};
    }
    // The record is built anew, so other keys of the stored fill part are not carried over.
    return Record{{QStringLiteral("lineparm"), lineparm}, {QStringLiteral("fillparm"), fill}};
}

void LineshadeEditor::retranslate()
{
    retranslateForm(this, [this] { Ui_LineshadeEditorForm::retranslateUi(this); });
}

} // namespace velmora::figureeditwidget
