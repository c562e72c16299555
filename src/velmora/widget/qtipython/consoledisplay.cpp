#include "velmora/widget/qtipython/consoledisplay.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace velmora {

namespace {

// The record keeps this many lines; older ones go (trimRecord), this many more at a
// time: the text area lays out its whole record again after lines above it went, 25 ms
// for a full record, and output of another thread shown above the prompt took that at
// every line once the record was full (30000 printed lines held the window for
// minutes).
constexpr int kRecordLines = 20000;
constexpr int kTrimStep = 500;

bool isNavigation(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// The record's pictures are the display's own, not resources of the document: a
// document keeps every resource given to it until it is cleared, so every picture ever
// shown stayed in memory (about 1 MB each) after its line had left the record.
class ConsoleDisplay::Document : public QTextDocument {
public:
    using QTextDocument::QTextDocument;
    QHash<QUrl, QImage> pictures;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource) {
            const auto it = pictures.constFind(name);
            if (it != pictures.constEnd())
                return *it;   // not cached by the document
        }
        return QTextDocument::loadResource(type, name);
    }
};

ConsoleDisplay::ConsoleDisplay(QWidget *parent) : QTextEdit(parent)
{
    document_ = new Document(this);
    setDocument(document_);
    setObjectName(QStringLiteral("consoledisplay"));
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    promptStart_ = QTextCursor(document());
    inputStart_ = QTextCursor(document());
    inputStart_.setKeepPositionOnInsert(true);
    plainInput_ = false;
}

void ConsoleDisplay::appendText(const QString &given, const QTextCharFormat &format)
{
    QString text = given;
    // A terminal's control sequences (colours, moves of its cursor) are not characters
    // to show: they were shown as "\x1b[31m" among the text.
    if (text.contains(QChar(0x1b))) {
        static const QRegularExpression control(
            QStringLiteral("\x1b(?:\\[[0-?]*[ -/]*[@-~]|\\][^\x07\x1b]*(?:\x07|\x1b\\\\)?|[@-Z\\\\-_])"));
        text.remove(control);
    }
    // A backspace takes back the character before it on its line, as a terminal shows
    // it; it was shown as a character of its own. Those that reach back before the
    // text take characters of the record's last line.
    qsizetype takeBack = 0;
    if (text.contains(u'\b'))
        takeBack = applyBackspaces(text);
    if (text.isEmpty() && takeBack == 0)
        return;
    QTextCursor c(document());
    if (!promptShown_ && takeBack > 0 && !overwrite_) {
        c.movePosition(QTextCursor::End);
        if (!(cutNote_.hasSelection() && cutNote_.block() == c.block())) {
            c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor,
                           int(qMin<qsizetype>(takeBack, c.positionInBlock())));
            c.removeSelectedText();
        }
    }
    if (text.isEmpty())
        return;
    // Of a text of more lines than the record keeps only its last lines are inserted:
    // the others would be cut by trimRecord at once, and laying them all out first held
    // the window for minutes (a print of 3 * 10^6 lines). What they would have done to
    // the record's last line (a carriage return rewriting it, a long line going on)
    // belongs to lines that go as well.
    if (text.size() > kRecordLines && text.count(u'\n') > kRecordLines) {
        qsizetype at = text.size();
        for (int i = 0; i <= kRecordLines && at > 0; ++i)
            at = text.lastIndexOf(u'\n', at - 1);
        if (at > 0) {
            text.remove(0, at + 1);
            overwrite_ = false;
            cutNote_ = QTextCursor();
            if (!promptShown_) {
                QTextCursor end(document());
                end.movePosition(QTextCursor::End);
                if (!end.atBlockStart())
                    end.insertText(QStringLiteral("\n"), format);
            }
        }
    }
    // What a later carriage return on its line rewrites is left out beforehand: each
    // rewrite took the line out of the record and put it back, 25 µs a time, so that a
    // count of progress printed at every step of a loop took longer to show than the loop.
    if (!promptShown_ && text.count(u'\r') > 1)
        collapseCarriageReturns(text);
    // The lines that the text pushes out of the record go before it comes: the text
    // area's layout of a long text just inserted missed the removal of lines above it
    // (the scroll bar stayed as short as the record had been until the window was
    // resized).
    trimRecord(text.count(u'\n') + (promptShown_ && !text.endsWith(u'\n') ? 1 : 0));
    if (promptShown_) {
        // Above the prompt, which keeps a line of its own: output that ends within a
        // line is given a break there, and the output after it goes on on that line (a
        // print of another thread comes as its text and then its line break, and each
        // printed line was followed by an empty one).
        const bool continues = lineOpenAbovePrompt_;
        lineOpenAbovePrompt_ = !text.endsWith(u'\n');
        c.setPosition(promptStart_.position() - (continues ? 1 : 0));
        const QString piece = continues ? (lineOpenAbovePrompt_ ? text : text.chopped(1))
                                        : (lineOpenAbovePrompt_ ? text + u'\n' : text);
        if (!piece.isEmpty())
            insertOutput(c, piece, format);
    } else {
        c.movePosition(QTextCursor::End);
        // A carriage return starts its line again: what follows it on that line takes
        // the line's place, as a terminal shows a line that a program rewrites (a count
        // of progress). Each one began a line of its own.
        qsizetype from = 0;
        for (;;) {
            const qsizetype cr = text.indexOf(u'\r', from);
            const qsizetype end = cr < 0 ? text.size() : cr;
            if (end > from) {
                if (overwrite_ && text.at(from) != u'\n')
                    eraseLastLine(c);
                overwrite_ = false;
                insertOutput(c, text.mid(from, end - from), format);
            }
            if (cr < 0)
                break;
            if (cr + 1 >= text.size() || text.at(cr + 1) != u'\n')
                overwrite_ = true;   // "\r\n" is a line break
            from = cr + 1;
        }
    }
    // Lines the prompt and the statement being typed kept from going before: laid out
    // again, for the reason above.
    if (trimRecord() > 0)
        document()->markContentsDirty(0, document()->characterCount());
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

