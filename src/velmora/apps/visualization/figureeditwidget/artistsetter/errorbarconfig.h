#pragma once
// The error-bar editor (ErrorbarEditor) of one set of error bars, the record
// "errorparm" {exist, errorline {linewidth, linestyle, linecolor}, errormarker
// {markerstyle, markersize, markeredgewidth, markeredgecolor, markerfacecolor,
// fillstyle}} (kind "errorbar"). readsetting() gives exactly these keys with exist
// true, whatever else the record held; widths and sizes are held to the spin boxes'
// 0 to 99.99 with two decimals. The editor is built on the form
// ui/artistui/errorbareditor.ui (texts under "errorEditerForm"), which has no
// apply-to-all button, and puts its three colour pickers into the rows 3, 8 and 9 the
// form leaves empty.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_errorbareditor.h"

namespace velmora::figureeditwidget {

class ColorLayout;

class ErrorbarEditor : public ArtistEditor, public Ui_errorEditerForm {
    Q_OBJECT
public:
    // KeyError for a record without "errorline" or "errormarker".
    explicit ErrorbarEditor(const Record &errorbarconfig, QWidget *parent = nullptr);
    // Fills the controls from the two parts; stops at the first missing key or value
    // outside its list, the earlier controls filled. A fill style not in its list
    // leaves the fill-style box as it was.
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *linecolor = nullptr, *eccolor = nullptr, *fccolor = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
