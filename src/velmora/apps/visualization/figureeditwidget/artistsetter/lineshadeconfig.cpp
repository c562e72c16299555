#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineshadeconfig.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "plot/colors.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora::figureeditwidget {

namespace {
const char *const kContext = "LineshadeEditorForm";
QString tr(const char *t) { return QCoreApplication::translate(kContext, t); }
} // namespace

LineshadeEditor::LineshadeEditor(const Record &lineshadeconfig, QWidget *parent) : ArtistEditor(parent)
{
    setObjectName(QString::fromLatin1(kContext));
    resize(400, 469);
    setMinimumSize(400, 0);
    setMaximumSize(450, 469);
    formLayout = new QFormLayout(this);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    rows_ = std::make_unique<LineRows>(this, formLayout, kContext);
    rows = rows_.get();
    splinesLabel_6 = new QLabel(this);
    splinesLabel_6->setObjectName(QStringLiteral("splinesLabel_6"));
    splinesLabel_6->setMinimumSize(0, 25);
    splinesLabel_6->setMaximumSize(16777215, 25);
    splinesLabel_6->setFont(rows->splinesLabel_4->font());
    formLayout->setWidget(13, QFormLayout::LabelRole, splinesLabel_6);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label_12 = new QLabel(this);
    label_12->setObjectName(QStringLiteral("label_12"));
    gridLayout->addWidget(label_12, 0, 0);
    pgfc = new ColorLayout(this);
    gridLayout->addWidget(pgfc, 0, 1, 1, 1);
    formLayout->setLayout(13, QFormLayout::FieldRole, gridLayout);
    pbt_applytoall = new QPushButton(this);
    pbt_applytoall->setObjectName(QStringLiteral("pbt_applytoall"));
    pbt_applytoall->setMinimumSize(0, 25);
    pbt_applytoall->setMaximumSize(16777215, 25);
    formLayout->setWidget(14, QFormLayout::SpanningRole, pbt_applytoall);
    setWindowTitle(tr("Form"));
    pbt_applytoall->setText(tr("Applied to all Lines"));
    splinesLabel_6->setText(tr("Polygon"));
    label_12->setText(tr("facecolor"));
    settingparm_ = lineshadeconfig;
    connect(pbt_applytoall, &QPushButton::clicked, this, &ArtistEditor::applytoall);
}

void LineshadeEditor::writesetting()
{
    const Value &lp = settingparm_.at(QStringLiteral("lineparm"));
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
    const Record lineparm = rows_->read();
    const Value &fp = settingparm_.at(QStringLiteral("fillparm"));
    if (!fp.isRecord()) throw TypeError(QStringLiteral("'fillparm' must be a record, not %1").arg(fp.repr()));
    Record fill;
    if (fp.toRecord().at(QStringLiteral("exist")).truthy()) {
        const QString fc = pgfc->color();
        const plot::Rgba c = plot::to_rgba(Value(fc));
        fill = Record{{QStringLiteral("exist"), true},
                      {QStringLiteral("pgparm"), Record{{QStringLiteral("fc"), fc}, {QStringLiteral("alpha"), c.a}}}};
    } else {
        fill = Record{{QStringLiteral("exist"), false},
                      {QStringLiteral("pgparm"),
                       Record{{QStringLiteral("alpha"), 0.2}, {QStringLiteral("fc"), lineparm.at(QStringLiteral("linecolor"))}}}};
    }
    return Record{{QStringLiteral("lineparm"), lineparm}, {QStringLiteral("fillparm"), fill}};
}

} // namespace velmora::figureeditwidget
