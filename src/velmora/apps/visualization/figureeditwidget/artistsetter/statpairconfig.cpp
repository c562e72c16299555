/*
 * Runs the settings dialog of the pair figures and the combo box with tickable entries that it
 * uses for its columns. The dialog checks the column lists, puts four such boxes into the form,
 * fills them with the labels and then shows the initial kind and palette. In the box the ticks are
 * the state: get_selected() works the choice out from them, and show_selected() writes it into the
 * line edit whenever a tick changes. readsetting() collects the selections as labels for both OK
 * and applytoall(). Palettes, default tables, column lookup and the normalisation chooser come
 * from the distribution dialog's code.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/namedlist.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/ui/stylesheet/theme.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>

namespace velmora::figureeditwidget {

namespace {
// The plot kinds in the order of the form's lists, shown translated.
const QStringList &pairKinds()
{
    // The order ties each name to the form's entry at the same position, so both have to be
    // changed together.
    static const QStringList names{QStringLiteral("scatter"), QStringLiteral("kde"), QStringLiteral("hist"),
                                   QStringLiteral("reg")};
    return names;
}
const QStringList &diagKinds()
{
    // "None" is a plain text here, a kind like the others, and is returned as such and not as
    // null.
    static const QStringList names{QStringLiteral("auto"), QStringLiteral("hist"), QStringLiteral("kde"),
                                   QStringLiteral("None")};
    return names;
}
} // namespace


CheckCombox::CheckCombox(QWidget *parent, const QStringList *items) : QComboBox(parent)
{
    // Without items the box has no line edit yet; show_selected() does nothing until additems()
    // has run.
    if (items) additems(*items);
}

void CheckCombox::additems(const QStringList &texts)
{
    items = texts;
    box_list.clear();
    text = new QLineEdit(this);
    text->setReadOnly(true);
    // A click on the shown texts opens the list as a click on the arrow does: the box
    // is editable only to show them, and a click there opened nothing.
    text->installEventFilter(this);
    auto *list = new QListWidget;
    for (const QString &t : texts) {
        auto *box = new QCheckBox(t, this);
        auto *row = new QListWidgetItem(list);
        list->setItemWidget(row, box);
        // Ticked before the signals are connected, so the half-built list does not trigger a
        // refresh.
        if (t == u"None") box->setChecked(true);
        connect(box, &QCheckBox::stateChanged, this, [this] { show_selected(); });
        // A column the user ticks takes the place of "None", and "None" ticked clears
        // the columns: ticked beside "None", a column was chosen and still gave none.
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            // This signal comes from the user's click and not from setChecked(), so unticking the
            // others does not call it again. With "None" ticked, a click on "a" first refreshes
            // the text while both are ticked, still "None"; then "None" is unticked here and the
            // next refresh shows "a". Unticking returns early, so clearing the last column does
            // not bring "None" back.
            if (!on) return;
            const bool none = box->text() == u"None";
            for (QCheckBox *other : box_list)
                if (other != box && (none || other->text() == u"None")) other->setChecked(false);
        });
        box_list.push_back(box);
    }
    setLineEdit(text);
    // The list widget's own model has to be set before the widget becomes the view, because a
    // combo box expects its view to work on the box's model. The box then owns the list.
    setModel(list->model());
    setView(list);
    list_ = list;
    // Choosing a row of the list shows the ticked texts again, not the row's own (none).
    connect(this, &QComboBox::activated, this, [this] { show_selected(); });
    // Comes last, since taking over the model selects a row and writes that row's empty text into
    // the line edit.
    show_selected();
}

bool CheckCombox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == text && event->type() == QEvent::MouseButtonPress) {
        showPopup();
        // The press is consumed, so the line edit does not handle it as well.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

Value CheckCombox::get_selected() const
{
    QStringList checked;
    for (size_t i = 0; i < box_list.size(); ++i)
        if (box_list[i]->isChecked()) checked << box_list[i]->text();
    // Tested before the count, otherwise "None" on its own would come back as the text "None"
    // instead of null.
    if (checked.contains(QStringLiteral("None"))) return Value();
    if (checked.size() == 1) return checked.front();
    List out;
    for (const QString &t : checked)
        out.push_back(t);
    return out;
}

void CheckCombox::show_selected()
{
    if (!text) return;
    text->clear();
    const Value sel = get_selected();
    if (sel.isNull()) {
        text->setText(QStringLiteral("None"));
        return;
    }
    if (!sel.isList()) {
        text->setText(sel.asString());
        return;
    }
    // Ticks on "a" and "b" show "a; b". With nothing ticked the list is empty and so is the text,
    // which sets this state apart from "None".
    QStringList parts;
    for (const Value &v : sel.toList())
        parts << v.asString();
    text->setText(parts.join(QStringLiteral("; ")));
}

StatPairEditor::StatPairEditor(QWidget *, const Record &pairsetting) : QDialog(nullptr)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setStyleSheet(vlmtheme().readstyle());
    setWindowTitle(QCoreApplication::translate("snspairedit", "PairPlot Editer"));
    settingparm = pairsetting;
    const Value &lists = requiredEntry(settingparm, "datalist");
    if (!lists.isList()) throw TypeError(QStringLiteral("datalist must be a pair of lists, not %1").arg(lists.repr()));
    datalist = lists.toList();
    (void)columnListLabels(datalist);
    // Pairs each member with its row in the form; row 3 is not touched. The boxes are created
    // empty and must be in place before _initcontrol() fills them.
    const std::pair<CheckCombox **, int> rows[] = {{&combox_vars, 0}, {&combox_xdata, 1}, {&combox_ydata, 2}, {&combox_hue, 4}};
    const char *names[] = {"combox_vars", "combox_xdata", "combox_ydata", "combox_hue"};
    for (int i = 0; i < 4; ++i) {
        auto *box = new CheckCombox(this);
        box->setObjectName(QString::fromLatin1(names[i]));
        formLayout->setWidget(rows[i].second, QFormLayout::FieldRole, box);
        *rows[i].first = box;
    }
    _initcontrol();
    writebaseparmsetting();
    comboBox_cmap->setEnabled(true);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// This and the next two pass on the distribution dialog's tables, so a change there applies to
// both dialogs.
List StatPairEditor::hatchstyle() { return SNSDISEditer::hatchstyle(); }

std::pair<QStringList, QStringList> StatPairEditor::linestyle() { return SNSDISEditer::linestyle(); }

Record StatPairEditor::linebaseparm() { return SNSDISEditer::linebaseparm(); }

void StatPairEditor::_initcontrol()
{
    fillPaletteBox(comboBox_cmap);
    // The four boxes get the same labels in the same order. They start on the entry "None" if
    // there is one, as the settings carry no initial columns for them.
    const QStringList labels = columnListLabels(datalist);
    for (CheckCombox *box : {combox_xdata, combox_ydata, combox_hue, combox_vars})
        box->additems(labels);
    connect(norm_pbt, &QPushButton::clicked, this, [this] { getnormparm(); });
}

void StatPairEditor::writebaseparmsetting()
{
    const Value &base = requiredEntry(settingparm, "baseparm");
    if (!base.isRecord()) throw TypeError(QStringLiteral("baseparm must be a record, not %1").arg(base.repr()));
    const Record &b = base.toRecord();
    // Both entries are read before a widget is touched, so a missing one raises its error with the
    // form unchanged.
    const QString kind = requiredEntry(b, "kind").asString(), palette = requiredEntry(b, "palette").asString();
    selectNamed(combox_kind, pairKinds(), kind);
    // A palette that is not in the list leaves the current one selected.
    if (const int at = comboBox_cmap->findText(palette); at >= 0) comboBox_cmap->setCurrentIndex(at);
}

// The pair is checked again on each call, as datalist is a public member that may have been
// replaced.
Value StatPairEditor::getcolumn(const QString &index) const { return columnListKey(datalist, index); }

Record StatPairEditor::readsetting() const
{
    Record r;
    // Each of the four can be null, one label or a list of labels. getcolumn() takes a single
    // label, so a list has to be turned into keys one by one.
    r.insert(QStringLiteral("x_vars"), combox_xdata->get_selected());
    r.insert(QStringLiteral("y_vars"), combox_ydata->get_selected());
    r.insert(QStringLiteral("vars"), combox_vars->get_selected());
    r.insert(QStringLiteral("hue"), combox_hue->get_selected());
    r.insert(QStringLiteral("palette"), comboBox_cmap->currentText());
    r.insert(QStringLiteral("kind"), namedValue(combox_kind, pairKinds()));
    r.insert(QStringLiteral("diag_kind"), namedValue(combox_diagkind, diagKinds()));
    r.insert(QStringLiteral("height"), facet_height->value());
    r.insert(QStringLiteral("aspect"), facet_aspect->value());
    r.insert(QStringLiteral("corner"), checkBox_corner->isChecked());
    r.insert(QStringLiteral("dropna"), checkBox_dropna->isChecked());
    return r;
}

// normparm starts out null in this dialog, so the first click opens the chooser on the default
// record.
void StatPairEditor::getnormparm() { choosenormparm(normparm, normlineEdit); }

void StatPairEditor::applytoall() { emit applyall(objectName(), readsetting()); }

std::optional<Record> StatPairEditor::getValue()
{
    // Cancel gives no record at all, which a caller can tell from a record with empty selections.
    if (exec() == QDialog::Accepted) return readsetting();
    return std::nullopt;
}

} // namespace velmora::figureeditwidget
