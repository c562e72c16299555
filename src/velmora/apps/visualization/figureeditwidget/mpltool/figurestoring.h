#pragma once
// The figure save dialog (velmora.apps.visualization.figureeditwidget.mpltool.
// figurestoring): file name, folder, resolution, image format and transparency of one
// figure written to an image file. It writes nothing itself: OK and Cancel print
// "accept" or "cancel", emit saveSignal(accepted, saveparm) once and close the dialog,
// where saveparm is
//   {"fname": folder + "/" + name + extension (empty when both fields are), "dpi", "transparent"}.
// A receiver of OK that could not write the image (a name it refuses, a failed write)
// calls refuse(): the dialog then stays open with its fields, for the user to mend them
// (it closed, and what was typed had to be chosen again).
// Also here: the image formats the figure engine writes, and the writer that replaces
// an image only with a complete one. GUI thread only.
#include "core/errors.h"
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

// Writes the figure as an image of format (an extension without the dot) to fname,
// which the engine replaces only with a complete file (written aside first), so a
// failed write leaves the former file. Raises on failure, naming fname.
void writeFigureImage(plot::Figure &fig, const QString &fname, const QString &format, double dpi, bool transparent,
                      const Record &metadata = {});

// The engine's image save of the figure at path (its keywords kw), raising as it does;
// its refusal of an image too large for its format (the engine's English words) is
// raised in the program's language, with the same numbers.
void saveFigureImage(plot::Figure &fig, const QString &path, const Record &kw);

// The engine's refusal of an image too large for its format or for the memory at hand
// (its English words) in the program's language, with the same numbers; any other
// message as it is.
QString imageRefusalText(const QString &engineText);
// Called in a handler of `e`: throws it again, as imageRefusalText says it where it is
// such a refusal.
[[noreturn]] void rethrowImageRefusal(const ValueError &e);

class FigureStore : public QDialog, public Ui_FigureStoreForm {
    Q_OBJECT
public:
    explicit FigureStore(QWidget *parent = nullptr);

    // Pre-fills the name and the folder and ticks transparency.
    void init(const QString &filename, const QString &path);
    QString getfigformat() const;
    Record getsaveparm() const;

    QStringList format;   // ".png", ... one per item of figformat

    // Called by the receiver of an OK's saveSignal that did not write the image: the
    // dialog stays open.
    void refuse() { refused_ = true; }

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
    bool refused_ = false;
};

} // namespace velmora::figureeditwidget
