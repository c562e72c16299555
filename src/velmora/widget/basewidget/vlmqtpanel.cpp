#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/config/configparams.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

VELMORA_LOGGER("velmora.widget.basewidget.vlmqtpanel")

namespace {

// The default font with point size 10, one copy per object.
QFont chromeFont()
{
    QFont font;
    font.setPointSize(10);
    return font;
}

// The picture in the ink colour: its darkest colour becomes the ink, its white (the
// paper inside an outline) becomes transparent, tones between them partly so, and
// its own transparency stays.
QImage inked(const QImage &picture, const QColor &ink)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto lightness = [](QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 255000.0; };
    double darkest = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                darkest = std::min(darkest, lightness(line[x]));
    }
    const double span = 1.0 - darkest;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const double paper = span > 1e-6 ? std::clamp((lightness(c) - darkest) / span, 0.0, 1.0) : 0.0;
            const int alpha = qRound(qAlpha(c) * (1.0 - paper) * ink.alphaF());
            line[x] = qRgba(ink.red(), ink.green(), ink.blue(), alpha);
        }
    }
    return image;
}

constexpr auto kInstallPage = "https://velmora.example.org/install/";

} // namespace

VLMMenu::VLMMenu(QWidget *parent) : QMenu(parent)
{
    QFont font;
    setMouseTracking(true);
    font.setPointSize(10);
    setFont(font);
    setStyleSheet(QStringLiteral("\n        .VLMMenu {\n        border-style:none;}\n        "));
}

