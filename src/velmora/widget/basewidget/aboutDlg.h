#pragma once
// The program's about box: the about form filled with the running version, the C++
// runtime the program was built with and the versions of the libraries in the six
// roles the form names. Non-modal; it closes as soon as the pointer leaves it (it is
// not deleted on close).
#include "velmora/ui/subbase/about.h"

#include <QDialog>

namespace velmora {

class AboutWidget : public QDialog, public about::Ui_DialogAbout {
    Q_OBJECT
public:
    // version: the running program's version text (get_versions()). Builds the box
    // hidden; the caller shows it.
    AboutWidget(const QString &version, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
};

// "name: version", where version is cut before the first " |" it holds (the whole
// text when it holds none).
QString runtimeLine(const QString &name, const QString &versionText);

// The version text of the C++ runtime this build uses: compiler and its version,
// e.g. "GCC 12.2.0".
QString runtimeVersionText();

// What the six value labels show, keyed by the caption's library name
// ("matplotlib", "Qt", "Numpy", "Sklearn", "Pandas", "Scipy"). Qt reports the
// version of the Qt libraries in use; the other five roles are filled by Velmora's
// own libraries (figure engine, arrays, data frames, clustering, signal kit), which
// carry the program's version.
QString libraryVersion(const QString &library);

} // namespace velmora
