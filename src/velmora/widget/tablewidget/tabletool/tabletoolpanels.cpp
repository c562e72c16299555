#include "velmora/widget/tablewidget/tabletool/tabletoolpanels.h"

#include "core/errors.h"
#include "velmora/fileio/datasets/distribution.h"
#include "velmora/fileio/datasets/figuresamples.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/basewidget/completerreturn.h"
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"

#include "frame/parallel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QTabBar>

#include <cmath>

namespace velmora {

SynthesizeData::SynthesizeData(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    tabWidget->tabBar()->setHidden(true);
    for (const auto &[name, table] : vlmfiguresamples()) comboBox_figuresamples->addItem(name);
    comboBox_func->addItems(DistributionData::distributionlist().keys());
    for (const auto &[name, table] : vlmdatasets()) comboBox_buildin->addItem(name);
    connect(buttonGroup, &QButtonGroup::buttonClicked, this, &SynthesizeData::updateui);
    radioButton_3->setEnabled(false);
}

void SynthesizeData::updateui(QAbstractButton *btn)
{
    const QString name = btn ? btn->objectName() : QString();
    int page = 0;
    if (name == u"radioButton_2") page = 1;
    else if (name == u"radioButton_3") page = 2;
    else if (name == u"radioButton_4") page = 3;
    tabWidget->setCurrentIndex(page);
}

GenerateParm SynthesizeData::result() const
{
    auto sample = [](const SampleTables &tables, const QString &name) {
        for (const auto &[key, table] : tables)
            // A copy: the stored tables are the process's, and an edit of the new sheet
            // would otherwise change the sample for every later use.
            if (key == name) return GenerateParm{QStringLiteral("buildin"), 0, 0, table.copy(true)};
        throw KeyError(QCoreApplication::translate("VlmTablePanel", "There is no sample table named %1.").arg(name));
    };
    if (radioButton_2->isChecked()) return sample(vlmfiguresamples(), comboBox_figuresamples->currentText());
    if (radioButton_4->isChecked()) return sample(vlmdatasets(), comboBox_buildin->currentText());
    const int cols = spinBox_cols->value();
    const int rows = spinBox_rows->value();
    if (radioButton_empty->isChecked()) return GenerateParm{QStringLiteral("empty"), cols, rows, std::nullopt};
    // Rows and columns may each reach 10^9; a product the memory cannot hold is told
    // before anything is allocated.
    if (qint64(rows) * cols > kMaxCells)
        throw ValueError(QCoreApplication::translate("VlmTablePanel",
                                                     "A generated sheet holds at most %1 cells; %2 rows x %3 columns is too large.")
                             .arg(kMaxCells)
                             .arg(rows)
                             .arg(cols));
    const double start = fillstart->value();
    const double step = fillstep->value();
    // NumPy's linspace and logspace, as the fill dialog builds them: the last exponent
    // is the row count itself, so a negative base gives its power there (the exponent,
    // worked out as start + i * (rows - start) / (rows - 1), could miss the whole
    // number by a rounding and give NaN).
    const bool random = !radioButton_line->isChecked() && !radioButton_log->isChecked();
    // No column, no series: the product bound above lets a count of 0 columns through
    // with any row count, and the one column copied into none was worked out all the same
    // (10^9 rows: 8 GB and 8 s for a sheet without columns).
    const std::vector<double> series =
        random || cols == 0 ? std::vector<double>()
               : DataPad::fillseries(radioButton_line->isChecked() ? DataPad::Mode::Line : DataPad::Mode::Log, start, step, rows);
    std::vector<std::vector<double>> values(size_t(cols), series);
    // The columns side by side (a column alone over ranges of its rows).
    if (random)
        frame::detail::forEachColumn(cols, rows, [&](std::int64_t j) {
            values[size_t(j)].resize(size_t(rows));
            DataPad::normals(values[size_t(j)].data(), rows);
        });
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    const QStringList letters = iter_all_strings(cols).toList();
    for (int j = 0; j < cols; ++j)
        columns.emplace_back(frame::Scalar(letters[j]), frame::ColumnInput(frame::Column::float64(std::move(values[size_t(j)]))));
    return GenerateParm{QStringLiteral("generation"), cols, rows, frame::DataFrame::fromColumns(columns)};
}

std::optional<GenerateParm> SynthesizeData::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return result();
}

// ---- DataLookupdailog ------------------------------------------------------------------

DataLookupdailog::DataLookupdailog(QWidget *parent, QCompleter *linecompleter, const QString &title, const QIcon &ico,
                                   const QStringList &localvar_)
    : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setWindowTitle(title);
    if (!ico.isNull()) setWindowIcon(ico);
    localvar = localvar_;
    lineEdit->setObjectName(QStringLiteral("querylineEdit"));
    lineEdit->setClearButtonEnabled(true);
    // The caller keeps one completer for all its dialogs; the line does not own it.
    lineEdit->setCompleter(linecompleter);
    completeOnReturn(lineEdit);
    buildui();
}

void DataLookupdailog::buildui()
{
    static const char *const functions[] = {"sin",    "cos",    "exp",     "log",     "expm1",   "log1p", "sqrt",
                                            "sinh",   "cosh",   "tanh",    "arcsin",  "arccos",  "arctan", "arccosh",
                                            "arcsinh", "arctanh", "abs",   "arctan2", "log10"};
    static const char *const operators[] = {"+",  "-",  "*",  " /", "**", "%", "<<", ">>", "<",   "<=",
                                            "==", "!=", ">=", ">",  "&",  "|", "~",  "and", "or"};
    auto entry = [this](QMenu *menu, const QString &name, const QString &text) {
        // A menu reads a lone "&" as the mark of a shortcut letter: the "&" operator, and a
        // column name holding one, showed an empty or shortened row. The row doubles it;
        // the entry put in is the text as given.
        auto *action = new QAction(QString(text).replace(u'&', QStringLiteral("&&")), this);
        action->setObjectName(name);
        action->setToolTip(text);
        action->setData(text);
        connect(action, &QAction::triggered, this, &DataLookupdailog::addfunc);
        menu->addAction(action);
    };
    funmenu = new QMenu(this);
    for (const char *f : functions) entry(funmenu, QString::fromLatin1(f), QString::fromLatin1(f) + QStringLiteral("()"));
    pbt_func->setMenu(funmenu);
    opmenu = new QMenu(this);
    for (const char *o : operators) entry(opmenu, QString::fromLatin1(o), QString::fromLatin1(o));
    pbt_operate->setMenu(opmenu);
    varmenu = new QMenu(this);
    for (const QString &v : std::as_const(localvar)) entry(varmenu, v, v);
    pbt_localvar->setMenu(varmenu);
}

void DataLookupdailog::addfunc(bool)
{
    if (auto *action = qobject_cast<QAction *>(sender())) lineEdit->insert(action->data().toString());
}

std::optional<QString> DataLookupdailog::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return lineEdit->text();
}

bool DataLookupdailog::event(QEvent *event)
{
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://numexpr.readthedocs.io/en/latest/user_guide.html#supported-operators")));
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://pandas.pydata.org/docs/user_guide/enhancingperf.html#the-dataframe-eval-method")));
    }
    return QDialog::event(event);
}

} // namespace velmora
