#include "velmora/widget/tablewidget/tabletool/markdowneditor/previewsheet.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <utility>
#include <vector>

namespace velmora {

PreviewSheet::PreviewSheet(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (mayOpen(url) && openUrl) openUrl(url);
    });
}

bool PreviewSheet::mayOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"file");
}

QVariant PreviewSheet::loadResource(int, const QUrl &)
{
    // Images and style sheets named by a log are not fetched: a log from a project
    // file must not make the preview read files or reach the network.
    return {};
}

bool PreviewSheet::event(QEvent *event)
{
    // The table window's Ctrl+C (copy the table's cells) acts wherever its focus is, and
    // a read-only text browser leaves the key to it: text selected in the log was never
    // copied, the clipboard got the table's selected cells instead. With text selected
    // here, the key copies that text.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) && textCursor().hasSelection()) {
            event->accept();
            return true;
        }
    }
    return QTextBrowser::event(event);
}

void PreviewSheet::setLog(const QString &text)
{
    if (!shown_.isEmpty() && text.size() > shown_.size() && text.startsWith(shown_)
        && QStringView(text).mid(shown_.size()).startsWith(u"\n\n")) {
        const int end = document()->characterCount() - 1;
        appendMarkdown(text.mid(shown_.size() + 2));
        shown_ = text;
        colourLinks(end);
        return;
    }
    shown_ = text;
    renderWhole();
    colourLinks(0);
}

void PreviewSheet::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) colourLinks(0);
}

void PreviewSheet::colourLinks(int from)
{
    // Qt's Markdown reader paints links in the application palette's link colour, a dark
    // blue that the dark themes' grounds swallow; on a dark ground links take the same
    // hue, light.
    QColor link = palette().color(QPalette::Link);
    if (palette().color(QPalette::Base).lightnessF() < 0.5 && link.lightnessF() < 0.65)
        link = QColor::fromHslF(link.hslHueF(), link.hslSaturationF(), 0.72);
    std::vector<std::pair<int, int>> anchors;
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment piece = it.fragment(); piece.isValid() && piece.charFormat().isAnchor()
                && piece.charFormat().foreground().color() != link)
                anchors.emplace_back(piece.position(), piece.position() + piece.length());
    QTextCharFormat coloured;
    coloured.setForeground(link);
    QTextCursor cursor(document());
    for (const auto &[start, end] : anchors) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(coloured);
    }
}

void PreviewSheet::renderWhole()
{
    // Qt's Markdown reader takes time that grows with the square of the text's length,
    // so a long log is read in pieces of a few kilobytes, cut at blank lines outside
    // code fences, each appended to the document as it is read.
    ++fullRenders_;
    document()->clear();
    constexpr qsizetype kPiece = 4096;
    qsizetype start = 0;
    bool first = true;
    bool fenced = false;
    qsizetype lineStart = 0;
    auto flush = [&](qsizetype end) {
        const QString piece = shown_.mid(start, end - start);
        if (first) document()->setMarkdown(piece);
        else appendMarkdown(piece);
        first = false;
        start = end;
    };
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        if (shown_[i] != u'\n') continue;
        if (QStringView(shown_).mid(lineStart, i - lineStart).trimmed().startsWith(u"```")) fenced = !fenced;
        lineStart = i + 1;
        if (!fenced && i - start >= kPiece && i + 1 < shown_.size() && shown_[i + 1] == u'\n') {
            flush(i);
            // The blank line is the pieces' separator: it starts the next piece.
            start = i;
        }
    }
    flush(shown_.size());
}

void PreviewSheet::appendMarkdown(const QString &markdown)
{
    QTextDocument part;
    part.setMarkdown(markdown);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertFragment(QTextDocumentFragment(&part));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace velmora
