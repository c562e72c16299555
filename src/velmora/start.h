#pragma once
// Program start: the process set-up, the log file of this start and the start
// sequence that shows the main window.
#include <QProxyStyle>
#include <QSplashScreen>
#include <QString>
#include <QStringList>

namespace velmora {

// The log file's path for this start: "Velmora" + time of day "%H%M%S" + ".log" in
// the per-user log folder. Creates the log and backup folders when missing and
// prunes each to its 10 newest entries (log files by modification time, backups by
// listing order). A bare file name on an unknown operating system.
QString getlogfilepath();

// Registers the program's fonts from the installed font packages (a font that is
// missing is skipped, one the system's fonts already hold is not added again).
// Returns the families registered or found.
QStringList registerFonts();

// Sets up logging to the console and to this start's log file (idempotent).
void configureLogging();

// A style whose small icons are 40 pixels; every other metric is the base style's.
// (The start sets the "Fusion" style by name and does not install it.)
class MyProxyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

// Makes Qt load its image format plugins now (on the calling thread), as the first
// image read without a format would.
void loadImageFormatPlugins();

// Handles events until the window is exposed on the screen or limitMs have passed;
// whether it is exposed.
bool waitUntilExposed(QWidget *window, int limitMs);

class VLMconfig;
class Velmora;

// Shows the main window and then opens the project that the first argument after the
// program names, when that is an existing regular file ending ".vlm" (the splash, when
// given, says so first): the figure windows of the project come back in the shown
// window's area, placed and sized as File > Open brings them back.
void showWindowAndOpenProject(Velmora &window, const QStringList &arguments, QSplashScreen *splash);

// What the start says when the settings file could not be read (its readProblem:
// the program runs with the default settings, the file kept aside or, when it could
// not be moved, left as it is) or not be written (its writeProblem: the program runs
// with the settings read and cannot keep changes). Empty when neither happened.
QString settingsNotice(const VLMconfig &config);

// What the start says in a box when the main window could not be built (error: the
// error's text), naming the settings file, whose missing settings are the usual cause
// (the error alone when settingsFile is empty: the settings could not be set up).
QString startFailureNotice(const QString &error, const QString &settingsFile);

// Sets up the process's signals for the program: a write beyond the file-size limit
// (ulimit -f) fails with EFBIG, which the writers report, instead of ending the
// process (SIGXFSZ's default) with every unsaved change.
void setUpProcessSignals();

// Runs the program; returns the process exit status.
int run(int argc, char **argv);

} // namespace velmora
