#pragma once
// The figure save dialog (velmora.apps.visualization.figureeditwidget.mpltool.
// figurestoring): file name, folder, resolution, image format and transparency of one
// figure written to an image file. It writes nothing itself: OK and Cancel emit
// saveSignal(accepted, saveparm) once and close the dialog, where saveparm is
//   {"fname": folder + "/" + name + extension (empty when both fields are), "dpi", "transparent"}.
// Also here: the image formats the figure engine writes, and the writer that puts an
// image beside its target and swaps it in only when complete. GUI thread only.
#include "core/record.h"

#include "ui_figurestore.h"

#include <QDialog>

namespace velmora::plot {
class Figure;
}

namespace velmora::figureeditwidget {

// (extension, description) of every image format the engine writes, ordered by
// extension.
const std::vector<std::pair<QString, QString>> &figureFileTypes();

// Writes the figure as an image of format (an extension without the dot) to fname:
// first to "<fname>.part", which replaces fname only when it is complete, so a
// failed write leaves the former file. Raises on failure.
void writeFigureImage(plot::Figure &fig, const QString &fname, const QString &format, double dpi, bool transparent,
                      const Record &metadata = {});

class FigureStore : public QDialog, public Ui_FigureStoreForm {
    Q_OBJECT
public:
    explicit FigureStore(QWidget *parent = nullptr);

    // Pre-fills the name and the folder and ticks transparency.
    void init(const QString &filename, const QString &path);
    QString getfigformat() const;
    Record getsaveparm() const;

    QStringList format;   // ".png", ... one per item of figformat

signals:
    void saveSignal(bool accepted, const velmora::Record &saveparm);

protected:
    // The figure window keeps the dialog for its later saves: a switch of the language
    // reaches its texts (the fields and the format list stay as they are).
    void changeEvent(QEvent *event) override;

private:
    void getpath();
    void acceptnew();
    void rejectnew();
};

} // namespace velmora::figureeditwidget