namespace velmora {

VLMAction::VLMAction(QObject *parent) : QAction(parent) { setFont(chromeFont()); }

VLMMeauBar::VLMMeauBar(QWidget *parent) : QMenuBar(parent) { setFont(chromeFont()); }

void addgroupaction(QMenu *menu, const QStringList &actionist, bool exclusive, QObject *parent,
                    const std::function<void(bool)> &callback)
{
    auto *group = new QActionGroup(menu);
    group->setExclusive(exclusive);
    for (qsizetype i = 0; i < actionist.size(); ++i) {
        auto *action = new VLMAction(parent ? parent : group);
        if (callback)
            QObject::connect(action, &QAction::triggered, action, callback);
        action->setText(actionist.at(i));
        action->setCheckable(true);
        action->setChecked(i == 0);
        action->setActionGroup(group);
        menu->addAction(action);
    }
}

QUrl installationPage()
{
    QString page;
    try {
        page = configText(QStringLiteral("General"), QStringLiteral("installpage"));
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << "settings unavailable:" << errorText(e);
    }
    const QUrl url(page.trimmed(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        return url;
    return QUrl(QString::fromLatin1(kInstallPage));
}

VlmStatusbar::VlmStatusbar(QWidget *parent) : QStatusBar(parent)
{
    memlabel = new QLabel(QStringLiteral("Test"));
    addPermanentWidget(memlabel, 0);
    setMinimumHeight(25);
    pbt_update = new QPushButton;
    addPermanentWidget(pbt_update, 0);
    pbt_update->setFixedWidth(25);
    pbt_update->setFixedHeight(25);
    pbt_update->setIcon(QIcon(QStringLiteral(":/blue/update.svg")));
    pbt_update->setFlat(true);
    pbt_update->hide();
    pbt_update->setToolTip(QCoreApplication::translate("VlmStatusbar", "New Version is available!"));
    connect(pbt_update, &QPushButton::clicked, this, &VlmStatusbar::getupdate);
}

void VlmStatusbar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        pbt_update->setToolTip(QCoreApplication::translate("VlmStatusbar", "New Version is available!"));
    QStatusBar::changeEvent(event);
}

void VlmStatusbar::updatemem(const QString &newmem) { memlabel->setText(newmem); }

void VlmStatusbar::getupdate() { QDesktopServices::openUrl(installationPage()); }

void restoreWindow(QWidget *window)
{
    if (window)
        QMetaObject::invokeMethod(window, "showNormal", Qt::DirectConnection);
}

void setWindowIconPath(QWidget *window, const QString &icon)
{
    if (!window)
        return;
    if (window->metaObject()->indexOfMethod("setWindowIcon(QString)") >= 0)
        QMetaObject::invokeMethod(window, "setWindowIcon", Qt::DirectConnection, Q_ARG(QString, icon));
    else
        window->setWindowIcon(QIcon(icon));
}

// ---- edge resizing ----

void EdgeResizer::rebuild(int w, int h, int top)
{
    // QRect(topLeft, bottomRight) includes both corners; a region whose far end lies
    // before its start contains no point (see inside()).
    right_ = QRect(QPoint(w - 10, top + 20), QPoint(w + 4, h - 6));
    bottom_ = QRect(QPoint(1, h - 5), QPoint(w - 6, h));
    corner_ = QRect(QPoint(w - 5, h - 5), QPoint(w, h));
}

namespace {
// Whether p lies within r's bounds, both ends included. QRect::contains cannot be
// used: it swaps the ends of a rectangle whose far end lies before its start, which
// would turn an empty region (a strip on a low or narrow window) into a hit.
bool inside(const QRect &r, QPoint p)
{
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}
} // namespace

bool EdgeResizer::press(QWidget *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint p = event->position().toPoint();
    if (inside(corner_, p)) {
        drag_ = Drag::Corner;
        window->setCursor(Qt::SizeFDiagCursor);
    } else if (inside(right_, p)) {
        drag_ = Drag::Right;
        window->setCursor(Qt::SizeHorCursor);
    } else if (inside(bottom_, p)) {
        drag_ = Drag::Bottom;
        window->setCursor(Qt::SizeVerCursor);
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool EdgeResizer::move(QWidget *window, QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None)
        return false;
    const QPoint p = event->position().toPoint();
    switch (drag_) {
    case Drag::Right: window->resize(p.x(), window->height()); break;
    case Drag::Bottom: window->resize(window->width(), p.y()); break;
    case Drag::Corner: window->resize(p.x(), p.y()); break;
    case Drag::None: break;
    }
    event->accept();
    return true;
}

void EdgeResizer::release(QWidget *window)
{
    drag_ = Drag::None;
    window->setCursor(Qt::ArrowCursor);
}

void EdgeResizer::hover(QWidget *window, QPoint p) const
{
    if (inside(corner_, p))
        window->setCursor(Qt::SizeFDiagCursor);
    else if (inside(bottom_, p))
        window->setCursor(Qt::SizeVerCursor);
    else if (inside(right_, p))
        window->setCursor(Qt::SizeHorCursor);
    else
        window->setCursor(Qt::ArrowCursor);
}

namespace {

bool isHover(const QEvent *event)
{
    const QEvent::Type t = event->type();
    return t == QEvent::HoverEnter || t == QEvent::HoverMove || t == QEvent::HoverLeave;
}

bool frameExceedsScreen(const QWidget *w)
{
    const QScreen *screen = w->screen();
    if (!screen)
        return false;
    const QRect frame = w->frameGeometry();
    const QRect full = screen->geometry();
    return frame.height() > full.height() || frame.width() > full.width();
}

} // namespace

// ---- frameless main window ----

VLMFramelessWindow::VLMFramelessWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setMouseTracking(true);
    // Hover events reach a widget only with this attribute; the cursor feedback needs them.
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("MainWindow"));
    resize(defaultWidth, defaultHeight);
    setContentsMargins(4, 4, 4, 4);
    _initDrag();
    installEventFilter(this);
}

FramelessMenuBar *VLMFramelessWindow::titleBar() const { return qobject_cast<FramelessMenuBar *>(menuWidget()); }

QSize VLMFramelessWindow::normalSize(const QSize &available)
{
    const QSize size(defaultWidth, defaultHeight);
    return available.isValid() ? size.boundedTo(available) : size;
}

void VLMFramelessWindow::showNormal()
{
    QMainWindow::showNormal();
    const QScreen *primary = QGuiApplication::primaryScreen();
    resize(normalSize(primary ? primary->availableGeometry().size() : QSize()));
    recenterWidget();
}

void VLMFramelessWindow::resizeEvent(QResizeEvent *) { getrect(); }

void VLMFramelessWindow::getrect()
{
    const QWidget *bar = menuWidget();
    if (!bar)
        return;
    edges_.rebuild(width(), height(), bar->height());
}

void VLMFramelessWindow::mousePressEvent(QMouseEvent *event)
{
    if (!edges_.press(this, event))
        QMainWindow::mousePressEvent(event);
}

void VLMFramelessWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!edges_.move(this, event))
        QMainWindow::mouseMoveEvent(event);
}

