#pragma once
// Program start: the process set-up, the log file of this start and the start
// sequence that shows the main window.
#include <QProxyStyle>
#include <QString>
#include <QStringList>

namespace velmora {

// The log file's path for this start: "Velmora" + time of day "%H%M%S" + ".log" in
// the per-user log folder. Creates the log and backup folders when missing and
// prunes each to its 10 newest entries (log files by modification time, backups by
// listing order). A bare file name on an unknown operating system.
QString getlogfilepath();

// Registers the program's fonts from the installed font packages (a font that is
// missing is skipped). Returns the families registered.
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

class VLMconfig;

// What the start says when the settings file could not be written (its
// writeProblem): the program runs with the settings read and cannot keep changes.
// Empty when the file was written.
QString settingsNotice(const VLMconfig &config);

// Runs the program; returns the process exit status.
int run(int argc, char **argv);

} // namespace velmora