qsizetype ConsoleDisplay::applyBackspaces(QString &text)
{
    QString kept;
    kept.reserve(text.size());
    qsizetype before = 0;   // backspaces reaching back before the text
    for (const QChar ch : std::as_const(text)) {
        if (ch != u'\b') {
            kept.append(ch);
        } else if (kept.isEmpty()) {
            ++before;
        } else if (kept.back() != u'\n' && kept.back() != u'\r') {
            kept.chop(1);
        }
    }
    text = kept;
    return before;
}

void ConsoleDisplay::collapseCarriageReturns(QString &text)
{
    // On each line (up to "\n") the text before the last "\r" that something follows on
    // the line is rewritten by it: "a\rb\rc" shows as "\rc" does.
    QString kept;
    kept.reserve(text.size());
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        qsizetype start = from;
        for (qsizetype i = end - 1; i > from; --i)
            if (text.at(i - 1) == u'\r' && text.at(i) != u'\r') {
                start = i - 1;
                break;
            }
        kept.append(QStringView(text).mid(start, end - start));
        if (end < text.size())
            kept.append(u'\n');
        from = end + 1;
    }
    text = kept;
}

void ConsoleDisplay::eraseLastLine(QTextCursor &c)
{
    c.movePosition(QTextCursor::End);
    if (cutNote_.hasSelection() && cutNote_.block() == c.block())
        cutNote_ = QTextCursor();
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// The record keeps its last kRecordLines lines; the prompt and the statement being
// typed are never cut. (The document's own block limit cut from the top whatever the
// lines held: a pasted script of more lines lost its first lines and its prompt, and
// what ran was the rest with the continuation prompts in it.)
int ConsoleDisplay::trimRecord(qsizetype coming)
{
    QTextDocument *doc = document();
    const qsizetype excess = doc->blockCount() + coming - kRecordLines;
    if (excess <= 0)
        return 0;
    const int firstKept =
        editable() ? doc->findBlock(promptShown_ ? promptStart_.position() : inputPosition()).blockNumber() : doc->blockCount() - 1;
    const int remove = int(qMin<qsizetype>(excess + kTrimStep, firstKept));
    if (remove <= 0)
        return 0;
    // The pictures on the lines that go, go with them.
    if (!document_->pictures.isEmpty())
        for (QTextBlock b = doc->begin(); b.isValid() && b.blockNumber() < remove; b = b.next())
            for (auto f = b.begin(); !f.atEnd(); ++f)
                if (const QTextCharFormat format = f.fragment().charFormat(); format.isImageFormat())
                    document_->pictures.remove(QUrl(format.toImageFormat().name()));
    QTextCursor c(doc);
    c.setPosition(doc->findBlockByNumber(remove).position(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    return remove;
}

// The text area lays a line out in time that grows with the square of its longest
// stretch without a space: one printed line of 10^6 characters held the window for
// minutes. So a line is shown up to kLineLimit characters; the rest is counted in a
// note after it.
void ConsoleDisplay::insertOutput(QTextCursor &c, const QString &text, const QTextCharFormat &format)
{
    c.beginEditBlock();
    // The line cut last goes on when the text continues it at its end.
    bool continuing = cutNote_.hasSelection() && c.atEnd() && cutNote_.block() == c.block();
    if (!continuing)
        cutNote_ = QTextCursor();
    qsizetype column = c.positionInBlock();   // of the line the next piece begins
    qsizetype run = 0;                        // where the text not inserted yet begins
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(u'\n', from);
        const bool ends = end >= 0;
        if (!ends)
            end = text.size();
        const qsizetype length = end - from;
        if (continuing) {
            continuing = false;
            cutLeft_ += length;
            showCutNote(format);
        } else if (column + length <= kLineLimit) {
            column = ends ? 0 : column + length;
            from = end + 1;
            continue;
        } else {
            const qsizetype keep = qMax<qsizetype>(0, kLineLimit - column);
            c.insertText(text.mid(run, from + keep - run), format);
            cutLeft_ = length - keep;
            cutNote_ = c;
            cutNote_.setKeepPositionOnInsert(true);
            showCutNote(format);
        }
        if (ends) {
            c.insertText(QStringLiteral("\n"), format);
            cutNote_ = QTextCursor();
        }
        column = 0;
        from = end + 1;
        run = from;
    }
    if (run < text.size())
        c.insertText(text.mid(run), format);
    c.endEditBlock();
}

void ConsoleDisplay::showCutNote(const QTextCharFormat &format)
{
    QTextCharFormat note = format;
    note.setFontItalic(true);
    const QString text =
        QCoreApplication::translate("ConsoleDisplay", " [… %1 more characters of this line not shown]").arg(cutLeft_);
    const int start = cutNote_.selectionStart();
    cutNote_.insertText(text, note);
    cutNote_.setPosition(start);
    cutNote_.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
}

void ConsoleDisplay::appendAtEnd(const QString &text, const QTextCharFormat &format)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(text, format);
    if (editable())
        setTextCursor(c);
    trimRecord();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

int ConsoleDisplay::picturesHeld() const { return int(document_->pictures.size()); }

void ConsoleDisplay::appendPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    static int pictures = 0;
    const QUrl name(QStringLiteral("velmora-picture:%1").arg(++pictures));
    document_->pictures.insert(name, picture);
    QTextImageFormat format;
    format.setName(name.toString());
    const qreal room = viewport()->width() - 2 * document()->documentMargin() - 8;
    if (room > 50 && picture.width() > room) {
        format.setWidth(room);
        format.setHeight(picture.height() * room / picture.width());
    }
    QTextCursor c(document());
    if (promptShown_) {
        lineOpenAbovePrompt_ = false;
        c.setPosition(promptStart_.position());
        c.insertImage(format);
        c.insertText(QStringLiteral("\n"));
    } else {
        c.movePosition(QTextCursor::End);
        if (!c.atBlockStart())
            c.insertText(QStringLiteral("\n"));
        c.insertImage(format);
        c.insertText(QStringLiteral("\n"));
    }
    trimRecord();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ConsoleDisplay::showPrompt(const QString &prompt, const QTextCharFormat &format)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (!c.atBlockStart())
        c.insertText(QStringLiteral("\n"));
    const int start = c.position();
    c.insertText(prompt, format);
    // Set after the insertion, which would have moved it past the prompt.
    promptStart_.setPosition(start);
    inputStart_.setPosition(c.position());
    promptFormat_ = format;
    overwrite_ = false;
    lineOpenAbovePrompt_ = false;
    continuation_ = QString(qMax<qsizetype>(0, prompt.size() - 5), u' ') + QStringLiteral("...: ");
    promptShown_ = true;
    plainInput_ = false;
    c.setCharFormat(inputFormat);
    setTextCursor(c);
    setCurrentCharFormat(inputFormat);
    trimRecord();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // What was typed while the statement ran goes in at the new prompt, once this one
    // is in place (a typed Return runs its statement from there).
    if (!typedAhead_.isEmpty())
        QMetaObject::invokeMethod(this, &ConsoleDisplay::replayTypedAhead, Qt::QueuedConnection);
}

void ConsoleDisplay::keepTypedAhead(const QKeyEvent &event)
{
    // Moving about and copying in the record are no input for the next prompt.
    if (isNavigation(event.key()) || event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll))
        return;
    if (typedAhead_.size() < kTypedAheadLimit)
        typedAhead_.append({event.key(), event.modifiers(), event.text()});
}

