#pragma once
// The program's about box: the about form filled with the running version, the C++
// compiler the program was built with and the names and versions of the libraries it
// is built on, each version asked of the library itself. Non-modal; it closes as soon
// as the pointer leaves it (it is not deleted on close).
#include "velmora/ui/subbase/about.h"

#include <QDialog>
#include <QList>
#include <QPair>

namespace velmora {

class AboutWidget : public QDialog, public about::Ui_DialogAbout {
    Q_OBJECT
public:
    // version: the running program's version text (get_versions()). Builds the box
    // hidden; the caller shows it.
    AboutWidget(const QString &version, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The library grid: for each library of libraryVersions(), a caption "name:" and
    // its version, three libraries to a row.
    static constexpr int kLibrariesPerRow = 3;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillTexts();
    QString version_;
};

// "name: version", where version is cut before the first " |" it holds (the whole
// text when it holds none).
QString runtimeLine(const QString &name, const QString &versionText);

// The version text of the C++ runtime this build uses: compiler and its version,
// e.g. "GCC 12.2.0".
QString runtimeVersionText();

// The libraries the program is built on, in the order the about box lists them, with
// the version each reports of itself at run time (Qt, HDF5, Blosc, zlib, libzip,
// libxlsxwriter, matio, FFTW, GSL, TBB); Eigen, used from its headers only, with the
// version of the headers the program was built with.
QList<QPair<QString, QString>> libraryVersions();

} // namespace velmora
