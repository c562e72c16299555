#pragma once
// The editor of a line with error bars in x and y (LineXYerrEditer), on the record
// {lineparm, errorparm {xerr, yerr}}: a line editor on the "Line" tab (its own
// apply-to-all button hidden) and an error-bar editor on the "yError" and "xError"
// tabs for each direction whose part has "exist" true, in that order. A part without
// error bars gets no tab and comes back from readsetting() as it was stored. The
// form (ui/artistui/linexyerroreditor.ui, texts under "LinexyerrorEditorForm") has the
// tabs at the bottom and "Applied to all Linexyerror" below them, which emits
// applyall with the whole record.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "ui_linexyerroreditor.h"

namespace velmora::figureeditwidget {

class ErrorbarEditor;
class LineEditor;

class LineXYerrEditer : public ArtistEditor, public Ui_LinexyerrorEditorForm {
    Q_OBJECT
public:
    // KeyError for a record without lineparm, errorparm, xerr, yerr or an error part
    // without "exist" (the y part is looked at first).
    explicit LineXYerrEditer(const Record &linexysetting);
    void writesetting() override;
    Record readsetting() const override;

    LineEditor *lineeditor = nullptr;
    ErrorbarEditor *yerrediter = nullptr, *xerrediter = nullptr;

protected:
    void retranslate() override;

private:
    void nameTabs();
    Record xerrorsetting_, yerrorsetting_;
};

} // namespace velmora::figureeditwidget
