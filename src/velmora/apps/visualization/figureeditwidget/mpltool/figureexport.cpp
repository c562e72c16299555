/*
 * Asks for the settings of a figure export and returns them as a record, without writing any file.
 * The constructor fills the visible format list and the matching list of extensions side by side;
 * getsaveparm later turns the chosen position back into an extension. getValue runs the dialog and
 * reads the fields only when it was confirmed.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/figurestoring.h"

#include <QFileDialog>
#include <QIcon>

namespace velmora::figureeditwidget {

FigureExport::FigureExport(const QString &folder, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/exportfig_blue.svg")));
    setWindowModality(Qt::NonModal);
    connect(pbt_path, &QPushButton::clicked, this, &FigureExport::getpath);
    checkBox->setChecked(true);
    path->setText(folder);
    alpha->setChecked(true);
    QStringList items;
    // Both lists grow by one entry per pass and must stay in step. A type "png" adds ".png" to
    // format and "Portable Network Graphics (*.png)" to items.
    for (const auto &[ext, description] : figureFileTypes()) {
        format << QStringLiteral(".") + ext;
        items << description + QStringLiteral(" (*.") + ext + QStringLiteral(")");
    }
    format << QStringLiteral(".vlmfig");
    items << QStringLiteral("Velmora Figure Format (*.vlmfig)");
    figformat->addItems(items);
}

void FigureExport::getpath()
{
    // A cancelled choice keeps the folder shown.
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), path->text());
    if (!dir.isEmpty()) path->setText(dir);
}

QString FigureExport::getfigformat() const
{
    const int i = figformat->currentIndex();
    // No selection gives position -1 and so an empty format.
    return i >= 0 && i < format.size() ? format[i] : QString();
}

Record FigureExport::getsaveparm() const
{
    // A name typed before the box was checked is ignored, not erased.
    return Record{{QStringLiteral("fname"), checkBox->isChecked() ? QString() : lineEdit->text()},
                  {QStringLiteral("path"), path->text()},
                  {QStringLiteral("dpi"), dpi->value()},
                  {QStringLiteral("transparent"), alpha->isChecked()},
                  {QStringLiteral("format"), getfigformat()},
                  {QStringLiteral("metadata"), Record{{QStringLiteral("Creator"), QStringLiteral("Velmora")},
                                                      {QStringLiteral("software"), QStringLiteral("Velmora")}}}};
}

std::optional<Record> FigureExport::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getsaveparm();
}

} // namespace velmora::figureeditwidget
