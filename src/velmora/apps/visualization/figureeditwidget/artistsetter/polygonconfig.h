#pragma once
// The editors of the polygon records:
// - PolygonEditorv2 ("polygonv2"): one polygon's label, face colour ("pygonfc"), edge
//   width and edge colour; form polygoneditorv2.ui ("Form").
// - PolygonEditorlist: one PolygonEditorv2 tab per named polygon of a record
//   {name: polygon record}; reads every tab back into its own copy of the record and
//   emits applyall with the whole record.
// - KDEPolygonEditor ("kdePolygon", "stackpolygon"): the labels (one text, split at
//   "," once typed anew; left as shown, the labels shown), face and edge colour lists, edge width and, for density curves (records with
//   "bw_method"), the bandwidth rule and the number of evaluation points; the rows of
//   those two are hidden for stacked areas. Form kdepgeditor.ui ("KDEPGForm").
// - PolygonEditor ("polygon"): the face colour of a filled span; form polygoneditor.ui
//   ("PolygonEditorForm").
// The editors that read an opacity back ("alpha") take it from the (first) face
// colour. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/editorforms.h"
#include "ui_kdepgeditor.h"
#include "ui_polygoneditor.h"

#include <map>
#include <optional>

class QTabWidget;

namespace velmora::figureeditwidget {

class ColorLayout;
class ColorList;

class PolygonEditorv2 : public ArtistEditor, public polygoneditorv2::Ui_Form {
    Q_OBJECT
public:
    explicit PolygonEditorv2(const Record &polygonconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *polygonfccolor = nullptr, *polygonedgecolor = nullptr;

protected:
    void retranslate() override;
};

class PolygonEditorlist : public QWidget {
    Q_OBJECT
public:
    explicit PolygonEditorlist(const Record &settingparm, QWidget *parent = nullptr);
    // The tabs are filled as they are built.
    void writesetting() {}
    // Every tab's settings put over its polygon's record (other keys stay).
    Record readsetting();
    void applytoall();
    const Record &settingparm() const { return settingparm_; }

    QTabWidget *tabwidget = nullptr;
    std::map<QString, PolygonEditorv2 *> bareditors;

signals:
    void applyall(const velmora::Record &parm);

private:
    Record settingparm_;
};

class KDEPolygonEditor : public ArtistEditor, public Ui_KDEPGForm {
    Q_OBJECT
public:
    explicit KDEPolygonEditor(const Record &polygonconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorList *polygonfccolor = nullptr, *polygonedgecolor = nullptr;

protected:
    void retranslate() override;

private:
    // The labels shown and the text they were shown as: a text left as shown gives
    // them back whole, also those holding a comma.
    QStringList shownLabels_;
    std::optional<QString> shownText_;
};

class PolygonEditor : public ArtistEditor, public Ui_PolygonEditorForm {
    Q_OBJECT
public:
    explicit PolygonEditor(const Record &polygonconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    ColorLayout *pgfc = nullptr;

protected:
    void retranslate() override;
};

} // namespace velmora::figureeditwidget