void VLMFramelessWindow::mouseReleaseEvent(QMouseEvent *event)
{
    edges_.release(this);
    QMainWindow::mouseReleaseEvent(event);
}

bool VLMFramelessWindow::exceedscreen() const { return frameExceedsScreen(this); }

bool VLMFramelessWindow::restoreFits() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        return true;
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize least = minimumSize() + frame;
    const QSize full = screen->geometry().size();
    return least.width() <= full.width() && least.height() <= full.height();
}

void VLMFramelessWindow::moveEvent(QMoveEvent *)
{
    if (isMaximized())
        return;
    // A window whose least size is larger than its screen (the main window's docks on a
    // small or scaled screen) would only be put back where it was: every move snapped
    // back and it could never be moved. Such a move is the user's.
    if (exceedscreen() && restoreFits())
        showNormal();
}

void VLMFramelessWindow::recenterWidget()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect area = primary->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // A frame larger than the area (its least size is) keeps its top-left corner, and so
    // its title bar and menus, on the screen: centred, they stood above it.
    frame.moveTopLeft(QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
    move(frame.topLeft());
}

bool VLMFramelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && isHover(event))
        edges_.hover(this, static_cast<QHoverEvent *>(event)->position().toPoint());
    return false;
}

void VLMFramelessWindow::setWindowIcon(const QString &icon)
{
    QMainWindow::setWindowIcon(QIcon(icon));
    if (FramelessMenuBar *bar = titleBar())
        bar->seticon(icon);
}

// ---- frameless widget base ----

BaseFramelessWindow::BaseFramelessWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setContentsMargins(0, 0, 0, 0);
    _initDrag();
    installEventFilter(this);
    getrect();
}

void BaseFramelessWindow::getrect() { edges_.rebuild(width(), height(), 0); }

void BaseFramelessWindow::resizeEvent(QResizeEvent *) { getrect(); }

void BaseFramelessWindow::mousePressEvent(QMouseEvent *event)
{
    if (!edges_.press(this, event))
        QWidget::mousePressEvent(event);
}

void BaseFramelessWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!edges_.move(this, event))
        QWidget::mouseMoveEvent(event);
}

void BaseFramelessWindow::mouseReleaseEvent(QMouseEvent *event)
{
    edges_.release(this);
    QWidget::mouseReleaseEvent(event);
}

bool BaseFramelessWindow::exceedscreen() const { return frameExceedsScreen(this); }

bool BaseFramelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && isHover(event))
        edges_.hover(this, static_cast<QHoverEvent *>(event)->position().toPoint());
    return false;
}

// ---- title bar ----

TitleBarButton::TitleBarButton(const QString &prop, QWidget *parent, const QIcon &ico) : QPushButton(parent)
{
    setFixedHeight(25);
    setFixedWidth(50);
    setProperty(prop.toUtf8().constData(), QStringLiteral("true"));
    connect(this, &QPushButton::clicked, this, &TitleBarButton::window_action);
    setFlat(true);
    if (!ico.isNull())
        setIcon(ico);
    setStyleSheet(QStringLiteral("QPushButton{border-style: none;}\n"
                                 "QPushButton:hover{border-style: none;background-color: rgb(188, 188, 188);}"));
}

