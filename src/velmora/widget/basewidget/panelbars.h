#pragma once
// The status bar and tool bar that the data windows (sampled-signal and spectrum
// windows) share.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace velmora {

// The status bar: temporary messages at the left, the value label and the progress
// bar permanently at the right.
class DataStatusbar : public QStatusBar {
    Q_OBJECT
public:
    explicit DataStatusbar(QWidget *parent = nullptr);
    QWidget *corwidget;
    QHBoxLayout *hbox;
    QLabel *valuelabe;
    QProgressBar *progressbar;
    // Values outside the bar's range leave it unchanged.
    void updateprogress(int value);
};

// A tool bar that docks only at the top or the bottom.
class PgviewToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit PgviewToolBar(QWidget *parent = nullptr);
};

} // namespace velmora
