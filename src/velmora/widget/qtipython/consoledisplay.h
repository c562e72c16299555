#pragma once
// The console's text area: the record of what ran and came out, and below it the
// prompt with the statement being typed.
//
// - Only the input after the prompt can be edited; typing, pasting or deleting
//   elsewhere goes to the end of the input. Pastes and drops are taken as plain text.
// - Enter submits the input when it is a finished statement, and otherwise starts a
//   new line under a continuation prompt (indented like the line before, one step more
//   after a ":"); Ctrl+Enter always starts a new line, Shift+Enter always submits.
//   Up and Down on the first and last line of the input step through the statements
//   submitted before. Ctrl+C copies a selection, else asks to interrupt.
// - Output arriving while the prompt is shown goes above it. A line of output longer
//   than kLineLimit characters is shown cut, followed by a note of how many characters
//   were left out (also when the line comes in pieces).
// - While no prompt is shown (code runs, or the kernel is shut down) nothing can be
//   edited.
#include <QImage>
#include <QKeyEvent>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

class QMimeData;

namespace velmora {

class ConsoleDisplay : public QTextEdit {
    Q_OBJECT
public:
    explicit ConsoleDisplay(QWidget *parent = nullptr);

    // The longest line of output shown whole.
    static constexpr int kLineLimit = 10000;

    // Output: text in a format, a picture (narrowed to the width of the area).
    void appendText(const QString &text, const QTextCharFormat &format);
    void appendPicture(const QImage &picture);
    // Text at the very end, into the input when a prompt is shown.
    void appendAtEnd(const QString &text, const QTextCharFormat &format);

    // A prompt on a line of its own, the input after it empty; the continuation prompt
    // is as wide as the prompt.
    void showPrompt(const QString &prompt, const QTextCharFormat &format);
    // The prompt and input stay as they are, as part of the record.
    void closePrompt();
    bool promptShown() const { return promptShown_; }

    // The input without its continuation prompts.
    QString input() const;
    void setInput(const QString &text);

    // Inserts text into the input as a paste does; nothing when nothing can be edited.
    void insertText(const QString &text)
    {
        if (intoInput())
            insertInput(text);
    }

    // Submits the input as Enter on a finished statement does.
    void submitInput() { submit(); }

    // The whole text is emptied; what is typed next is the input (no prompt).
    void clearAll();

    // Whether the input is unfinished (set by the console).
    std::function<bool(const QString &)> needsMoreInput;
    // The plain text format of the input.
    QTextCharFormat inputFormat;

    QStringList history() const { return history_; }
    // A key typed while a statement runs (the console takes no input then): it goes in
    // at the next prompt, as a terminal keeps what is typed ahead. Keys that move about
    // or copy are not kept.
    void keepTypedAhead(const QKeyEvent &event);
    // The pictures the record holds now.
    int picturesHeld() const;

signals:
    void submitted(const QString &source);
    void interruptRequested();
    // A drop onto the area, for the console to handle.
    void dropped(QDropEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int inputPosition() const { return inputStart_.position(); }
    bool editable() const { return promptShown_ || plainInput_; }
    // Moves the cursor (and a selection) into the input; false when nothing can be edited.
    bool intoInput();
    // A position within a continuation prompt of the input moved to the prompt's end.
    int outOfPrompt(int position) const;
    // Drops the oldest lines of the record beyond kRecordLines (with `coming` lines still
    // to come), never the prompt or input; gives the number of lines dropped.
    int trimRecord(qsizetype coming = 0);
    void insertInput(const QString &text);
    void newInputLine();
    void submit();
    void recall(int step);
    // Inserts output at c, each line cut at kLineLimit.
    void insertOutput(QTextCursor &c, const QString &text, const QTextCharFormat &format);
    void showCutNote(const QTextCharFormat &format);
    // Empties the record's last line (a carriage return came before what follows).
    void eraseLastLine(QTextCursor &c);
    // Takes each backspace in text back with the character before it on its line;
    // returns how many reach back before the text.
    static qsizetype applyBackspaces(QString &text);
    // Drops of each line what a later carriage return on it rewrites.
    static void collapseCarriageReturns(QString &text);
    bool onFirstInputLine() const;
    bool onLastInputLine() const;
    // Puts the keys typed while a statement ran into the input, in order; stops when one
    // of them starts a statement (the rest wait for its prompt).
    void replayTypedAhead();

    class Document;
    Document *document_ = nullptr;   // the text area's document, holding the record's pictures
    QTextCursor promptStart_;   // where the prompt's line begins
    QTextCursor inputStart_;    // where the input begins
    bool promptShown_ = false;
    bool plainInput_ = false;   // after clearAll: input without a prompt
    QString continuation_;
    QTextCharFormat promptFormat_;
    QStringList history_;
    int historyAt_ = 0;
    QString unsent_;            // the input typed before stepping into the history
    struct TypedKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    static constexpr qsizetype kTypedAheadLimit = 100000;
    QList<TypedKey> typedAhead_;   // keys typed while a statement runs
    QTextCursor cutNote_;       // selects the note of the last line cut while it goes on
    qint64 cutLeft_ = 0;        // the characters of that line left out
    bool overwrite_ = false;    // output ended in a carriage return: its next line replaces the last
    bool lineOpenAbovePrompt_ = false;   // output above the prompt ended within a line
};

} // namespace velmora
