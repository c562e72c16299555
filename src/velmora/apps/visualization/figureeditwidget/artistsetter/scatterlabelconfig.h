#pragma once
// The editor of a labelled scatter (ScatterLabelEditor): one scatter record per label
// group, each shown by a scatter editor on a tab of its own ("label0", "label1", …,
// the editors' own apply-to-all buttons hidden), and one "Applied to all labellines"
// under the tabs. The tabs are fixed when the editor is built; writesetting() shows
// the records held then, position by position, and readsetting() gives a new list of
// what the tabs show. Stands on the form ui/artistui/scatterlabeleditor.ui (texts
// under "ScatterLabelEditorForm").
#include "core/record.h"
#include "ui_scatterlabeleditor.h"

#include <QWidget>

#include <vector>

namespace velmora::figureeditwidget {

class ScatterEditor;

class ScatterLabelEditor : public QWidget, public Ui_ScatterLabelEditorForm {
    Q_OBJECT
public:
    explicit ScatterLabelEditor(const List &scatterlabelconfig);
    // IndexError at the first tab without a record (the earlier tabs shown); a record
    // the scatter editor cannot show stops at its tab.
    void writesetting();
    List readsetting() const;
    void applytoall();

    const List &settingparm() const { return settingparm_; }
    void setSettingparm(const List &l) { settingparm_ = l; }

    std::vector<ScatterEditor *> sclabelEditer;

signals:
    void applyall(const QString &objname, const velmora::List &parm);

protected:
    // Follows a switch of the interface language while open (the tabs' own editors do
    // likewise); the tab titles "label0", ... are no texts to translate.
    void changeEvent(QEvent *event) override;

private:
    List settingparm_;
};

} // namespace velmora::figureeditwidget
