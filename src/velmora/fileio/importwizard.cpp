#include "velmora/fileio/importwizard.h"

#include "core/errors.h"
#include "ui_importdlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAbstractTableModel>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <atomic>

#include <climits>

namespace velmora {

namespace {
constexpr qint64 kRawTextBytes = 256 * 1024;   // what the raw-text page shows at most
constexpr int kPreviewRows = 200;

// The preview's cells, read from the table as the view asks for them: an item per cell
// and a header item per column (QStandardItemModel, whose header labels cost time
// growing with the square of their number) held a transposed table of 10^6 rows for
// minutes, the window frozen.
class PreviewModel : public QAbstractTableModel {
public:
    PreviewModel(const frame::DataFrame &df, QObject *parent) : QAbstractTableModel(parent)
    {
        if (df.rows() <= kPreviewRows) {
            df_ = df;
        } else {
            std::vector<std::int64_t> first(kPreviewRows);
            for (int i = 0; i < kPreviewRows; ++i)
                first[size_t(i)] = i;
            df_ = df.take(first);
        }
    }
    // One cell holding an error's text under the header `title`.
    PreviewModel(const QString &error, const QString &title, QObject *parent)
        : QAbstractTableModel(parent), error_(error), title_(title), isError_(true)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : isError_ ? 1 : int(df_.rows());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : isError_ ? 1 : int(std::min<std::int64_t>(df_.cols(), INT_MAX));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tip shows what a narrow cell cuts short (an error's text, long numbers).
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
            return {};
        if (isError_)
            return error_;
        return df_.iat(index.row(), index.column()).str();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return isError_ ? title_ : df_.columns().at(section).str();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    frame::DataFrame df_;
    QString error_, title_;
    bool isError_ = false;
};

int count(const QLineEdit *edit, const char *what)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // Said of a negative count too, which is a whole number (the text read "must be a
    // whole number, not '-1'"), and in the language of the window.
    if (!ok || v < 0)
        throw ValueError(QCoreApplication::translate("velmora::ImportWizard", "%1 must be a whole number of at least 0, not '%2'")
                             .arg(QLatin1String(what), edit->text()));
    return v;
}
} // namespace

ImportWizard::ImportWizard(QWidget *parent, const QString &filepath)
    : QDialog(parent), ui_(std::make_unique<Ui_Form_imwia>()), filepath_(filepath)
{
    ui_->setupUi(this);
    ui_->lineEdit_filenpath->setText(filepath);
    // Return in a field presses the dialog's default button; left unset, the dialog
    // took the first one of the row, "Cancel", which closed the wizard and dropped
    // every option typed. "OK" takes the options as they stand.
    ui_->pbtOK->setDefault(true);
    // One line of the file is one line of the raw text, as the line counts of the
    // options count them. Wrapped, a long line with no blank in it (a row of thousands
    // of numbers and commas) was broken "anywhere" at a cost growing with the square of
    // its length: a CSV of five rows of 20000 numbers froze the window for seven
    // seconds before the wizard showed, one long header line for fourteen.
    ui_->textEdit->setLineWrapMode(QTextEdit::NoWrap);
    connect(ui_->colrbt3, &QRadioButton::toggled, ui_->lineEdit_othercol, &QLineEdit::setEnabled);
    connect(ui_->rowrbt2, &QRadioButton::toggled, ui_->lineEdit_otherrow, &QLineEdit::setEnabled);
    connect(ui_->pbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->pbt_pre, &QPushButton::clicked, this, [this] { ui_->tabWidget->setCurrentIndex(0); });
    // The "Preview" page shows the table of the options as they stand whichever way it
    // is reached: by "Next" or by its tab (chosen by its tab, it showed the table of an
    // earlier "Next", or nothing at all, whatever the options had become).
    connect(ui_->pbt_next, &QPushButton::clicked, this, [this] {
        if (ui_->tabWidget->currentIndex() == 1) {
            takePath();
            preview();
        } else {
            ui_->tabWidget->setCurrentIndex(1);
        }
    });
    connect(ui_->tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            takePath();
            preview();
        }
    });
    connect(ui_->pbtOK, &QPushButton::clicked, this, &ImportWizard::accepted);
    // Another file named while the "Preview" page is shown: that page shows its table.
    connect(ui_->lineEdit_filenpath, &QLineEdit::editingFinished, this, [this] {
        if (takePath() && ui_->tabWidget->currentIndex() == 1)
            preview();
    });
    loadRawText();
}

ImportWizard::~ImportWizard() = default;

// The path field's file becomes the one read, also where the field kept its focus (a
// button pressed from the keyboard): "Next" and "OK" read the file the field names.
bool ImportWizard::takePath()
{
    if (ui_->lineEdit_filenpath->text() == filepath_)
        return false;
    filepath_ = ui_->lineEdit_filenpath->text();
    loadRawText();
    return true;
}

void ImportWizard::loadRawText()
{
    QFile f(filepath_);
    if (!f.open(QIODevice::ReadOnly)) {
        ui_->textEdit->setPlainText(QString());
        return;
    }
    const QByteArray head = f.read(kRawTextBytes);
    ui_->textEdit->setPlainText(tabular::decodeText(head));
}

