#pragma once
// The line setting dialog "Line Setting" (velmora.apps.visualization.figureeditwidget.
// mpltool.DialogLineConfig, FigLineConfig) on the line editor form (lineeditor.ui): it
// shows a line record "lineparm" (label, width, line and draw style, colour, and the
// marker's style, size, edge width, edge and face colour and fill style) and
// getValue() hands back a new record of those eleven keys on OK, nothing otherwise;
// the record given is never changed. A record lacking one of the keys (KeyError) or
// holding a style code that is not in its list (ValueError) fails the construction.
// The option lists are those of the line editors (lineoptions.h). GUI thread only.
#include "core/record.h"

#include "ui_lineeditor.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <utility>

class QDialogButtonBox;

namespace velmora::figureeditwidget {

class ColorLayout;
struct LineRows;

class FigLineConfig : public QDialog, public Ui_LineEditorForm {
    Q_OBJECT
public:
    explicit FigLineConfig(const Record &lineconfig, QWidget *parent = nullptr);
    ~FigLineConfig() override;

    std::optional<Record> getValue();
    void writesetting();
    Record readsetting() const;

    // Gives the marker items their pictures, ":/marker/<name>.svg" (the line rows
    // fill the boxes); called once, by the constructor.
    void _initcontrol();

    // The option tables, a fresh copy on every call, in the order of the combo boxes:
    // line styles (5 codes, labels), draw styles (5), markers (38 codes, names; a code
    // is a text or an integer 0 to 11) and fill styles (6).
    static std::pair<List, QStringList> linestyle();
    static QStringList drawstyle();
    static std::pair<List, QStringList> markerstyle();
    static QStringList fillstyle();

    const Record settingparm;
    ColorLayout *linecolor = nullptr, *eccolor = nullptr, *fccolor = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
