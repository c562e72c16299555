#pragma once
// The editors of the box and violin records:
// - BoxEditor ("box"): the boxes' edge width and colour and one face colour per box;
//   for the parts the record holds, the caps' width and colour, the mean markers'
//   style, size, edge width and colours, the medians' and the whiskers' width and
//   colour (the rows of parts the record lacks stay on view, keep what they
//   showed and are not read back). Form
//   boxeditor.ui (class and texts "FormBox": the sections boxs, caps, means, medians
//   and whiskers in 19 rows).
// - ViolinEditor ("violin"): one colour per violin (its opacity is the body's), the
//   outline's width and colour, the widths and colours of the two inner lines, and
//   the median point's colour and size. Form violineditor.ui (class and texts "Form":
//   the sections Polygon and Line in 11 rows).
// Both work on a copy of the record they are built on.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_boxeditor.h"
#include "ui_violineditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;
class ColorList;

class BoxEditor : public ArtistEditor, public Ui_FormBox {
    Q_OBJECT
public:
    explicit BoxEditor(const Record &boxconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;
    // Fills the marker box; called once, by the constructor (boxconfig.cpp).
    void _initcontrol();
    // The marker codes and names, fresh on every call (boxconfig.cpp).
    static std::pair<List, QStringList> markerstyle();

    ColorList *box_fc = nullptr;
    ColorLayout *box_ec = nullptr, *caps_lc = nullptr, *means_ec = nullptr, *means_fc = nullptr, *medians_lc = nullptr,
                *whiskers_lc = nullptr;

protected:
    void retranslate() override;
};

class ViolinEditor : public ArtistEditor, public Ui_Form {
    Q_OBJECT
public:
    explicit ViolinEditor(const Record &violinconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *polygoncolor = nullptr;
    ColorLayout *polygonedgecolor = nullptr, *qlinecolor = nullptr, *clinecolor = nullptr, *centercolor = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
