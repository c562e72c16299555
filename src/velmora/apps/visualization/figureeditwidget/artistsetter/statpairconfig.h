#pragma once
// The settings dialog of the statistical pair and joint figures
// (velmora.apps.visualization.figureeditwidget.artistsetter.statpairconfig), "PairPlot
// Editer" on its form (statpaireditor.ui), and its multi-select column box CheckCombox.
//
// The dialog is handed {"baseparm": initial options (only "kind" and "palette" are
// shown), "datalist": [labels shown + "None", column keys + null]} and returns, on OK,
// the eleven keywords x_vars, y_vars, vars, hue (each a CheckCombox selection),
// palette, kind, diag_kind (the text, "None" included), height, aspect, corner,
// dropna. A record without "datalist" or "baseparm", or a "baseparm" without "kind"
// or "palette", raises KeyError and no dialog is made. GUI thread only.
#include "core/record.h"

#include "ui_statpaireditor.h"

#include <QComboBox>
#include <QDialog>

#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace velmora::figureeditwidget {

// A combo box whose popup holds a check box per entry; the closed box shows the
// checked texts joined by "; ". An entry "None" is the no-choice entry: it starts
// checked, and while it is checked the selection is null. A click anywhere on the box
// opens the list; an entry the user ticks unticks "None", and "None" ticked unticks
// the others.
class CheckCombox : public QComboBox {
    Q_OBJECT
public:
    explicit CheckCombox(QWidget *parent, const QStringList *items = nullptr);

    QStringList items;
    std::vector<QCheckBox *> box_list;
    QLineEdit *text = nullptr;

    // Rebuilds the box from the texts; earlier checks are dropped.
    void additems(const QStringList &items);
    // Null while a "None" entry is checked, the text of a single checked entry,
    // otherwise the list of checked texts in entry order (empty when none is).
    Value get_selected() const;
    void show_selected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *list_ = nullptr;
};

class StatPairEditor : public QDialog, public Ui_snspairedit {
    Q_OBJECT
public:
    // parent is not the dialog's owner: the dialog is a window of its own.
    StatPairEditor(QWidget *parent, const Record &pairsetting);

    Record settingparm;
    List datalist;
    Value normparm;
    CheckCombox *combox_vars = nullptr, *combox_xdata = nullptr, *combox_ydata = nullptr, *combox_hue = nullptr;

    static List hatchstyle();
    static std::pair<QStringList, QStringList> linestyle();
    static Record linebaseparm();

    void writebaseparmsetting();
    // The column key of a label shown; KeyError for a label not offered.
    Value getcolumn(const QString &index) const;
    Record readsetting() const;
    void getnormparm();
    void applytoall();
    // Runs the dialog: the keywords on OK, nothing otherwise.
    std::optional<Record> getValue();

signals:
    void applyall(const QString &name, const velmora::Record &setting);

private:
    void _initcontrol();
};

} // namespace velmora::figureeditwidget
