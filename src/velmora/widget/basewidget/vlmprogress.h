#pragma once
// A fixed-size (300 x 50) dialog holding one progress bar. The caller shows it and
// reports a percentage through updateprogress; 100 closes the dialog.
#include <QDialog>

class QProgressBar;
class QVBoxLayout;

namespace velmora {

class Dialogprogress : public QDialog {
    Q_OBJECT
public:
    // parent may be null. The bar starts at 24 %.
    explicit Dialogprogress(QWidget *parent);

    QVBoxLayout *verticalLayout = nullptr;
    QProgressBar *progressBar = nullptr;

public slots:
    // 100 closes the dialog (the bar is not set to 100 first; a run through exec()
    // ends as rejected); any other index becomes the bar's value, which the bar
    // ignores outside 0..100.
    void updateprogress(int index);
};

} // namespace velmora
