#pragma once
// The text import wizard: shows the raw text of a file, lets the user choose the
// column and row separators, the lines to skip, the header line, the comment
// character and transposition, previews the table and hands it back as a frame.
// It is a window-side dialog (built with the main window controller, not with the
// readers); the main window hands runImportWizard to the table importer.
#include "frame/dataframe.h"
#include "tabular/table.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class Ui_Form_imwia;

namespace velmora {

class ImportWizard : public QDialog {
    Q_OBJECT
public:
    explicit ImportWizard(QWidget *parent = nullptr, const QString &filepath = QString());
    ~ImportWizard() override;

    // Runs the wizard as a modal dialog: nothing when the user cancels, else the table
    // with the chosen options (column names are texts). An error met while reading
    // the table for "OK" is raised from here.
    std::optional<frame::DataFrame> getValue();

    // The options the form shows; ValueError for counts that are no whole numbers.
    tabular::TextOptions options() const;
    // The whole file read with the current options.
    frame::DataFrame table() const;
    // The read of "Next" and "OK" runs on a thread of its own; a read that takes longer
    // than this (ms) shows a progress dialog ("importProgress") whose Cancel stops it.
    int progressDelay = 400;
    // Fills the preview page with the first rows of the table (or the error met).
    void preview();
    Ui_Form_imwia *form() const { return ui_.get(); }
    // The file the raw text and the table are read from (the path field's, once edited).
    QString filePath() const { return filepath_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool takePath();   // whether the path field named another file
    void loadRawText();
    void accepted();
    // table() off the window's thread: nothing when the user cancelled the read.
    std::optional<frame::DataFrame> readTable();

    std::unique_ptr<Ui_Form_imwia> ui_;
    QString filepath_;
    std::optional<frame::DataFrame> result_;
    std::exception_ptr error_;
};

// Runs the wizard on a file: nothing when the user cancels, else the table (the
// table importer's wizard, DataImport::Wizard); filepath is left naming the file the
// table was read from (the path field may have named another).
std::optional<frame::DataFrame> runImportWizard(QWidget *parent, QString &filepath);

} // namespace velmora