void TitleBarButton::paintEvent(QPaintEvent *)
{
    // The window buttons' pictures have fixed paths and are drawn in dark ink for a
    // light bar; on the dark themes they all but vanished (1.3:1 against the bar). Where
    // the text is lighter than the button's background the picture is shown in the
    // text colour, as the themed icons are; under the pointer the light grey hover
    // background takes the picture as drawn. icon() stays the picture of its path.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QColor text = option.palette.color(QPalette::ButtonText);
    const QColor background = option.palette.color(QPalette::Button);
    if (!option.icon.isNull() && !(option.state & QStyle::State_MouseOver) && text.lightnessF() > background.lightnessF()) {
        const qreal ratio = devicePixelRatioF();
        const QPixmap picture = option.icon.pixmap(option.iconSize, ratio, QIcon::Normal, QIcon::Off);
        QPixmap glyph = QPixmap::fromImage(inked(picture.toImage(), text));
        glyph.setDevicePixelRatio(picture.devicePixelRatio());
        option.icon = QIcon(glyph);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

void TitleBarButton::window_action()
{
    QWidget *w = window();
    if (property("close").toBool())
        w->close();
    if (property("min").toBool()) {
        if (w->isMinimized())
            restoreWindow(w);
        else
            w->showMinimized();
    }
    if (property("max").toBool()) {
        if (w->isMaximized())
            restoreWindow(w);
        else
            w->showMaximized();
    }
}

FramelessMenuBar::FramelessMenuBar(QWidget *parent) : QMenuBar(parent)
{
    setMouseTracking(true);
    setFont(chromeFont());

    icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label"));
    icon->setMinimumHeight(25);
    icon->setMaximumHeight(25);
    icon->setMaximumWidth(30000);
    icon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    seticon(QStringLiteral(":/blue/logo.ico"));

    closeButton = new TitleBarButton(QStringLiteral("close"), this, QIcon(QStringLiteral(":/icon/primary/close.svg")));
    minimizeButton = new TitleBarButton(QStringLiteral("min"), this,
                                        QIcon(QStringLiteral(":/icon/primary/checklist_indeterminate.svg")));
    maximizeButton = new TitleBarButton(QStringLiteral("max"), this, QIcon(QStringLiteral(":/blue/shownormal_blue.svg")));

    _layout = new QHBoxLayout;
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(minimizeButton);
    _layout->addWidget(maximizeButton);
    _layout->addWidget(closeButton);

    _corns = new QFrame(this);
    _corns->setStyleSheet(QStringLiteral("QFrame{border-style:none;}"));
    _corns->setMinimumHeight(25);
    _corns->setContentsMargins(0, 0, 0, 0);
    _corns->setLayout(_layout);

    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCornerWidget(icon, Qt::TopLeftCorner);
    setCornerWidget(_corns, Qt::TopRightCorner);
    mposition_.reset();
}

void FramelessMenuBar::seticon(const QString &path)
{
    // A missing picture leaves the label empty.
    const QPixmap picture(path);
    icon->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(25, 25, Qt::IgnoreAspectRatio));
    icon->setScaledContents(true);
}

void FramelessMenuBar::mousePressEvent(QMouseEvent *event)
{
    const QAction *active = activeAction();
    if (active && active->objectName() != u"labelmenu") {
        QMenuBar::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        mposition_ = event->globalPosition().toPoint() - window()->pos();
        event->accept();
        QMenuBar::mouseMoveEvent(event);
    }
}

void FramelessMenuBar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton && mposition_) {
        window()->move(event->globalPosition().toPoint() - *mposition_);
        event->accept();
    }
    QMenuBar::mouseMoveEvent(event);
}

void FramelessMenuBar::mouseReleaseEvent(QMouseEvent *event)
{
    mposition_.reset();
    // A release goes to the press handling, as the bar's own press and release
    // treatment of menu titles expects.
    QMenuBar::mousePressEvent(event);
}

void FramelessMenuBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (activeAction()) {
        QMenuBar::mousePressEvent(event);
        return;
    }
    QWidget *w = window();
    if (w->isMaximized())
        restoreWindow(w);
    else
        w->showMaximized();
    QMenuBar::mousePressEvent(event);
}

// ---- floating text box ----

VLMTextBox::VLMTextBox(QWidget *parent, TextElement &element) : BaseFramelessWindow(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    vbox = new QVBoxLayout;
    vbox->setContentsMargins(0, 0, 0, 0);
    edit = new QPlainTextEdit;
    // A scroll area asks for at least 70 x 70 px; the field takes the box's size
    // instead, so the box really is as small as it is made.
    edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    vbox->addWidget(edit);
    setLayout(vbox);
    installEventFilter(this);
    oldtext = &element;
    edit->setPlainText(element.get_text());
    edit->moveCursor(QTextCursor::End);
    resize(200, 30);
}

bool VLMTextBox::eventFilter(QObject *watched, QEvent *event)
{
    // Hiding the box under the pointer sends it one more Leave: the text is handed
    // back once only.
    if (watched == this && event->type() == QEvent::Leave && !done_) {
        done_ = true;
        emit finished(oldtext, edit->toPlainText());
        close();
    }
    return false;
}

} // namespace velmora
