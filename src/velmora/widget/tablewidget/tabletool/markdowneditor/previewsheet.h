#pragma once
// The analysis log's preview (velmora.widget.tablewidget.tabletool.markdowneditor.
// previewsheet): PreviewSheet shows a Markdown log in a QTextBrowser. It runs no
// script and fetches nothing: a link opens, outside the preview, only when it is
// clicked and only for web (http, https) or local file addresses.
//
// The log only grows by "\n\n" + entry between clears, so setLog renders only the
// new entries when the text continues what is shown; any other text is rendered whole.
// Links take a colour that stands out from the preview's ground, also in the dark themes.
#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace velmora {

class PreviewSheet : public QTextBrowser {
    Q_OBJECT
public:
    explicit PreviewSheet(QWidget *parent = nullptr);

    // setLog shows the whole log; the cost is that of the entries added since the last call
    // when text continues the text shown.
    void setLog(const QString &text);
    const QString &log() const { return shown_; }
    // Whether a link may open: http, https and file addresses.
    static bool mayOpen(const QUrl &url);
    // Opens an allowed link (default: the desktop's handler); tests replace it.
    std::function<void(const QUrl &)> openUrl;
    // How many whole renders were made (the rest were appends).
    int fullRenders() const { return fullRenders_; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void renderWhole();
    // Gives the links from document position `from` on the link colour of the ground.
    void colourLinks(int from);
    void appendMarkdown(const QString &markdown);
    QString shown_;
    int fullRenders_ = 0;
};

} // namespace velmora
