#include "velmora/widget/tablewidget/tabletool/markdowneditor/previewsheet.h"

#include <QDesktopServices>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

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

void PreviewSheet::setLog(const QString &text)
{
    if (!shown_.isEmpty() && text.size() > shown_.size() && text.startsWith(shown_)
        && QStringView(text).mid(shown_.size()).startsWith(u"\n\n")) {
        appendMarkdown(text.mid(shown_.size() + 2));
        shown_ = text;
        return;
    }
    shown_ = text;
    renderWhole();
}

void PreviewSheet::renderWhole()
{
    ++fullRenders_;
    document()->setMarkdown(shown_);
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
