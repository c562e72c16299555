#pragma once
// The density-scatter editors on the form ui/artistui/sckdeeditor.ui: SCEditer2 of the
// element kind "scatterkde2", whose marker area "s" is one number, and its twin SCEditer
// of the kind "scatterkde", whose "s" is a pair [size, factor]. Both edit the 33 keys of
// the record "scatterkdeparm": legend, norm, alpha, cmap, clim, s, marker and the colour
// bar's keys (the colour block of pcmconfig.h); other keys of the record given are
// neither shown nor handed back. "Applied to all sckde" emits applyall. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"
#include "ui_sckdeeditor.h"

#include <utility>

namespace velmora::figureeditwidget {

class SCEditerBase : public ArtistEditor, public Ui_sckdeedit {
    Q_OBJECT
public:
    // The marker codes and the names the marker box shows, in the same order.
    static std::pair<List, QStringList> markerstyle();
    // Fills the colour-map box (the maps by their upper-case names, with their strips,
    // in a pop-up list 250 wide), the marker box with the names of markerstyle() and
    // their pictures, and the colour bar's locator and formatter boxes; each shows its
    // first item. Called once, by the constructor, before the locator and formatter
    // boxes are connected.
    void _initcontrol();

    std::unique_ptr<ColourMapControls> colourmap;

protected:
    void retranslate() override;
    SCEditerBase(const Record &sckdeconfig, QWidget *parent);
    // Loads the record; loadSize shows its "s". KeyError at the first missing key,
    // ValueError for a marker code the engine does not know.
    void load(const std::function<void()> &loadSize);
    // The 33 keys in their order, with s as given.
    Record read(const Value &s) const;
};

class SCEditer2 : public SCEditerBase {
    Q_OBJECT
public:
    explicit SCEditer2(const Record &sckdeconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;
};

// "s" [size, factor]: with factor 0 the box shows the size; otherwise it multiplies the
// factor (it shows 1), and each read folds the multiplier into the factor and shows 1
// again, so Apply and then OK do not multiply twice.
class SCEditer : public SCEditerBase {
    Q_OBJECT
public:
    explicit SCEditer(const Record &sckdeconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

private:
    mutable double factor_ = 0;
};

} // namespace velmora::figureeditwidget
