#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"

#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

#include <algorithm>
#include <set>

namespace velmora::specialfig {

namespace {

const QStringList kAxesTypes{QStringLiteral("default"), QStringLiteral("3d"), QStringLiteral("polar")};

// A failing page change or button press ends that handler only; the wizard stays on
// its page.
template <class F>
void guarded(F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        logging::printLine(errorText(e), logging::Console::Err);
    }
}

} // namespace

std::vector<int> AxesGrid::numbers() const
{
    const std::set<int> distinct(cells.begin(), cells.end());
    return {distinct.begin(), distinct.end()};
}

AxesWizard::AxesWizard(QWidget *parent) : QWizard(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("Wizard", "Axes Builder"));
    // The figure window that asks is not on screen yet: the theme is not passed on.
    setStyleSheet(vlmtheme().readstyle());
    connect(this, &QWizard::currentIdChanged, this, [this](int id) { guarded([&] { updatedata(id); }); });
    connect(pbt_set, &QPushButton::clicked, this, [this] { guarded([&] { addaxes(); }); });
    // Reset starts the grid over, as entering the grid page does.
    connect(pbt_reset, &QPushButton::clicked, this, [this] { guarded([&] { buildtable(); }); });
    // Back from the type page enters the grid page, which empties the grid: the axes
    // painted there went without a word. It asks first when there are any; No stays on
    // the type page with the design as it is.
    disconnect(button(QWizard::BackButton), SIGNAL(clicked()), this, SLOT(back()));
    connect(button(QWizard::BackButton), &QAbstractButton::clicked, this, [this] {
        if (currentId() == 2 && nextAxes_ > 0 &&
            QMessageBox::question(this, QCoreApplication::translate("Wizard", "Axes Builder"),
                                  QCoreApplication::translate("Wizard", "Going back to the grid empties it: the axes painted "
                                                                        "in it are lost. Go back?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        back();
    });
    // Next from the first page enters the grid page, which builds the grid anew whether
    // or not its size changed: back there to look at the size, the axes painted went
    // without a word. It asks first as Back does; No stays on the first page.
    disconnect(button(QWizard::NextButton), SIGNAL(clicked()), this, SLOT(next()));
    connect(button(QWizard::NextButton), &QAbstractButton::clicked, this, [this] {
        if (currentId() == 0 && nextAxes_ > 0 &&
            QMessageBox::question(this, QCoreApplication::translate("Wizard", "Axes Builder"),
                                  QCoreApplication::translate("Wizard", "Going on builds the grid anew: the axes painted "
                                                                        "in it are lost. Go on?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        next();
    });
}

AxesWizard::~AxesWizard()
{
    // The canvas draws the preview figure: it goes first.
    delete previewCanvas_;
}

std::pair<bool, std::optional<AxesLayout>> AxesWizard::getValue()
{
    if (exec() != QDialog::Accepted) return {false, std::nullopt};
    return {flag, AxesLayout{axesinfo, axtype, gridspec, {figwidth->value(), figheight->value()}}};
}

void AxesWizard::updatedata(int id)
{
    if (id == 1) {
        buildtable();
    } else if (id == 2) {
        temp_arr = buildgridspec();
        // Back from the preview the type rows keep their choices.
        if (comboxlist.empty()) setaxetype();
    } else if (id == 3) {
        buildfig();
    }
}

void AxesWizard::buildtable()
{
    const int rows = spinBox_row->value();
    const int cols = spinBox_col->value();
    tableWidget->setRowCount(rows);
    tableWidget->setColumnCount(cols);
    tableWidget->resizeColumnsToContents();
    tableWidget->resizeRowsToContents();
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) tableWidget->setItem(r, c, new QTableWidgetItem(QString()));
    clear();
}

QString AxesWizard::nextAxesName() { return QStringLiteral("ax%1").arg(nextAxes_++); }

QString AxesWizard::nextColor()
{
    const auto &palette = plot::tableau_colors();
    return palette[nextColor_++ % palette.size()].second;
}

void AxesWizard::addaxes()
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget->selectedRanges();
    if (ranges.isEmpty()) return;
    const QTableWidgetSelectionRange &range = ranges.first();
    const QString name = nextAxesName();
    const QBrush background{QColor(nextColor())};
    QFont font;
    font.setPointSize(12);
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            QTableWidgetItem *cell = tableWidget->item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                tableWidget->setItem(r, c, cell);
            }
            cell->setText(name);
            cell->setFont(font);
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setBackground(background);
        }
    }
    tableWidget->clearSelection();
}

