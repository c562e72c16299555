/*
 * Runs three modal dialogs and turns what their widgets show into a record or a query text. The
 * constructors set default texts, connect the signals and, in the export dialogs, install the file
 * choosers as replaceable members. While a dialog is open, its handlers write the user's choices
 * back into the line edits, which hold the state. getValue() reads the widgets only after exec()
 * returns Accepted, so a cancelled dialog yields nothing. pathSuffix and joinFolder do the path
 * work that both export dialogs share.
 */
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"

#include "velmora/widget/basewidget/completerreturn.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>

#include <algorithm>

namespace velmora {

QString exporttbform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogExportTB", source, disambiguation);
}

QString exportrawdataform::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogExportRawdata", source, disambiguation);
}

QString datalookup::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("QueryDialog", source, disambiguation);
}

namespace nptbdialog {

QString pathSuffix(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    qsizetype first = 0;
    // Leading dots belong to the name and start no suffix: ".profile" gives first 1 and dot 0, so
    // the result is empty, while "run.tar.gz" gives ".gz". A name without a dot has dot -1, which
    // also lies below first.
    while (first < name.size() && name[first] == u'.')
        ++first;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= first ? name.mid(dot) : QString();
}

QString joinFolder(const QString &folder, const QString &name)
{
    // An empty folder must not add a separator, or the relative name would turn into a path from
    // the root.
    if (folder.isEmpty())
        return name;
    // The native separator counts as well as '/', so "/data" and "/data/" both give "/data/a.csv"
    // for the name "a.csv".
    return folder.endsWith(u'/') || folder.endsWith(QDir::separator()) ? folder + name : folder + u'/' + name;
}

// ---- ExportTableDialog ---------------------------------------------------------------------

ExportTableDialog::ExportTableDialog(QWidget *parent, const QString &folder) : QDialog(parent), defaultsPath(folder)
{
    setupUi(this);
    // Matters only if the dialog is opened with show(); exec() in getValue() makes it modal all
    // the same.
    setWindowModality(Qt::NonModal);
    setWindowTitle(QCoreApplication::translate("DaraveveVidaZodUi", "Export Result Table"));
    saveFileName = [](QWidget *p, const QString &caption, const QString &path, const QString &filter) {
        return QFileDialog::getSaveFileName(p, caption, path, filter);
    };
    // The handler calls getpath(), which reads saveFileName at the time of the click, so a chooser
    // assigned after construction is the one used.
    connect(toolButton, &QToolButton::clicked, this, [this] { getpath(); });
    lineEdit->setText(joinFolder(defaultsPath, QStringLiteral("untitled.csv")));
    // The path can't be typed, only chosen through getpath(), which starts the chooser at the path
    // shown.
    lineEdit->setReadOnly(true);
}

void ExportTableDialog::getpath()
{
    const QString chosen = saveFileName(
        this, QCoreApplication::translate("Ui_DialogExportTB", "Save Table"), lineEdit->text(),
        QStringLiteral("All supported File(*.txt *.csv *.xlsx *.npy *.mat);;Text File (*.csv *.txt);;Excel "
                       "File(*.xlsx);;Numpy Array(*.npy);;MATLAB File(*.mat)"));
    // An empty text means the chooser was cancelled; the earlier path stays.
    if (chosen.isEmpty())
        return;
    lineEdit->setText(chosen);
}

std::optional<Record> ExportTableDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QString path = lineEdit->text();
    // The path and its suffix are filled in for the target "app" too, so a reader must look at
    // "target" first. An untouched dialog gives the suffix ".csv".
    return Record{{QStringLiteral("target"), radioButton->isChecked() ? QStringLiteral("app") : QStringLiteral("file")},
                  {QStringLiteral("path"), path},
                  {QStringLiteral("suffix"), pathSuffix(path)}};
}

// ---- ExportRawdataDialog -------------------------------------------------------------------------

