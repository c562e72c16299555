/*
 * Lets the user recolour a list of colours from a colour map, with a live strip as preview. Each
 * change of a control runs updateplot(), which draws the strip again through getcmap().
 * updatecolorlist() picks as many colours as the given list holds, and updatealpha() gives them
 * one shared opacity and makes them hex texts. The given list itself stays as the "fromFig"
 * choice, so the user can return to it.
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawListedColour.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace velmora::figureeditwidget {

namespace {

// A colour map drawn as a strip, start on the left.
QIcon cmapIcon(const QString &name, QSize size)
{
    const plot::Colormap map = plot::get_cmap(name);
    // One row of pixels is enough, as scaling stretches it to the full height. At width 150, x = 0
    // samples 0.0 and x = 149 samples 1.0; width 1 would divide by zero and takes 0.0.
    QImage strip(size.width(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < size.width(); ++x)
        strip.setPixelColor(x, 0, map(size.width() > 1 ? double(x) / (size.width() - 1) : 0.0).toQColor());
    return QIcon(QPixmap::fromImage(strip.scaled(size)));
}

// The indices 0 .. N-1, or N-1 .. 0 backwards, cut to the first n.
std::vector<int> firstIndices(int N, int n, bool backwards)
{
    // With N = 10 and n = 3 this gives 0, 1, 2, or backwards 9, 8, 7. An n above N yields just N
    // indices.
    std::vector<int> out;
    for (int k = 0; k < N && k < n; ++k)
        out.push_back(backwards ? N - 1 - k : k);
    return out;
}

std::vector<int> allIndices(int N) { return firstIndices(N, N, false); }

} // namespace

MplListColor::MplListColor(QWidget *parent, const List &colors) : QDialog(parent), listcolor(colors)
{
    setupUi(this);
    setWindowModality(Qt::WindowModal);
    // Refused early because initui() reads the first colour.
    if (listcolor.empty()) throw IndexError(QStringLiteral("list index out of range"));
    // Every redraw reads every colour: one that is none fails here, before the canvas.
    for (const Value &c : listcolor)
        (void)plot::to_rgba(c);
    // Two equal rows with one column per colour, spread over 0 to 1: three colours give 0, 0.5, 1.
    // A single colour gets 0, which avoids dividing by zero.
    const int n = colornum();
    std::vector<double> data;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < n; ++k)
            data.push_back(n > 1 ? double(k) / (n - 1) : 0.0);
    gradient = plot::Grid2D(2, n, std::move(data));
    // A colour table smaller than the list could not supply a colour for each entry.
    spinBox_lut->setMinimum(n);
    fig = std::make_unique<plot::Figure>();
    ax = fig->add_subplot(111, Record{});
    fig->subplots_adjust(0.0, 0.0, 1.0, 1.0);
    ax->set_axis_off();
    canvas = new plot::FigureCanvas(fig.get(), this);
    canvas->setMinimumHeight(50);
    verticalLayout_2->addWidget(canvas);
    // Filling the controls and the first drawing come before the connections, so the setup
    // triggers no redraws.
    initui();
    updateplot();
    // A failure of a redraw comes from a colour of the list; the strip stays as it was.
    auto redraw = [this] {
        // Qt does not support exceptions that leave a slot, so they end here in a message.
        try {
            updateplot();
        } catch (const std::exception &e) {
            QMessageBox::warning(this, windowTitle(), errorMessage(e));
        }
    };
    connect(comboBox_cmap, &QComboBox::currentIndexChanged, this, redraw);
    connect(slider_alpha, &QSlider::valueChanged, this, redraw);
    connect(slider_alpha, &QSlider::valueChanged, this, &MplListColor::updatelabel);
    connect(spinBox_lut, &QSpinBox::valueChanged, this, redraw);
    // clicked comes once per choice, whereas toggled would also fire for the button being switched
    // off.
    for (QRadioButton *b : {radioButton, radioButton_2, radioButton_3})
        connect(b, &QRadioButton::clicked, this, redraw);
}

// Members are destroyed before the QWidget base deletes its children, so without this delete the
// canvas would outlive fig.
MplListColor::~MplListColor()
{
    // The canvas draws the figure: it goes first.
    delete canvas;
}

void MplListColor::initui()
{
    // The first colour's opacity stands for the whole list: 0.8 sets the slider to 80, and alpha()
    // turns it back into 0.8.
    slider_alpha->setValue(qRound(plot::to_rgba(listcolor.front()).a * 100));
    updatelabel();
    QStringList names = plot::colormap_names();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toUpper() < b.toUpper(); });
    // The item data carries the key that updatecolorlist() compares, so the visible text can be
    // translated freely. This entry takes index 0, which is why the icons below start at i + 1.
    comboBox_cmap->addItem(QCoreApplication::translate("MplListColor", "fromFig"), fromFig());
    for (const QString &name : names)
        comboBox_cmap->addItem(name, name);
    comboBox_cmap->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px;}"));
    comboBox_cmap->setView(new QListView);
    comboBox_cmap->setMinimumHeight(25);
    const QSize iconSize(150, 40);
    for (int i = 0; i < names.size(); ++i)
        comboBox_cmap->setItemIcon(i + 1, cmapIcon(names[i], iconSize));
    comboBox_cmap->setIconSize(iconSize);
    spinBox_lut->setValue(colornum());
    lineEdit->setText(QString::number(colornum()));
}

void MplListColor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        // retranslateUi() does not know this item, as it was added in code.
        comboBox_cmap->setItemText(0, QCoreApplication::translate("MplListColor", "fromFig"));
        updatelabel();   // the form's text would stand in for the opacity
    }
    QDialog::changeEvent(event);
}

void MplListColor::updatelabel() { label_alpha->setText(QString::number(slider_alpha->value())); }

List MplListColor::entries(const plot::Colormap &map, const std::vector<int> &indices)
{
    List out;
    for (int i : indices) {
        const plot::Rgba c = map.from_index(i);
        out.push_back(List{c.r, c.g, c.b, c.a});
    }
    return out;
}

QStringList MplListColor::updatecolorlist() const
{
    const QString name = comboBox_cmap->currentData().toString();
    const int n = colornum();
    // With neither button checked, the colours are spread over the whole map. For the figure's own
    // list that case and "from start" both keep its order.
    const bool fromStart = radioButton->isChecked(), fromEnd = radioButton_3->isChecked();
    List raw;
    if (name == fromFig()) {
        raw = listcolor;
        if (fromEnd) std::reverse(raw.begin(), raw.end());
    } else if (plot::get_cmap(name).kind() == plot::Colormap::Kind::LinearSegmented) {
        // The spin box sets how finely the map is divided before the first or last n entries are
        // taken: with 10 steps and three colours, entries 0, 1, 2 or 9, 8, 7. Otherwise the map is
        // divided into exactly n steps and all are used.
        if (fromStart || fromEnd) {
            const plot::Colormap map = plot::get_cmap(name, spinBox_lut->value());
            raw = entries(map, firstIndices(map.N(), n, fromEnd));
        } else {
            const plot::Colormap map = plot::get_cmap(name, n);
            raw = entries(map, allIndices(map.N()));
        }
    } else {
        // Other maps bring their own entries, so the spin box has no effect here. Only when the
        // list is longer than the map, say 12 colours against 10 entries, is the map requested
        // with n entries.
        const plot::Colormap registered = plot::get_cmap(name);
        const plot::Colormap map = n > registered.N() ? plot::get_cmap(name, n) : registered;
        if (fromStart || fromEnd) {
            raw = entries(map, firstIndices(map.N(), n, fromEnd));
        } else {
            const plot::Colormap even = plot::get_cmap(name, n);
            raw = entries(even, allIndices(even.N()));
        }
    }
    return updatealpha(raw);
}

QStringList MplListColor::updatealpha(const List &colors) const
{
    const double a = alpha();
    QStringList out;
    // The slider's opacity replaces whatever alpha a colour had, so differing opacities in the
    // given list become one.
    for (const Value &c : colors)
        out << plot::to_hex(plot::to_rgba(c, a), true);
    return out;
}

double MplListColor::alpha() const { return slider_alpha->value() / 100.0; }

plot::ListedColormap MplListColor::getcmap() const { return plot::ListedColormap(Value(colorlist())); }

void MplListColor::updateplot()
{
    ax->cla();
    // Automatic aspect lets the two-row grid fill the strip instead of keeping square cells.
    plot::AxesImage *image = ax->imshow(gradient, Record{{QStringLiteral("aspect"), QStringLiteral("auto")}});
    image->set_cmap(getcmap());
    // Clearing the axes brings their frame and ticks back, so they are switched off on every
    // redraw.
    ax->set_axis_off();
    canvas->draw_idle();
}

std::optional<QStringList> MplListColor::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return colorlist();
}

} // namespace velmora::figureeditwidget
