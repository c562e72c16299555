// Rotation and zoom of 3-D axes by dragging on the canvas, as mplot3d's mouse
// handling: the left button turns the view by 180 degrees per axes width or height,
// the right button widens (up) or narrows (down) the three limits.
#include "plot/axes3d.h"
#include "plot/figurecanvas.h"

#include <memory>

namespace velmora::plot {

void connect_axes3d_rotation(FigureCanvas *canvas)
{
    struct Drag {
        Axes3D *ax = nullptr;
        int button = 0;
        double x = 0, y = 0;
    };
    auto drag = std::make_shared<Drag>();
    canvas->mpl_connect(QStringLiteral("button_press_event"), [drag](const CanvasEvent &e) {
        auto *ax = dynamic_cast<Axes3D *>(e.inaxes);
        drag->ax = ((e.button == 1 || e.button == 3) && ax) ? ax : nullptr;
        drag->button = e.button;
        drag->x = e.x;
        drag->y = e.y;
    });
    canvas->mpl_connect(QStringLiteral("motion_notify_event"), [drag, canvas](const CanvasEvent &e) {
        if (!drag->ax || canvas->mode() != FigureCanvas::Mode::None)
            return;
        if (drag->button == 3)
            drag->ax->zoom_by_drag(e.y - drag->y);
        else
            drag->ax->rotate_by_drag(e.x - drag->x, e.y - drag->y);
        drag->x = e.x;
        drag->y = e.y;
        canvas->draw_idle();
    });
    canvas->mpl_connect(QStringLiteral("button_release_event"), [drag](const CanvasEvent &) { drag->ax = nullptr; });
}

} // namespace velmora::plot