void ImportWizard::keyPressEvent(QKeyEvent *event)
{
    // Return in the path field shows that file's text; it does not import it with
    // options not yet looked at, as "OK", the default button, would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == ui_->lineEdit_filenpath) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

tabular::TextOptions ImportWizard::options() const
{
    tabular::TextOptions o;
    if (ui_->colrbt1->isChecked())
        o.columnSeparator = tabular::TextOptions::ColumnSeparator::Tab;
    else if (ui_->colrbt2->isChecked())
        o.columnSeparator = tabular::TextOptions::ColumnSeparator::Whitespace;
    else
        o.columnSeparator = tabular::TextOptions::ColumnSeparator::Other;
    o.otherColumn = ui_->lineEdit_othercol->text();
    o.rowEndOfLine = !ui_->rowrbt2->isChecked();
    o.otherRow = ui_->lineEdit_otherrow->text();
    o.skipRows = count(ui_->lineEdit_skiprow, "skipRow");
    o.skipFooter = count(ui_->lineEdit_skipfoot, "skipFooter");
    const QString header = ui_->lineEdit_header->text().trimmed();
    if (header.isEmpty() || header == QLatin1String("None"))
        o.header = std::nullopt;
    else
        o.header = count(ui_->lineEdit_header, "header");
    // The first character, a surrogate pair whole (its first half alone became "?", so
    // every "?" of the file started a comment).
    const QString comment = ui_->lineEdit_comma->text();
    o.comment = comment.left(comment.size() > 1 && comment[0].isHighSurrogate() && comment[1].isLowSurrogate() ? 2 : 1);
    o.transpose = ui_->checkBox_trans->isChecked();
    return o;
}

frame::DataFrame ImportWizard::table() const { return tabular::readTextFile(filepath_, options()); }

// The whole file is read for the preview and again for "OK": on the window's thread a
// CSV of 6*10^7 numbers held the window 1.4 s each time, with no word and no way out.
// The read runs on a thread of its own; once it takes longer than progressDelay a
// progress dialog shows, and its Cancel stops the read at its next step (the rows
// found, the numbers read), leaving the wizard open with every option as typed.
std::optional<frame::DataFrame> ImportWizard::readTable()
{
    const tabular::TextOptions o = options();   // a count that is no number is said at once
    const QString path = filepath_;
    struct Stopped {};
    std::atomic<bool> stop{false};
    std::optional<frame::DataFrame> out;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            out = tabular::readTextFile(path, o, [&stop](tabular::detail::ReadStep) {
                if (stop.load())
                    throw Stopped{};
            });
        } catch (const Stopped &) {
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog dialog(tr("Reading the table..."), tr("Cancel"), 0, 0, this);
    dialog.setObjectName(QStringLiteral("importProgress"));
    dialog.setWindowTitle(tr("Import"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(progressDelay);   // shown once the read has taken that long
    dialog.setValue(0);                         // starts that clock
    const auto cancel = [&] {
        stop.store(true);
        loop.quit();
    };
    connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
    connect(&dialog, &QDialog::rejected, &loop, cancel);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    // After a Cancel the read ends at its next step; the dialog stays up meanwhile.
    while (!worker->wait(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dialog.hide();
    if (stop.load())
        return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

void ImportWizard::preview()
{
    QAbstractItemModel *model = nullptr;
    bool failed = false;
    try {
        const std::optional<frame::DataFrame> df = readTable();
        model = df ? new PreviewModel(*df, this) : new PreviewModel(tr("The table was not read: the read was cancelled."), tr("error"), this);
        failed = !df;
    } catch (const std::exception &e) {
        model = new PreviewModel(QString::fromUtf8(e.what()), tr("error"), this);
        failed = true;
    }
    // The reason a table cannot be read fills the page's width, in as many lines as it
    // takes: in a column of the default width it was cut to "header line 999 is past
    // t..." and read whole only in its tip. A table keeps columns of their own widths.
    QHeaderView *columns = ui_->tableView->horizontalHeader(), *rows = ui_->tableView->verticalHeader();
    const bool wasError = columns->stretchLastSection();
    columns->setStretchLastSection(failed);
    rows->setSectionResizeMode(failed ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    if (auto *old = ui_->tableView->model())
        old->deleteLater();
    ui_->tableView->setModel(model);
    // The error's one row keeps the height it took; the table's first row has the
    // height of the others.
    if (wasError && !failed && model->rowCount() > 0)
        rows->resizeSection(0, rows->defaultSectionSize());
}

void ImportWizard::accepted()
{
    takePath();
    try {
        result_ = readTable();
        // A cancelled read keeps the wizard open, the options as typed.
        if (!result_)
            return;
    } catch (...) {
        error_ = std::current_exception();
    }
    accept();
}

std::optional<frame::DataFrame> ImportWizard::getValue()
{
    result_.reset();
    error_ = nullptr;
    const int answer = exec();
    if (error_)
        std::rethrow_exception(error_);
    if (answer != QDialog::Accepted)
        return std::nullopt;
    return result_;
}

std::optional<frame::DataFrame> runImportWizard(QWidget *parent, QString &filepath)
{
    ImportWizard w(parent, filepath);
    std::optional<frame::DataFrame> table = w.getValue();
    if (table)
        filepath = w.filePath();
    return table;
}

} // namespace velmora
