#include "velmora/fileio/importwizard.h"

#include "core/errors.h"
#include "ui_importdlg.h"

#include <QFile>
#include <QStandardItemModel>

namespace velmora {

namespace {
constexpr qint64 kRawTextBytes = 256 * 1024;   // what the raw-text page shows at most
constexpr int kPreviewRows = 200;

int count(const QLineEdit *edit, const char *what)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok || v < 0)
        throw ValueError(QStringLiteral("%1 must be a whole number, not '%2'").arg(QLatin1String(what), edit->text()));
    return v;
}
} // namespace

ImportWizard::ImportWizard(QWidget *parent, const QString &filepath)
    : QDialog(parent), ui_(std::make_unique<Ui_Form_imwia>()), filepath_(filepath)
{
    ui_->setupUi(this);
    ui_->lineEdit_filenpath->setText(filepath);
    connect(ui_->colrbt3, &QRadioButton::toggled, ui_->lineEdit_othercol, &QLineEdit::setEnabled);
    connect(ui_->rowrbt2, &QRadioButton::toggled, ui_->lineEdit_otherrow, &QLineEdit::setEnabled);
    connect(ui_->pbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->pbt_pre, &QPushButton::clicked, this, [this] { ui_->tabWidget->setCurrentIndex(0); });
    connect(ui_->pbt_next, &QPushButton::clicked, this, [this] {
        preview();
        ui_->tabWidget->setCurrentIndex(1);
    });
    connect(ui_->pbtOK, &QPushButton::clicked, this, &ImportWizard::accepted);
    connect(ui_->lineEdit_filenpath, &QLineEdit::editingFinished, this, [this] {
        filepath_ = ui_->lineEdit_filenpath->text();
        loadRawText();
    });
    loadRawText();
}

ImportWizard::~ImportWizard() = default;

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
    o.comment = ui_->lineEdit_comma->text().left(1);
    o.transpose = ui_->checkBox_trans->isChecked();
    return o;
}

frame::DataFrame ImportWizard::table() const { return tabular::readTextFile(filepath_, options()); }

void ImportWizard::preview()
{
    auto *model = new QStandardItemModel(this);
    try {
        const frame::DataFrame df = table();
        model->setColumnCount(int(df.cols()));
        model->setHorizontalHeaderLabels(df.columns().toStringList());
        const std::int64_t rows = std::min<std::int64_t>(df.rows(), kPreviewRows);
        model->setRowCount(int(rows));
        for (std::int64_t i = 0; i < rows; ++i)
            for (std::int64_t j = 0; j < df.cols(); ++j)
                model->setItem(int(i), int(j), new QStandardItem(df.iat(i, j).str()));
    } catch (const std::exception &e) {
        model->setColumnCount(1);
        model->setHorizontalHeaderLabels({tr("error")});
        model->setItem(0, 0, new QStandardItem(QString::fromUtf8(e.what())));
    }
    if (auto *old = ui_->tableView->model())
        old->deleteLater();
    ui_->tableView->setModel(model);
}

void ImportWizard::accepted()
{
    try {
        result_ = table();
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

std::optional<frame::DataFrame> runImportWizard(QWidget *parent, const QString &filepath)
{
    ImportWizard w(parent, filepath);
    return w.getValue();
}

} // namespace velmora
