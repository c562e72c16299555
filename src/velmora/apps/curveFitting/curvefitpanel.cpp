#include "velmora/apps/curveFitting/curvefitpanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"
#include "plot/text.h"

#include <QEvent>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

const QStringList &listmethods()
{
    static const QStringList m{
        QStringLiteral("leastsq"),      QStringLiteral("least_squares"), QStringLiteral("differential_evolution"),
        QStringLiteral("brute"),        QStringLiteral("basinhopping"),  QStringLiteral("ampgo"),
        QStringLiteral("nelder"),       QStringLiteral("lbfgsb"),        QStringLiteral("cg"),
        QStringLiteral("newton"),       QStringLiteral("cobyla"),        QStringLiteral("bfgs"),
        QStringLiteral("tnc"),          QStringLiteral("trust-ncg"),     QStringLiteral("trust-exact"),
        QStringLiteral("trust-krylov"), QStringLiteral("trust-constr"),  QStringLiteral("dogleg"),
        QStringLiteral("slsqp"),        QStringLiteral("emcee"),         QStringLiteral("shgo"),
        QStringLiteral("dual_annealing")};
    return m;
}

// ---- MathTextLabel ----

MathTextLabel::MathTextLabel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor base = palette().base().color();
    const QString colour = QStringLiteral("#%1%2%3")
                               .arg(base.red(), 2, 16, QLatin1Char('0'))
                               .arg(base.green(), 2, 16, QLatin1Char('0'))
                               .arg(base.blue(), 2, 16, QLatin1Char('0'));
    figure_ = std::make_unique<plot::Figure>(Record{{QStringLiteral("edgecolor"), colour}, {QStringLiteral("facecolor"), colour}});
    canvas_ = new plot::FigureCanvas(figure_.get(), this);
    layout->addWidget(canvas_);
}

MathTextLabel::~MathTextLabel()
{
    delete canvas_;   // before the figure it shows
}

void MathTextLabel::settext(const QString &mathText)
{
    const QString text = QLatin1Char('$') + mathText + QLatin1Char('$');
    figure_->clear();
    plot::Text *t = figure_->suptitle(text, Record{{QStringLiteral("x"), 0.0},
                                                   {QStringLiteral("y"), 1.0},
                                                   {QStringLiteral("horizontalalignment"), QStringLiteral("left")},
                                                   {QStringLiteral("verticalalignment"), QStringLiteral("top")},
                                                   {QStringLiteral("fontsize"), QFont().pointSizeF()}});
    canvas_->draw();
    const plot::Bbox box = t->get_window_extent();
    const double w = box.width(), h = box.height();
    figure_->set_size_inches(w / 80, h / 80);
    setFixedSize(int(std::lround(w)), int(std::lround(h)));
}

// ---- CurveFitPanel ----

const QString CurveFitPanel::initialFormula =
    QStringLiteral("f(x; A, \\mu, \\sigma) = \\frac{A}{\\sigma\\sqrt{2\\pi}} e^{[{-{(x-\\mu)^2}/{{2\\sigma}^2}}]}");

CurveFitPanel::CurveFitPanel(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/blue/func_blue.svg")));
    resize(1024, 768);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    pbt_apply->setEnabled(false);
    checkBox->setChecked(true);
    tabWidget->tabBar()->hide();
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->addButton(pbt1, 0);
    buttonGroup->addButton(pbt2, 1);
    buttonGroup->addButton(pbt3, 2);
    buttonGroup->setExclusive(true);
    connect(buttonGroup, &QButtonGroup::buttonClicked, this, &CurveFitPanel::changefitmodel);
    pbt1->setChecked(true);
    modeltype = QStringLiteral("buildinmodel");

    figure = std::make_unique<plot::Figure>(Record{{QStringLiteral("facecolor"), QStringLiteral("#ecf0f1")}});
    figure->subplots_adjust(0.08, std::nullopt, 0.95, 0.98);
    canvas = new plot::FigureCanvas(figure.get(), widget_3);
    toolbar = new plot::NavigationToolbar(canvas, this);
    verticalLayout_6->addWidget(toolbar);
    verticalLayout_6->addWidget(canvas);
    ax = figure->add_subplot(111, Record{});

    mathText = new MathTextLabel;
    mathText->settext(initialFormula);
    formLayout->setWidget(2, QFormLayout::FieldRole, mathText);

    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this, [this] { figcustomMenu(); });
    comboBox_methods->addItems(listmethods());
    comboBox_methods->setCurrentIndex(1);
}

CurveFitPanel::~CurveFitPanel()
{
    delete canvas;   // before the figure it shows
    canvas = nullptr;
}

void CurveFitPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        const QString title = windowTitle(), status = labelmsg->text(), fit = pbt_fit->text();
        retranslateUi(this);
        setWindowTitle(title);
        labelmsg->setText(status);
        pbt_fit->setText(fit);
        retranslate();
    }
    QDialog::changeEvent(event);
}

void CurveFitPanel::changefitmodel(QAbstractButton *button)
{
    const int id = buttonGroup->id(button);
    tabWidget->setCurrentIndex(id);
    if (id == 0) {
        modeltype = QStringLiteral("buildinmodel");
    } else if (id == 1) {
        modeltype = QStringLiteral("multimodel");
    } else {
        modeltype = QStringLiteral("customedmodel");
        checkBox->setChecked(false);
    }
}

void CurveFitPanel::figcustomMenu(bool execMenu)
{
    delete figmenu;   // the previous request's menu
    figmenu = new QMenu(canvas);
    // A copy that fails (the figure cannot be rendered or encoded) is told to the
    // user and leaves the clipboard as it was; nothing is thrown out of the slot.
    auto guarded = [this](void (CurveFitPanel::*copy)()) {
        return [this, copy] {
            try {
                (this->*copy)();
            } catch (const std::exception &e) {
                logging::printLine(errorText(e), logging::Console::Err);
                QMessageBox::warning(this, QCoreApplication::translate("CurveFitPanel", "Warning"), errorText(e));
            }
        };
    };
    // The texts are in the catalogue under "CurveFitPanel": tr() asked for them under the
    // class's full name ("velmora::CurveFitPanel"), found none, and the menu stayed in
    // English in every language.
    menucopytToAI = figmenu->addAction(QCoreApplication::translate("CurveFitPanel", "Copy To Ai"));
    connect(menucopytToAI, &QAction::triggered, this, guarded(&CurveFitPanel::copytoAi));
    menucopytTofig = figmenu->addAction(QCoreApplication::translate("CurveFitPanel", "Copy as Bitmap"));
    connect(menucopytTofig, &QAction::triggered, this, guarded(&CurveFitPanel::copyasbitmap));
    menucopyParm = figmenu->addAction(QCoreApplication::translate("CurveFitPanel", "Copy fit result parm"));
    connect(menucopyParm, &QAction::triggered, this, [this] {
        try {
            copyresult();
        } catch (const std::exception &) {
            // nothing fitted yet: nothing to copy
        }
    });
    if (execMenu) figmenu->exec(QCursor::pos());
}

void CurveFitPanel::copytoAi()
{
    const QByteArray svg = figure->print_to_bytes(QStringLiteral("svg"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8(svg));
}

void CurveFitPanel::copyasbitmap()
{
    QByteArray tiff;
    try {
        tiff = figure->print_to_bytes(QStringLiteral("tiff"), Record{{QStringLiteral("dpi"), 600}});
    } catch (const ValueError &e) {
        // The engine refuses an image too large in English only; the box says it in the
        // program's language, in the words of the figure windows' save. Their helper
        // (imageRefusalText) lies in the figure window's library, which this window does
        // not link: the two refusals a TIFF copy can meet are read here.
        static const QRegularExpression raster(QStringLiteral(
            "^Image size of (\\d+)x(\\d+) pixels is too large\\. It must be less than 2\\^16 in each direction\\.$"));
        static const QRegularExpression memory(QStringLiteral("^Not enough memory for an image of (\\d+)x(\\d+) pixels$"));
        if (const QRegularExpressionMatch m = raster.match(e.message()); m.hasMatch())
            throw ValueError(QCoreApplication::translate("FigureStore", "Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.")
                                 .arg(m.captured(1), m.captured(2)));
        if (const QRegularExpressionMatch m = memory.match(e.message()); m.hasMatch())
            throw ValueError(QCoreApplication::translate("FigureStore", "Not enough memory for an image of %1x%2 pixels")
                                 .arg(m.captured(1), m.captured(2)));
        throw;
    }
    QBuffer buffer(&tiff);
    QImageReader reader(&buffer, "tiff");
    // Qt refuses to decode an image above its allocation limit (128 MB): at 600 dpi the
    // figure of a window widened over a large screen passes it, and the copy failed. The
    // rendering is in memory already; its decoded image may be as large.
    reader.setAllocationLimit(0);
    const QImage image = reader.read();
    if (image.isNull())
        throw IOError(QCoreApplication::translate("CurveFitPanel", "the figure could not be made into a bitmap"));
    QGuiApplication::clipboard()->setImage(image);
}

} // namespace velmora