void ConsoleDisplay::replayTypedAhead()
{
    while (editable() && !typedAhead_.isEmpty()) {
        const TypedKey k = typedAhead_.takeFirst();
        QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, k.text);
        keyPressEvent(&event);
    }
}

void ConsoleDisplay::closePrompt()
{
    if (!editable())
        return;
    promptShown_ = false;
    plainInput_ = false;
    lineOpenAbovePrompt_ = false;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\n"), inputFormat);
    setTextCursor(c);
}

QString ConsoleDisplay::input() const
{
    if (!editable())
        return QString();
    QTextCursor c(document());
    c.setPosition(inputPosition());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QStringList lines = c.selectedText().split(QChar::ParagraphSeparator);
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (promptShown_ && lines[i].startsWith(continuation_))
            lines[i].remove(0, continuation_.size());
    return lines.join(u'\n');
}

void ConsoleDisplay::setInput(const QString &text)
{
    if (!editable())
        return;
    QTextCursor c(document());
    c.setPosition(inputPosition());
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
    insertInput(text);
}

void ConsoleDisplay::clearAll()
{
    clear();
    document_->pictures.clear();
    overwrite_ = false;
    cutNote_ = QTextCursor();
    promptShown_ = false;
    lineOpenAbovePrompt_ = false;
    plainInput_ = true;
    promptStart_.setPosition(0);
    inputStart_.setPosition(0);
    setCurrentCharFormat(inputFormat);
}

