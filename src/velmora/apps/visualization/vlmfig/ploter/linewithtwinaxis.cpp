#include "velmora/apps/visualization/vlmfig/ploter/linewithtwinaxis.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"
#include "velmora/ui/stylesheet/theme.h"

#include "plot/axes.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace velmora::vlmfig {

namespace {

std::optional<QString> dialogTwin(QWidget *parent)
{
    // The toolkit's list question, with the theme's style sheet on itself: the figure
    // window that asks is not on screen yet, so the question stayed light in the dark
    // themes.
    QInputDialog dialog(parent);
    dialog.setStyleSheet(vlmtheme().readstyle());
    dialog.setWindowTitle(QCoreApplication::translate("Linetwinxy", "Set twin x or y"));
    dialog.setLabelText(QCoreApplication::translate("Linetwinxy", "twin:"));
    dialog.setComboBoxItems({QStringLiteral("x"), QStringLiteral("y")});
    dialog.setTextValue(QStringLiteral("x"));
    dialog.setComboBoxEditable(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

// A twin axes has a colour cycle of its own: it goes on from where its partner's
// stands, so that the lines of the second scale do not take the colours of the first.
void continueCycle(plot::Axes *twin, const plot::Axes *partner)
{
    for (size_t i = 0; i < partner->get_lines().size(); ++i) twin->next_color();
    for (size_t i = 0; i < partner->get_collections().size(); ++i) twin->next_patch_color();
}

} // namespace

Linetwinxy::TwinAsk &Linetwinxy::askTwin()
{
    static TwinAsk ask = dialogTwin;
    return ask;
}

Linetwinxy::Linetwinxy(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/lineerror_blue.svg"), QStringLiteral("Linetwinxy"), true, QStringLiteral("LineTwin"));
}

void Linetwinxy::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data, true);
    plot::Axes *first = creatax();
    const std::optional<QString> chosen = askTwin() ? askTwin()(this) : std::nullopt;
    // Any text but "x" shares the y axis; it is stored as "y", the letter the figure
    // file knows, so the figure reads back as it was drawn.
    const QString letter = !chosen || *chosen == u"x" ? QStringLiteral("x") : QStringLiteral("y");
    setupio().add_twinax(QStringLiteral("ax0"), letter, QStringLiteral("ax1"));
    treeupdate();
    plot::Axes *second = setupio().axes(QStringLiteral("ax1"));
    for (size_t k = 0; k < pairs.size(); ++k) {
        plot::Axes *ax = k == 0 ? first : second;
        if (k == 1) continueCycle(second, first);
        creatartist(ax, makeBandLine(QStringLiteral("line%1").arg(k), pairs[k], ax));
    }
    setupio().addaxparm(first);
    // The twin's record has no face (it would paint over the first axes) but both
    // axes, so that its own labels are there again when the figure is read back.
    AxParmParts parts;
    parts.face = false;
    setupio().addaxparm(second, std::nullopt, parts);
    getfigureparam();
}

} // namespace velmora::vlmfig