ExportRawdataDialog::ExportRawdataDialog(QWidget *parent, const QString &folder) : QDialog(parent), defaultsPath(folder)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setWindowTitle(QCoreApplication::translate("DaraveveVidaZodUi", "Export Rawdata"));
    saveFileName = [](QWidget *p, const QString &caption, const QString &path, const QString &filter) {
        return QFileDialog::getSaveFileName(p, caption, path, filter);
    };
    existingDirectory = [] { return QFileDialog::getExistingDirectory(); };
    lineEdit->setText(defaultsPath);
    lineEdit_2->setText(QStringLiteral("untitled.mat"));
    lineEdit->setReadOnly(true);
    // Each entry has four characters, dot included, and changetype() relies on that length. The
    // list is filled before the signal is connected, so changetype() does not run during
    // construction.
    comboBox->addItems({QStringLiteral(".mat"), QStringLiteral(".csv"), QStringLiteral(".txt"), QStringLiteral(".npy")});
    comboBox->setCurrentIndex(0);
    connect(comboBox, &QComboBox::currentIndexChanged, this, [this] { changetype(); });
    connect(radioButton, &QRadioButton::toggled, this, [this] { changestate(); });
    // Both buttons lead to the same handler. It reads the state of radioButton afresh, so running
    // it twice for one change does no harm.
    connect(radioButton_2, &QRadioButton::toggled, this, [this] { changestate(); });
    connect(toolButton, &QToolButton::clicked, this, [this] { getpath(); });
}

void ExportRawdataDialog::getpath()
{
    // With radioButton checked one file is chosen, which sets folder, name and type together;
    // otherwise only the folder changes and the name stays.
    if (radioButton->isChecked()) {
        const QString chosen = saveFileName(
            this, QCoreApplication::translate("Ui_DialogExportTB", "Save Table"), joinFolder(lineEdit->text(), lineEdit_2->text()),
            QStringLiteral("All supported File(*.csv *.txt *.npy *.mat);;Text File (*.csv *.txt);;Excel "
                           "File(*.xlsx);;Numpy Array(*.npy);;MATLAB File(*.mat)"));
        if (chosen.isEmpty())
            return;
        // Splits at the last '/': "/data/run.npy" gives "/data" and "run.npy". A file directly
        // under the root has cut 0 and keeps "/" as its folder, since left(0) would lose it; a
        // text without '/' leaves the folder empty.
        const qsizetype cut = chosen.lastIndexOf(u'/');
        lineEdit->setText(cut == 0 ? QStringLiteral("/") : cut < 0 ? QString() : chosen.left(cut));
        lineEdit_2->setText(cut < 0 ? chosen : chosen.mid(cut + 1));
        // The name must be in lineEdit_2 before the index changes, because that change runs
        // changetype(), which rewrites the name. For "run.npy" it cuts ".npy" and appends the same
        // text, so the chosen name survives.
        const int item = comboBox->findText(pathSuffix(lineEdit_2->text()));
        if (item >= 0)
            comboBox->setCurrentIndex(item);
    } else {
        const QString folder = existingDirectory();
        if (!folder.isEmpty())
            lineEdit->setText(folder);
    }
}

void ExportRawdataDialog::changetype()
{
    const QString name = lineEdit_2->text();
    // Swaps the suffix by length: "untitled.mat" loses its last four characters and becomes
    // "untitled.csv" when ".csv" is picked. An entry of another length in the combo box would
    // break this.
    lineEdit_2->setText(name.left(std::max<qsizetype>(0, name.size() - 4)) + comboBox->currentText());
}

void ExportRawdataDialog::changestate()
{
    const bool single = radioButton->isChecked();
    // The three buttons apply only when radioButton is off. Disabling them does not uncheck them,
    // so the earlier choice is back when they are enabled again.
    for (QRadioButton *b : {radioButton_s1, radioButton_s2, radioButton_s3})
        b->setEnabled(!single);
}

std::optional<Record> ExportRawdataDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The codes are pushed in rising order, which is not the order of the widget numbers:
    // checkBox_3 stands for 1 and checkBox_2 for 2. With checkBox and checkBox_2 checked the list
    // is [0, 2]; with none checked it is empty.
    List source;
    if (checkBox->isChecked())
        source.push_back(Value(0));
    if (checkBox_3->isChecked())
        source.push_back(Value(1));
    if (checkBox_2->isChecked())
        source.push_back(Value(2));
    // The record carries the button's object name, so renaming these buttons in the form changes
    // the data that readers of "sel" get. It is filled in even when savetype is "s".
    QAbstractButton *chosen = buttonGroup_2->checkedButton();
    return Record{{QStringLiteral("datasource"), source},
                  {QStringLiteral("savetype"), radioButton->isChecked() ? QStringLiteral("s") : QStringLiteral("m")},
                  {QStringLiteral("folder"), lineEdit->text()},
                  {QStringLiteral("filename"), lineEdit_2->text()},
                  {QStringLiteral("sel"), chosen ? chosen->objectName() : QStringLiteral("radioButton_s1")},
                  {QStringLiteral("suffix"), comboBox->currentText()}};
}

