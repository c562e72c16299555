#pragma once
// The find-and-replace dialog of the table window
// (velmora.widget.tablewidget.tabletool.seekandswappanel): SeekAndSwapDialog and its
// multi-select column chooser CheckCombox.
//
// The window hands over the column letters to work on and their type names; the user
// picks the range (all of them or ticked ones), the data type to match, one or two
// conditions joined by and/or, and the replacement. OK builds the request record
// (keys cols, type, cond1, [bool, cond2], [replacetype], newvalue) that
// VlmArray::seekandswap reads.
//
// Numbers are read in the C locale (a point before the decimals) and checked on OK: a
// field that holds no number of the chosen type gets a message and the dialog stays open
// with everything typed kept. A choice that leaves no column to search closes the dialog
// and is told after it, with nothing replaced.
//
// Entering What's This mode opens the help page, the data-frame library's page on
// replacing values, in the desktop's browser.
#include "core/record.h"

#include "ui_seekandswap.h"

#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include "velmora/widget/tablewidget/tabletool/checklistcombox.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace velmora {

// The column chooser: the check-list combo box over the columns handed over.
class CheckCombox : public CheckListCombox {
    Q_OBJECT
public:
    explicit CheckCombox(const QStringList &items, QWidget *parent = nullptr);
    void setChecked(const QString &item, bool on);
    using CheckListCombox::setChecked;
};

class SeekAndSwapDialog : public QDialog, public Ui_SeekAndSwap {
    Q_OBJECT
public:
    SeekAndSwapDialog(QWidget *parent, const QStringList &cols, const QStringList &dtypes, const QIcon &ico = QIcon());

    // The input rules: the column chooser only for "custom columns"; the page, the
    // validators and the replacement field for the data type; the second conditions
    // only while "None" is not checked.
    void updateselect();
    void updatefind();
    void updatemorecondition();

    // The type names the chosen data type covers.
    QStringList getaimtype() const;
    // The target columns (in the order handed over); empty when none qualifies.
    QStringList getaimcolnums() const;
    // The request for the present choices. Without a column to search, a warning (Yes
    // or No, either ends it) and nothing; a ValueError naming a number field that holds
    // no number of the chosen type.
    std::optional<Record> getparm();
    // Runs the dialog and builds the request once it has closed; nothing when it was
    // cancelled or no column qualifies.
    std::optional<Record> getValue();

    // How a refused OK is told (a warning box unless the window gives its own).
    std::function<void(QWidget *, const QString &)> warn;

    QString aimtype = QStringLiteral("str");
    QStringList colnames;
    QStringList dtypes;
    CheckCombox *comboBox_cols;

    void accept() override;

    // The help page: setting General/replacehelppage when it holds an http or https
    // address, else the data-frame library's page on replacing values in a series.
    static QUrl helpPage();
    // How the help page is opened (the desktop's browser unless the window gives its
    // own); what it answers is not looked at.
    std::function<void(const QUrl &)> openUrl;

protected:
    bool event(QEvent *event) override;

private:
    Record makeparm(const QStringList &cols) const;
};

} // namespace velmora
