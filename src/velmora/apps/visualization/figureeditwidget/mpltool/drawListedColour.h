#pragma once
// The listed colour picker (velmora.apps.visualization.figureeditwidget.mpltool.
// drawListedColour, MplListColor) on its form (listedcolour.h). Opened on a list of
// colours (at least one, in any form the figure engine reads), it gives a new list of
// the same length: the given colours ("fromFig", the first entry of the list) or
// colours taken from a colour map, from its start or its end in a table of "Segment"
// entries, or evenly over the whole map; every colour with the opacity of the slider.
// A strip under the controls previews the list. getValue() returns the list as
// "#rrggbbaa" texts on OK and nothing on Cancel; the given list never changes.
// GUI thread only.
#include "core/record.h"
#include "plot/cm.h"
#include "plot/image.h"

#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/listedcolour.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace velmora::plot {
class Axes;
class Figure;
class FigureCanvas;
} // namespace velmora::plot

namespace velmora::figureeditwidget {

class MplListColor : public QDialog, public Ui_ListedColour {
    Q_OBJECT
public:
    // IndexError for an empty list, ValueError when an entry is no colour.
    explicit MplListColor(QWidget *parent = nullptr, const List &listcolor = {});
    ~MplListColor() override;

    void initui();
    void updatelabel();
    void updateplot();
    plot::ListedColormap getcmap() const;
    // The list for the widgets as they stand.
    QStringList updatecolorlist() const;
    QStringList colorlist() const { return updatecolorlist(); }
    // The colours with the slider's opacity, as "#rrggbbaa".
    QStringList updatealpha(const List &colors) const;
    double alpha() const;
    int colornum() const { return int(listcolor.size()); }
    void getcolor() {}
    std::optional<QStringList> getValue();

    // The text of the first entry of the colour-map list.
    static QString fromFig() { return QStringLiteral("fromFig"); }

    const List listcolor;
    plot::Grid2D gradient;
    std::unique_ptr<plot::Figure> fig;
    plot::Axes *ax = nullptr;
    plot::FigureCanvas *canvas = nullptr;

signals:
    void fontSignal(const velmora::Record &value);

protected:
    // An open picker (window-modal over its parent) follows a switch of the interface
    // language: the form's texts, "fromFig" and the opacity shown again.
    void changeEvent(QEvent *event) override;

private:
    // Entries of the map at the given table indices.
    static List entries(const plot::Colormap &map, const std::vector<int> &indices);
};

} // namespace velmora::figureeditwidget
