#pragma once
// Lines on twin axes (figure type "Linetwinxy"): the first pair on "ax0", every further
// pair on its twin "ax1", which shares the x axis (a second y scale) or the y axis (a
// second x scale) as the user chooses before anything is drawn. Error columns as in
// the shaded error line builder.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <functional>
#include <optional>

namespace velmora::vlmfig {

class Linetwinxy : public PlotBuilder {
    Q_OBJECT
public:
    explicit Linetwinxy(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

    // How the shared axis is asked: the text chosen ("x" shares the x axis, anything
    // else the y axis), none when cancelled (which shares x). The default shows the
    // editable item dialog "Set twin x or y"; tests replace it.
    using TwinAsk = std::function<std::optional<QString>(QWidget *parent)>;
    static TwinAsk &askTwin();
};

} // namespace velmora::vlmfig
