#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

MeshSheet meshSheet(const BuilderData &data, bool textLabels)
{
    // The colour meshes, heat maps, surfaces and wireframes take their columns as "Z".
    SheetColumns s = sheetColumns(data, textLabels, QStringLiteral("Z"));
    const VlmArray &sheet = std::get<VlmArray>(data);
    MeshSheet out;
    out.columns = std::move(s.values);
    out.letters = sheet.columns();
    out.names = s.names;
    out.units = s.units;
    out.firstTexts = std::move(s.firstTexts);
    out.firstRefusal = s.firstRefusal;
    // Row labels: numbers when every label is one, texts otherwise.
    const std::vector<frame::Scalar> index = sheet.dataindex();
    bool numbers = true;
    for (const frame::Scalar &v : index) numbers = numbers && v.isNumber();
    if (numbers) {
        for (const frame::Scalar &v : index) out.rows.values.push_back(v.toDouble());
    } else {
        QStringList t;
        for (const frame::Scalar &v : index) t << v.str();
        out.rows.texts = t;
    }
    return out;
}

PcolormeshChart::PcolormeshChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("PcolormeshChart"), false, QStringLiteral("colormesh"));
}

void PcolormeshChart::_plot(const BuilderData &data)
{
    MeshSheet sheet = meshSheet(data, true);
    plot::Axes *ax = creatax();
    auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), std::move(sheet), ax);
    el->create();
    creatartist(ax, el);
    ax->set_xlabel(QStringLiteral("column"));
    ax->set_ylabel(QStringLiteral("row index"));
    // No margin on either axis: the cells reach the edges, and so does what is added later.
    ax->margins(0.0, 0.0);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
