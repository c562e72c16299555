#pragma once
// The drawing-options dialog of a new box plot (GetboxInitParm, "Set Plot InitParm"):
// notched boxes, mean markers, vertical or horizontal boxes. getValue() runs it
// modally: {"notch", "showmeans", "vert"} when accepted, none when cancelled or
// closed. Form ui/mpltools/boxinitparm.ui.
#include "core/record.h"
#include "ui_boxinitparm.h"

#include <QDialog>

#include <optional>

namespace velmora::figureeditwidget {

class GetboxInitParm : public QDialog, public Ui_GetboxInitParm {
    Q_OBJECT
public:
    explicit GetboxInitParm(QWidget *parent = nullptr);
    std::optional<Record> getValue();
    // The dialog's answer as a record.
    Record value() const;
};

} // namespace velmora::figureeditwidget
