#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "plot/axes.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::vlmfig {

GetPieInitParm::GetPieInitParm(QWidget *parent, int dim) : QDialog(parent)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("GetPieInitParm", "Set Plot InitParm"));
    // The figure window that asks is not on screen yet: the theme is not passed on.
    setStyleSheet(vlmtheme().readstyle());
    setWindowModality(Qt::NonModal);
    explodlist = new figureeditwidget::ListTableEditor;
    explodlist->setEnabled(false);
    explodlist->setDatalist(List(size_t(std::max(0, dim)), Value(0)));   // unedited entries are the integer 0
    horizontalLayout->addWidget(explodlist);
    connect(checkBox, &QCheckBox::stateChanged, this, &GetPieInitParm::updateUI);
}

void GetPieInitParm::updateUI() { explodlist->setEnabled(!checkBox->isChecked()); }

Record GetPieInitParm::value() const
{
    Value explode;
    if (!checkBox->isChecked()) {
        explode = explodlist->datalist();
    }
    return Record{{QStringLiteral("explode"), explode},
                  {QStringLiteral("autopct"), lineEdit->text()},
                  {QStringLiteral("pctdistance"), doubleSpinBox->value()},
                  {QStringLiteral("shadow"), checkBox_4->isChecked()},
                  {QStringLiteral("normalize"), checkBox_5->isChecked()},
                  {QStringLiteral("labeldistance"), doubleSpinBox_2->value()},
                  {QStringLiteral("startangle"), doubleSpinBox_3->value()},
                  {QStringLiteral("radius"), doubleSpinBox_4->value()}};
}

std::optional<Record> GetPieInitParm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return value();
}

namespace {

// The options as one pie takes them, `rows` the table rows of its wedges. The dialog
// offers one explode entry per wedge of the first pie (its wedges at `firstRows`); a pie
// takes the entry of the first pie's wedge on its own wedge's row, a row the first pie
// has no wedge on not pulled out (0), so Y columns of differing lengths each draw, and a
// wedge left out as no number in one column does not move the others' entries onto
// the wrong wedges.
Record optionsFor(const Record &options, const std::vector<size_t> &firstRows, const std::vector<size_t> &rows)
{
    const Value explode = options.value(QStringLiteral("explode"));
    if (!explode.isList() || rows == firstRows) return options;
    const List &entries = explode.toList();
    List sized;
    sized.reserve(rows.size());
    size_t j = 0;
    for (const size_t row : rows) {
        while (j < firstRows.size() && firstRows[j] < row) ++j;
        sized.push_back(j < firstRows.size() && j < entries.size() && firstRows[j] == row ? entries[j] : Value(0));
    }
    Record out = options;
    out.insert(QStringLiteral("explode"), sized);
    return out;
}

} // namespace

PieChart::OptionsAsk &PieChart::askOptions()
{
    static OptionsAsk ask = [](QWidget *parent, int dim) {
        GetPieInitParm dialog(parent, dim);
        return dialog.getValue();
    };
    return ask;
}

PieChart::PieChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/PieChart_blue.svg"), QStringLiteral("Pie"), true, QStringLiteral("PieChart"));
}

void PieChart::_plot(const BuilderData &data)
{
    // A role the record lacks is the lookup error naming it; an empty one is the
    // user's selection, told before any dialog.
    const std::vector<VlmSeriers> *xs = &rolelist(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = &rolelist(data, QStringLiteral("Y"));
    if (xs->empty() || ys->empty()) throw ValueError(noXYMessage());
    struct Pie {
        QStringList labels;
        std::vector<double> sizes;
        std::vector<size_t> rows;   // the table row of each wedge kept
    };
    std::vector<Pie> pies;
    for (size_t i = 0; i < ys->size(); ++i) {
        const VlmSeriers &x = i < xs->size() ? (*xs)[i] : xs->back();
        Pie p{columnTexts(x), columnValues((*ys)[i], QStringLiteral("Y")), {}};
        if (p.labels.size() != int(p.sizes.size()))
            throw ValueError(QCoreApplication::translate("PlotBuilder", "The X column has %1 values but the Y column \"%2\" has %3.")
                                 .arg(p.labels.size())
                                 .arg((*ys)[i].longname())
                                 .arg(p.sizes.size()));
        // A wedge of a size that is not a number is left out with its label (the wedges
        // kept move up in one pass).
        size_t to = 0;
        for (size_t k = 0; k < p.sizes.size(); ++k)
            if (std::isfinite(p.sizes[k])) {
                p.sizes[to] = p.sizes[k];
                p.labels[qsizetype(to)] = p.labels[qsizetype(k)];
                p.rows.push_back(k);
                ++to;
            }
        p.sizes.resize(to);
        p.labels.resize(qsizetype(to));
        if (p.sizes.empty()) throw ValueError(VlmDataArtist::noValuesMessage((*ys)[i].longname()));
        pies.push_back(std::move(p));
    }
    const std::optional<Record> options = askOptions() ? askOptions()(this, int(pies.front().sizes.size())) : std::nullopt;
    if (!options) throw ValueError(QCoreApplication::translate("PlotBuilder", "Cancel plot"));
    const auto [rows, cols] = gridshape(int(pies.size()), false);
    setgrid(rows, cols);
    for (int k = 0; k < rows * cols; ++k) addsubplot(QStringLiteral("ax%1").arg(k), k / cols, k / cols + 1, k % cols, k % cols + 1);
    const auto &axs = setupio().axs();
    for (size_t i = 0; i < pies.size() && i < axs.size(); ++i) {
        plot::Axes *ax = axs[i].second;
        auto el = std::make_shared<VlmPie>(QStringLiteral("pie%1").arg(i), pies[i].labels, pies[i].sizes, ax, Record(),
                                           optionsFor(*options, pies.front().rows, pies[i].rows));
        el->create();
        creatartist(ax, el);
        setupio().addaxparm(ax, std::nullopt, AxParmParts{false, true, false, false, false});
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
