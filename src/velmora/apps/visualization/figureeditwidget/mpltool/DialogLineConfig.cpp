/*
 * Runs a dialog over one line record, with LineRows doing the work between the form's widgets and
 * the record. The constructor lets LineRows fill the form before it adds marker pictures and a
 * button box, and shows the record last. From then on edits live only in the widgets: settingparm
 * is const, and readsetting() builds its result from the rows each time.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/DialogLineConfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QIcon>

namespace velmora::figureeditwidget {

FigLineConfig::FigLineConfig(const Record &lineconfig, QWidget *parent) : QDialog(parent), settingparm(lineconfig)
{
    setupUi(this);
    // The title is translated with the rest of the catalogue (the form's own is replaced).
    setWindowTitle(QCoreApplication::translate("FigLineConfig", "Line Setting"));
    // This holds for a plain show(); getValue() goes through exec(), which makes the dialog modal
    // while it runs.
    setWindowModality(Qt::NonModal);
    // The colour rows go into rows 5, 10 and 11 and the lists are filled.
    rows_ = std::make_unique<LineRows>(this, static_cast<Ui_LineEditorForm &>(*this));
    // Plain pointers to the rows' colour controls, so callers can reach them without the type
    // LineRows.
    linecolor = rows_->linecolor;
    eccolor = rows_->eccolor;
    fccolor = rows_->fccolor;
    _initcontrol();
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(true);
    formLayout->setWidget(14, QFormLayout::SpanningRole, buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing here applies a style to other lines: the form's button has no place.
    pbt_applytoall->hide();
    writesetting();
}

// Defined here because the header only declares LineRows, and unique_ptr needs the complete type
// to delete it.
FigLineConfig::~FigLineConfig() = default;

std::optional<Record> FigLineConfig::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return readsetting();
}

void FigLineConfig::writesetting() { rows_->write(settingparm); }

Record FigLineConfig::readsetting() const { return rows_->read(); }

void FigLineConfig::_initcontrol()
{
    // Picture i goes to item i, so the box must already be filled, in the order of markerstyle().
    const QStringList names = markerstyle().second;
    for (int i = 0; i < names.size(); ++i) {
        QIcon icon;
        icon.addFile(QStringLiteral(":/marker/{}.svg").replace(QStringLiteral("{}"), names[i]), QSize(50, 50));
        comboBox_markerstyle->setItemIcon(i, icon);
    }
}

std::pair<List, QStringList> FigLineConfig::linestyle() { return figureeditwidget::linestyle(); }
QStringList FigLineConfig::drawstyle() { return figureeditwidget::drawstyle(); }
std::pair<List, QStringList> FigLineConfig::markerstyle() { return figureeditwidget::markerstyle(); }
QStringList FigLineConfig::fillstyle() { return figureeditwidget::fillstyle(); }

} // namespace velmora::figureeditwidget