void AxesWizard::clear()
{
    axesinfo.clear();
    nextAxes_ = 0;
    nextColor_ = 0;
    flag = false;
    comboxlist.clear();
    temp_arr.reset();
    while (formLayout->rowCount() > 0) formLayout->removeRow(0);
    // The preview goes with the design it shows: a later design whose grid is
    // incomplete builds none, and the last page showed the old one as if Finish would
    // draw it.
    delete previewCanvas_;
    previewCanvas_ = nullptr;
    preview_.reset();
}

std::optional<AxesGrid> AxesWizard::buildgridspec()
{
    AxesGrid grid{tableWidget->rowCount(), tableWidget->columnCount(), {}};
    grid.cells.assign(std::size_t(grid.rows) * std::size_t(grid.cols), 0);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const QTableWidgetItem *cell = tableWidget->item(r, c);
            const QString text = cell ? cell->text() : QString();
            if (text.isEmpty()) {
                QMessageBox::critical(this, QCoreApplication::translate("Wizard", "Error"),
                                      QCoreApplication::translate("Wizard", "There are empty cell without axes in the grid"),
                                      QMessageBox::Ok);
                flag = false;
                return std::nullopt;
            }
            bool ok = false;
            const int number = text.mid(2).toInt(&ok);
            if (!ok) throw ValueError(QStringLiteral("the grid cell (%1, %2) names no axes: %3").arg(r).arg(c).arg(text));
            grid.cells[std::size_t(r) * std::size_t(grid.cols) + std::size_t(c)] = number;
        }
    }
    return grid;
}

void AxesWizard::setaxetype()
{
    const std::size_t n = temp_arr ? temp_arr->numbers().size() : 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto *label = new QLabel(QStringLiteral("ax%1").arg(i));
        auto *chooser = new QComboBox;
        chooser->addItems(kAxesTypes);
        formLayout->setWidget(int(i), QFormLayout::LabelRole, label);
        formLayout->setWidget(int(i), QFormLayout::FieldRole, chooser);
        comboxlist.push_back(chooser);
    }
}

void AxesWizard::buildfig()
{
    if (!temp_arr) return;
    const AxesGrid &grid = *temp_arr;

    // 1. the bounding rectangle of each axes' cells, under its rank name
    const std::vector<int> numbers = grid.numbers();
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        AxesExtent extent{{grid.rows, 0}, {grid.cols, 0}};
        for (int r = 0; r < grid.rows; ++r) {
            for (int c = 0; c < grid.cols; ++c) {
                if (grid.at(r, c) != numbers[k]) continue;
                extent.row = {std::min(extent.row.first, r), std::max(extent.row.second, r + 1)};
                extent.col = {std::min(extent.col.first, c), std::max(extent.col.second, c + 1)};
            }
        }
        const QString name = QStringLiteral("ax%1").arg(k);
        auto at = std::find_if(axesinfo.begin(), axesinfo.end(), [&](const auto &e) { return e.first == name; });
        if (at != axesinfo.end()) at->second = extent;
        else axesinfo.emplace_back(name, extent);
    }

    // 2.-5. the preview: empty axes in their regions, each marked with its name
    auto figure = std::make_unique<plot::Figure>();
    auto gs = figure->add_gridspec(spinBox_row->value(), spinBox_col->value());
    axtype.clear();
    for (const QComboBox *chooser : comboxlist) axtype << chooser->currentText();
    for (std::size_t i = 0; i < axesinfo.size(); ++i) {
        const auto &[name, extent] = axesinfo[i];
        if (qsizetype(i) >= axtype.size()) throw IndexError(QStringLiteral("the axes %1 has no type").arg(name));
        Record kwargs;
        if (axtype[qsizetype(i)] != u"default") kwargs.insert(QStringLiteral("projection"), axtype[qsizetype(i)]);
        plot::Axes *ax = figure->add_subplot(gs->span(extent.row.first, extent.row.second, extent.col.first, extent.col.second),
                                             kwargs);
        ax->annotate(name, {0.5, 0.5}, std::nullopt,
                     Record{{QStringLiteral("xycoords"), QStringLiteral("axes fraction")},
                            {QStringLiteral("va"), QStringLiteral("center")},
                            {QStringLiteral("ha"), QStringLiteral("center")}});
    }

    // 6. a new preview takes the place of the one of an earlier visit
    auto *canvas = new plot::FigureCanvas(figure.get());
    figure->tight_layout();
    // The canvas takes the page's size: the layout follows it at every draw.
    figure->set_tight_layout(true);
    canvas->draw_idle();
    delete previewCanvas_;
    previewCanvas_ = canvas;
    preview_ = std::move(figure);
    verticalLayout_3->addWidget(canvas);

    // 7.
    gridspec = {spinBox_row->value(), spinBox_col->value()};
    flag = true;
}

} // namespace velmora::specialfig