bool ConsoleDisplay::intoInput()
{
    if (!editable())
        return false;
    QTextCursor c = textCursor();
    if (c.selectionStart() < inputPosition()) {
        if (c.hasSelection() && c.selectionEnd() > inputPosition()) {
            const int end = c.selectionEnd();
            c.setPosition(inputPosition());
            c.setPosition(end, QTextCursor::KeepAnchor);
        } else {
            c.movePosition(QTextCursor::End);
        }
        setTextCursor(c);
    }
    // Nothing is typed into a continuation prompt, nor deleted of it: the input would
    // hold the prompt's text.
    const int anchor = outOfPrompt(c.anchor()), position = outOfPrompt(c.position());
    if (anchor != c.anchor() || position != c.position()) {
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    setCurrentCharFormat(inputFormat);
    return true;
}

int ConsoleDisplay::outOfPrompt(int position) const
{
    if (!promptShown_ || position <= inputPosition())
        return position;
    const QTextBlock block = document()->findBlock(position);
    if (block.position() <= inputPosition() || !block.text().startsWith(continuation_))
        return position;
    return qMax(position, block.position() + int(continuation_.size()));
}

void ConsoleDisplay::insertInput(const QString &text)
{
    QTextCursor c = textCursor();
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = flat.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            c.insertText(QStringLiteral("\n"), inputFormat);
            if (promptShown_)
                c.insertText(continuation_, promptFormat_);
        }
        c.insertText(lines[i], inputFormat);
    }
    setTextCursor(c);
    ensureCursorVisible();
}

void ConsoleDisplay::newInputLine()
{
    // Indented as the line before, one step more after a colon.
    const QString last = input().section(u'\n', -1);
    qsizetype indent = 0;
    while (indent < last.size() && last.at(indent) == u' ')
        ++indent;
    if (last.trimmed().endsWith(u':'))
        indent += 4;
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
    insertInput(QStringLiteral("\n") + QString(indent, u' '));
}

void ConsoleDisplay::submit()
{
    const QString source = input();
    closePrompt();
    if (!source.trimmed().isEmpty() && (history_.isEmpty() || history_.last() != source))
        history_ << source;
    historyAt_ = int(history_.size());
    unsent_.clear();
    emit submitted(source);
}

