#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"

#include "core/errors.h"
#include "plot/markers.h"

#include <QComboBox>
#include <QIcon>
#include <QListView>
#include <QPainter>
#include <QPixmap>

namespace velmora::figureeditwidget {

std::pair<List, QStringList> linestyle()
{
    return {List{"-", "--", "-.", ":", "None"}, QStringList{"Solid", "dashed", "Dash_dot", "Dotted", "None"}};
}

QStringList drawstyle() { return {"default", "steps-mid", "steps-pre", "steps-post", "steps"}; }

std::pair<List, QStringList> markerstyle()
{
    static const std::pair<Value, const char *> table[] = {
        {".", "point"},          {",", "pixel"},          {"o", "circle"},        {"v", "triangle_down"},
        {"^", "triangle_up"},    {"<", "triangle_left"},  {">", "triangle_right"}, {"1", "tri_down"},
        {"2", "tri_up"},         {"3", "tri_left"},       {"4", "tri_right"},     {"8", "octagon"},
        {"s", "square"},         {"p", "pentagon"},       {"*", "star"},          {"h", "hexagon1"},
        {"H", "hexagon2"},       {"+", "plus"},           {"x", "x"},             {"D", "diamond"},
        {"d", "thin_diamond"},   {"|", "vline"},          {"_", "hline"},         {"P", "plus_filled"},
        {"X", "x_filled"},       {0, "tickleft"},         {1, "tickright"},       {2, "tickup"},
        {3, "tickdown"},         {4, "caretleft"},        {5, "caretright"},      {6, "caretup"},
        {7, "caretdown"},        {8, "caretleftbase"},    {9, "caretrightbase"},  {10, "caretupbase"},
        {11, "caretdownbase"},   {"None", "nothing"}};
    std::pair<List, QStringList> out;
    for (const auto &[code, name] : table) {
        out.first.push_back(code);
        out.second << QString::fromLatin1(name);
    }
    return out;
}

QStringList fillstyle() { return {"full", "left", "right", "bottom", "top", "none"}; }

int indexOfCode(const List &codes, const Value &code, const char *what)
{
    for (size_t i = 0; i < codes.size(); ++i) {
        const Value &c = codes[i];
        const bool same = (c.isText() && code.isText() && c.toString() == code.toString())
            || (c.isNumber() && code.isNumber() && c.toDouble() == code.toDouble());
        if (same) return int(i);
    }
    throw ValueError(QStringLiteral("%1 is not in the %2 list").arg(code.repr(), QString::fromLatin1(what)));
}

namespace {

// The marker drawn in a square of side px, as the engine draws it.
QIcon markerIcon(const Value &code, int px)
{
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    try {
        const plot::MarkerStyle m(code);
        const plot::Path &path = m.get_path();
        if (!path.empty()) {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(px / 2.0, px / 2.0);
            const double s = px * 0.6;
            p.scale(s, -s);
            QPen pen(QColor(31, 119, 180));
            pen.setWidthF(1.5 / s);
            p.setPen(pen);
            const bool filled = m.is_filled();
            p.setBrush(filled ? QBrush(QColor(31, 119, 180)) : Qt::NoBrush);
            p.drawPath(path.to_qpath());
        }
    } catch (const std::exception &) {
        // A marker the engine cannot draw gets an empty icon.
    }
    return QIcon(pm);
}

} // namespace

void initMarkerCombo(QComboBox *box)
{
    const auto [codes, names] = markerstyle();
    box->addItems(names);
    box->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px}"));
    box->setView(new QListView);
    for (int i = 0; i < int(codes.size()); ++i) box->setItemIcon(i, markerIcon(codes[size_t(i)], 50));
}

void initLineCombos(QComboBox *linestyleBox, QComboBox *drawstyleBox, QComboBox *markerBox, QComboBox *fillBox)
{
    linestyleBox->addItems(linestyle().second);
    drawstyleBox->addItems(drawstyle());
    initMarkerCombo(markerBox);
    fillBox->addItems(fillstyle());
}

} // namespace velmora::figureeditwidget
