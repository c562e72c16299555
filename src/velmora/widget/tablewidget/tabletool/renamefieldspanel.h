#pragma once
// The rename-fields dialog of the table window
// (velmora.widget.tablewidget.tabletool.renamefieldspanel): RenameFields asks how all
// columns of the sheet are renamed: numbered or lettered, with a prefix and a suffix
// (each empty or an identifier: a letter, "_" or "$" first, then letters, digits, "_"
// or "$").
#include "core/record.h"

#include "ui_renamefields.h"

#include <QDialog>

#include <optional>

namespace velmora {

class RenameFields : public QDialog, public Ui_Dialog_renamefields {
    Q_OBJECT
public:
    explicit RenameFields(QWidget *parent = nullptr);
    // The record {index: "number" | "letter", prefix, suffix} of the present choices.
    Record renameparm() const;
    // Runs the dialog; the record, or nothing when it was cancelled.
    std::optional<Record> getValue();
};

} // namespace velmora