// ---- DataLookupdailog ------------------------------------------------------------------------------

const QStringList &DataLookupdailog::functionNames()
{
    // Feeds both the completer and the function menu, so a name added here shows up in both.
    static const QStringList names{"sin",     "cos",     "exp",     "log",     "expm1",   "log1p",   "sqrt",
                                   "sinh",    "cosh",    "tanh",    "arcsin",  "arccos",  "arctan",  "arccosh",
                                   "arcsinh", "arctanh", "abs",     "arctan2", "log10"};
    return names;
}

const QStringList &DataLookupdailog::operatorTexts()
{
    static const QStringList ops{"+", "-", "*", " /", "**", "%", "<<", ">>", "<", "<=",
                                 "==", "!=", ">=", ">", "&", "|", "~", "and", "or"};
    return ops;
}

const QStringList &DataLookupdailog::variableNames()
{
    static const QStringList names{"Baseline", "Current",     "I_I0",       "DeltaI",     "DeltaI_I0",
                                   "Time",     "signalLabel", "stageCount", "stageindex", "marker"};
    return names;
}

DataLookupdailog::DataLookupdailog(QWidget *parent, const QString &title, const QIcon &ico) : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    // The model and the completer have the dialog as parent and are freed with it; the model owns
    // the items appended to it.
    compModel = new QStandardItemModel(this);
    for (const QString &name : functionNames())
        compModel->appendRow(new QStandardItem(name));
    linecompleter = new QCompleter(compModel, this);
    // Matches anywhere in a name, so typing "tan" also offers "arctan" and "arctanh".
    linecompleter->setFilterMode(Qt::MatchContains);
    linecompleter->setCompletionMode(QCompleter::PopupCompletion);
    setWindowTitle(title);
    if (!ico.isNull())
        setWindowIcon(ico);
    // Must be set before buildui(), which fills the variable menu from it; a later change to
    // localvar does not reach the menu.
    localvar = variableNames();
    lineEdit->setObjectName(QStringLiteral("querylineEdit"));
    lineEdit->setClearButtonEnabled(true);
    lineEdit->setCompleter(linecompleter);
    completeOnReturn(lineEdit);
    buildui();
}

void DataLookupdailog::buildui()
{
    // Makes one action per entry; call adds the parentheses, so "sin" is inserted as "sin()" while
    // an operator or variable goes in as it stands.
    auto fill = [this](QMenu *menu, const QStringList &entries, bool call) {
        for (const QString &entry : entries) {
            auto *action = new QAction(this);
            action->setObjectName(entry);
            const QString text = call ? entry + QStringLiteral("()") : entry;
            action->setToolTip(text);
            // A menu reads a lone "&" as the mark of a shortcut letter and showed the "&"
            // operator as an empty row: the text doubles it, and the entry put in is the
            // text as given.
            action->setText(QString(text).replace(u'&', QStringLiteral("&&")));
            // addfunc() inserts this data and not the action's text, which may hold a doubled "&".
            action->setData(text);
            connect(action, &QAction::triggered, this, &DataLookupdailog::addfunc);
            menu->addAction(action);
        }
    };
    // A button does not take ownership of a menu set on it, so the menus get the dialog as parent.
    funmenu = new QMenu(this);
    fill(funmenu, functionNames(), true);
    pbt_func->setMenu(funmenu);
    opmenu = new QMenu(this);
    fill(opmenu, operatorTexts(), false);
    pbt_operate->setMenu(opmenu);
    varmenu = new QMenu(this);
    fill(varmenu, localvar, false);
    pbt_localvar->setMenu(varmenu);
}

void DataLookupdailog::addfunc(bool)
{
    // sender() is the chosen action only while its triggered signal is being delivered; called
    // directly, the method inserts nothing. insert() replaces selected text, or else adds at the
    // cursor, and leaves the cursor behind the new text.
    if (auto *action = qobject_cast<QAction *>(sender()))
        lineEdit->insert(action->data().toString());
}

std::optional<QString> DataLookupdailog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return lineEdit->text();
}

} // namespace nptbdialog

} // namespace velmora