void ConsoleDisplay::recall(int step)
{
    if (history_.isEmpty())
        return;
    if (historyAt_ == history_.size())
        unsent_ = input();
    const int at = qBound(0, historyAt_ + step, int(history_.size()));
    if (at == historyAt_)
        return;
    historyAt_ = at;
    setInput(at == history_.size() ? unsent_ : history_.at(at));
}

bool ConsoleDisplay::onFirstInputLine() const
{
    return textCursor().blockNumber() == document()->findBlock(inputPosition()).blockNumber();
}

bool ConsoleDisplay::onLastInputLine() const { return textCursor().blockNumber() == document()->blockCount() - 1; }

void ConsoleDisplay::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();

    if (ctrl && !shift && key == Qt::Key_C) {
        if (textCursor().hasSelection())
            copy();
        else
            emit interruptRequested();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (!editable() || (event->matches(QKeySequence::Cut) && textCursor().selectionStart() < inputPosition())) {
        if (isNavigation(key))
            QTextEdit::keyPressEvent(event);
        else if (event->matches(QKeySequence::Cut))
            copy();
        return;
    }

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            newInputLine();
        } else if (shift || !needsMoreInput || !needsMoreInput(input())) {
            submit();
        } else {
            newInputLine();
        }
        return;
    case Qt::Key_Up:
        if (!shift && onFirstInputLine() && textCursor().position() >= inputPosition()) {
            recall(-1);
            return;
        }
        break;
    case Qt::Key_Down:
        if (!shift && onLastInputLine() && textCursor().position() >= inputPosition()) {
            recall(+1);
            return;
        }
        break;
    case Qt::Key_Home:
        if (!ctrl && textCursor().position() >= inputPosition() && onFirstInputLine()) {
            QTextCursor c = textCursor();
            c.setPosition(inputPosition(), shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(c);
            return;
        }
        break;
    case Qt::Key_Backspace: {
        if (!intoInput())
            return;
        QTextCursor c = textCursor();
        if (!c.hasSelection()) {
            if (c.position() <= inputPosition())
                return;
            // At the start of a continued line: join it to the line before.
            if (promptShown_ && c.blockNumber() > document()->findBlock(inputPosition()).blockNumber()
                && c.positionInBlock() <= continuation_.size()) {
                c.setPosition(c.block().position() - 1, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                setTextCursor(c);
                return;
            }
        }
        break;
    }
    case Qt::Key_Delete: {
        if (!intoInput())
            return;
        // At the end of a line that a continued line follows: the two lines become one,
        // without the continuation prompt between them (which was kept in the input).
        QTextCursor c = textCursor();
        const QTextBlock next = c.block().next();
        if (!c.hasSelection() && promptShown_ && c.atBlockEnd() && next.isValid() && next.text().startsWith(continuation_)) {
            c.setPosition(next.position() + int(continuation_.size()), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            setTextCursor(c);
            return;
        }
        break;
    }
    case Qt::Key_Tab:
        if (intoInput())
            textCursor().insertText(QStringLiteral("    "), inputFormat);
        return;
    case Qt::Key_Escape:
        setInput(QString());
        return;
    default:
        if (isNavigation(key))
            break;
        if (!intoInput())
            return;
        break;
    }
    QTextEdit::keyPressEvent(event);
}

bool ConsoleDisplay::canInsertFromMimeData(const QMimeData *source) const { return source && source->hasText(); }

void ConsoleDisplay::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && intoInput())
        insertInput(source->text());
}

void ConsoleDisplay::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(QCoreApplication::translate("ConsoleDisplay", "Copy"), this, &QTextEdit::copy);
    copyAction->setEnabled(textCursor().hasSelection());
    QAction *pasteAction = menu.addAction(QCoreApplication::translate("ConsoleDisplay", "Paste"), this, &QTextEdit::paste);
    pasteAction->setEnabled(editable());
    menu.addSeparator();
    menu.addAction(QCoreApplication::translate("ConsoleDisplay", "Select All"), this, &QTextEdit::selectAll);
    menu.exec(event->globalPos());
}

void ConsoleDisplay::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConsoleDisplay::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConsoleDisplay::dropEvent(QDropEvent *event) { emit dropped(event); }

} // namespace velmora
