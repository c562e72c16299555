/*
 * Keeps the option lists of the line editors and ties them to their combo boxes. Position is the
 * link: a box is filled in list order, an editor finds the row of a stored code with
 * indexOfCode(), and a chosen row is turned back into the code at the same position. Reordering a
 * list is therefore harmless only while the box and the lookup both use that list. Marker rows
 * also get an icon painted from the engine's path.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineoptions.h"

#include "velmora/widget/basewidget/followlanguage.h"

#include "core/errors.h"
#include "plot/markers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QListView>
#include <QPainter>
#include <QPixmap>

namespace velmora::figureeditwidget {

// The names are the settings' own (English); the lists show them in the interface's
// language under the context "LineOptions".
#define LINE_OPTION(text) QT_TRANSLATE_NOOP("LineOptions", text)

// Codes and names run in parallel, so an entry added to one list needs its partner at the same
// position in the other.
std::pair<List, QStringList> linestyle()
{
    return {List{"-", "--", "-.", ":", "None"},
            QStringList{LINE_OPTION("Solid"), LINE_OPTION("dashed"), LINE_OPTION("Dash_dot"), LINE_OPTION("Dotted"),
                        LINE_OPTION("None")}};
}

QStringList drawstyle()
{
    return {LINE_OPTION("default"), LINE_OPTION("steps-mid"), LINE_OPTION("steps-pre"), LINE_OPTION("steps-post"),
            LINE_OPTION("steps")};
}

// Each row holds a code with its name, so the two returned lists have equal length and order.
std::pair<List, QStringList> markerstyle()
{
    static const std::pair<Value, const char *> table[] = {
        {".", LINE_OPTION("point")}, {",", LINE_OPTION("pixel")}, {"o", LINE_OPTION("circle")},
        {"v", LINE_OPTION("triangle_down")}, {"^", LINE_OPTION("triangle_up")}, {"<", LINE_OPTION("triangle_left")},
        {">", LINE_OPTION("triangle_right")}, {"1", LINE_OPTION("tri_down")}, {"2", LINE_OPTION("tri_up")},
        {"3", LINE_OPTION("tri_left")}, {"4", LINE_OPTION("tri_right")}, {"8", LINE_OPTION("octagon")},
        {"s", LINE_OPTION("square")}, {"p", LINE_OPTION("pentagon")}, {"*", LINE_OPTION("star")},
        {"h", LINE_OPTION("hexagon1")}, {"H", LINE_OPTION("hexagon2")}, {"+", LINE_OPTION("plus")},
        {"x", LINE_OPTION("x")}, {"D", LINE_OPTION("diamond")}, {"d", LINE_OPTION("thin_diamond")},
        {"|", LINE_OPTION("vline")}, {"_", LINE_OPTION("hline")}, {"P", LINE_OPTION("plus_filled")},
        {"X", LINE_OPTION("x_filled")}, {0, LINE_OPTION("tickleft")}, {1, LINE_OPTION("tickright")},
        {2, LINE_OPTION("tickup")}, {3, LINE_OPTION("tickdown")}, {4, LINE_OPTION("caretleft")},
        {5, LINE_OPTION("caretright")}, {6, LINE_OPTION("caretup")}, {7, LINE_OPTION("caretdown")},
        {8, LINE_OPTION("caretleftbase")}, {9, LINE_OPTION("caretrightbase")}, {10, LINE_OPTION("caretupbase")},
        {11, LINE_OPTION("caretdownbase")}, {"None", LINE_OPTION("nothing")}};
    std::pair<List, QStringList> out;
    for (const auto &[code, name] : table) {
        out.first.push_back(code);
        out.second << QString::fromLatin1(name);
    }
    return out;
}

QStringList fillstyle()
{
    return {LINE_OPTION("full"), LINE_OPTION("left"), LINE_OPTION("right"), LINE_OPTION("bottom"), LINE_OPTION("top"),
            LINE_OPTION("none")};
}

QStringList shownOptions(const QStringList &names)
{
    // The lookup key is the English name itself; a name without a translation comes back
    // unchanged.
    QStringList shown;
    for (const QString &name : names)
        shown << QCoreApplication::translate("LineOptions", name.toUtf8().constData());
    return shown;
}

void addShownOptions(QComboBox *box, const QStringList &names) { addShownItems(box, "LineOptions", names); }

// Returns the first match. A value that is neither a text nor a number matches nothing and ends in
// the exception.
int indexOfCode(const List &codes, const Value &code, const char *what)
{
    for (size_t i = 0; i < codes.size(); ++i) {
        const Value &c = codes[i];
        // The kinds are compared before the values, since markers use both: the text "1" is found
        // at position 7 (tri_down), the number 1 at position 26 (tickright).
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
    // A new pixmap has undefined contents, so it is cleared first; this also leaves a blank icon
    // when the path is empty or the drawing fails.
    pm.fill(Qt::transparent);
    try {
        const plot::MarkerStyle m(code);
        const plot::Path &path = m.get_path();
        if (!path.empty()) {
            // The painter ends with this block, also when something throws, so the pixmap is no
            // longer being painted on when the icon is made from it.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // Puts the origin at the centre of the square, as the marker path is placed around the
            // origin.
            p.translate(px / 2.0, px / 2.0);
            const double s = px * 0.6;
            // The vertical scale is negative because Qt's y axis points down; without it
            // triangle_up would point down.
            p.scale(s, -s);
            QPen pen(QColor(31, 119, 180));
            // The pen width is scaled along with the path, so it is divided by the scale first.
            // With px 50, s is 30 and the width 0.05, which draws as 1.5 pixels.
            pen.setWidthF(1.5 / s);
            p.setPen(pen);
            // Filled as a line fills its markers: the unfilled ones are strokes of no
            // area, the carets' open V spans a triangle.
            p.setBrush(QBrush(QColor(31, 119, 180)));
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
    addShownOptions(box, names);
    box->setStyleSheet(QStringLiteral("QAbstractItemView::item {height: 30px}"));
    // The box takes ownership of the view.
    box->setView(new QListView);
    // Runs after the names are added, since an icon can only be set on an existing row; row i
    // belongs to code i.
    for (int i = 0; i < int(codes.size()); ++i) box->setItemIcon(i, markerIcon(codes[size_t(i)], 50));
}

// Expects empty boxes: rows already there would shift the positions away from the codes.
void initLineCombos(QComboBox *linestyleBox, QComboBox *drawstyleBox, QComboBox *markerBox, QComboBox *fillBox)
{
    addShownOptions(linestyleBox, linestyle().second);
    addShownOptions(drawstyleBox, drawstyle());
    initMarkerCombo(markerBox);
    addShownOptions(fillBox, fillstyle());
}

} // namespace velmora::figureeditwidget
