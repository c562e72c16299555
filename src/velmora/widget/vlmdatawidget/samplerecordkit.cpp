#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include "dsp/wavelets.h"
#include "velmora/apps/signalfrequency/filter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace velmora {

// ---- ToolDialog ----------------------------------------------------------------------

ToolDialog::ToolDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::NonModal);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ToolDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &ToolDialog::reject);
    connect(buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ToolDialog::apply);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    messageLabel->hide();
}

void ToolDialog::finishLayout(QWidget *body)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(body);
    layout->addWidget(messageLabel);
    layout->addWidget(buttonBox);
    retranslate();
}

void ToolDialog::retranslate()
{
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Apply"));
    buttonBox->button(QDialogButtonBox::Apply)->setText(tr("Preview"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

void ToolDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ToolDialog::showMessage(const QString &text, bool error)
{
    messageLabel->setText(text);
    messageLabel->setStyleSheet(error ? QStringLiteral("color: #c0392b;") : QString());
    messageLabel->setVisible(!text.isEmpty());
}

bool ToolDialog::checked(Record &record)
{
    record = getValue();
    const QString why = check(record);
    if (!why.isEmpty()) {
        showMessage(why, true);
        return false;
    }
    showMessage(QString());
    return true;
}

void ToolDialog::apply()
{
    Record record;
    if (busy_ || !checked(record))
        return;
    emit applysignal(-1, record);
}

void ToolDialog::accept()
{
    Record record;
    if (busy_ || !checked(record))
        return;
    held_ = false;
    emit applysignal(1, record);
    if (!held_)
        QDialog::accept();
}

void ToolDialog::reject()
{
    held_ = false;
    emit applysignal(0, std::nullopt);
    QDialog::reject();
}

void ToolDialog::hold()
{
    held_ = true;
    setBusy(true);
}

void ToolDialog::setBusy(bool busy)
{
    busy_ = busy;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!busy);
    buttonBox->button(QDialogButtonBox::Apply)->setEnabled(!busy);
    if (busy)
        showMessage(tr("Working…"));
    else if (!messageLabel->styleSheet().isEmpty())
        ; // an error stays on view
    else
        showMessage(QString());
}

void ToolDialog::finish()
{
    setBusy(false);
    if (held_) {
        held_ = false;
        QDialog::accept();
    }
}

void ToolDialog::fail(const QString &text)
{
    held_ = false;
    busy_ = false;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Apply)->setEnabled(true);
    showMessage(text, true);
}

// ---- Denoise -------------------------------------------------------------------------

namespace {

QSpinBox *intBox(const char *name, int lo, int hi, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(lo, hi);
    box->setValue(value);
    return box;
}

QDoubleSpinBox *realBox(const char *name, double lo, double hi, double value, int decimals, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(lo, hi);
    box->setValue(value);
    return box;
}

QStringList toStrings(const std::vector<std::string> &names)
{
    QStringList out;
    for (const std::string &n : names)
        out << QString::fromStdString(n);
    return out;
}

} // namespace

Denoise::Denoise(QWidget *parent)
    : ToolDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    auto label = [&](const char *text) {
        auto *l = new QLabel(body);
        fieldLabels_.emplace_back(l, text);
        return l;
    };

    comboBox_method = new QComboBox(body);
    comboBox_method->setObjectName(QStringLiteral("comboBox_method"));
    comboBox_method->addItems({QStringLiteral("savgol_filter"), QStringLiteral("wavelets"), QStringLiteral("lowess"),
                               QStringLiteral("medfilt"), QStringLiteral("nlm")});
    methodLabel_ = new QLabel(body);
    form->addRow(methodLabel_, comboBox_method);

    radioButton = new QRadioButton(body);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton_2 = new QRadioButton(body);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->setChecked(true);
    auto *range = new QWidget(body);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(radioButton);
    rangeLayout->addWidget(radioButton_2);
    rangeLabel_ = new QLabel(body);
    form->addRow(rangeLabel_, range);

    tabWidget = new QTabWidget(body);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto page = [&](const char *name) {
        auto *p = new QWidget(tabWidget);
        p->setObjectName(QString::fromLatin1(name));
        tabWidget->addTab(p, QString::fromLatin1(name));
        return new QFormLayout(p);
    };
    const int big = std::numeric_limits<int>::max();

    QFormLayout *sg = page("savgol_filter");
    spinBox_wl = intBox("spinBox_wl", 1, big, 11, tabWidget);
    spinBox_poly = intBox("spinBox_poly", 0, 100, 3, tabWidget);
    spinBox_deriv = intBox("spinBox_deriv", 0, 100, 0, tabWidget);
    spinBox_delta = realBox("spinBox_delta", 1e-12, 1e12, 1.0, 6, tabWidget);
    comboBox_sfmode = new QComboBox(tabWidget);
    comboBox_sfmode->setObjectName(QStringLiteral("comboBox_sfmode"));
    comboBox_sfmode->addItems({QStringLiteral("interp"), QStringLiteral("mirror"), QStringLiteral("constant"),
                               QStringLiteral("nearest"), QStringLiteral("wrap")});
    sg->addRow(label(QT_TR_NOOP("Window length")), spinBox_wl);
    sg->addRow(label(QT_TR_NOOP("Polynomial order")), spinBox_poly);
    sg->addRow(label(QT_TR_NOOP("Derivative")), spinBox_deriv);
    sg->addRow(label(QT_TR_NOOP("Sample spacing")), spinBox_delta);
    sg->addRow(label(QT_TR_NOOP("Edge mode")), comboBox_sfmode);

    QFormLayout *wv = page("wavelets");
    comboBox_wavelet = new QComboBox(tabWidget);
    comboBox_wavelet->setObjectName(QStringLiteral("comboBox_wavelet"));
    comboBox_wavelet->addItems(toStrings(dsp::wavelist()));
    comboBox_wavelet->setCurrentText(QStringLiteral("db4"));
    comboBox_wavelet->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    comboBox_wavemode = new QComboBox(tabWidget);
    comboBox_wavemode->setObjectName(QStringLiteral("comboBox_wavemode"));
    comboBox_wavemode->addItems(toStrings(dsp::extension_modes()));
    comboBox_wavemode->setCurrentText(QStringLiteral("symmetric"));
    spinBox_wavelevel = intBox("spinBox_wavelevel", 0, 60, 0, tabWidget);
    wv->addRow(label(QT_TR_NOOP("Wavelet")), comboBox_wavelet);
    wv->addRow(label(QT_TR_NOOP("Extension mode")), comboBox_wavemode);
    wv->addRow(label(QT_TR_NOOP("Level (0: maximum)")), spinBox_wavelevel);

    QFormLayout *lw = page("lowess");
    lowessfrac = realBox("lowessfrac", 0.01, 100, 10, 2, tabWidget);
    lowessfrac->setSuffix(QStringLiteral(" %"));
    lw->addRow(label(QT_TR_NOOP("Fraction of samples")), lowessfrac);

    QFormLayout *md = page("medfilt");
    spinBox_kernelsize = intBox("spinBox_kernelsize", 1, big, 3, tabWidget);
    spinBox_kernelsize->setSingleStep(2);
    md->addRow(label(QT_TR_NOOP("Kernel size")), spinBox_kernelsize);

    QFormLayout *nl = page("nlm");
    spinBox_block_size_sec = realBox("spinBox_block_size_sec", 0.001, 1e6, 1.0, 3, tabWidget);
    spinBox_clip_size = intBox("spinBox_clip_size", 1, big, 30, tabWidget);
    spinBox_whitening_pctvar = realBox("spinBox_whitening_pctvar", 0.01, 100, 90, 2, tabWidget);
    spinBox_denom_threshold = realBox("spinBox_denom_threshold", 0, 1e6, 30, 3, tabWidget);
    nl->addRow(label(QT_TR_NOOP("Block size (s)")), spinBox_block_size_sec);
    nl->addRow(label(QT_TR_NOOP("Clip size")), spinBox_clip_size);
    nl->addRow(label(QT_TR_NOOP("Whitening variance (%)")), spinBox_whitening_pctvar);
    nl->addRow(label(QT_TR_NOOP("Denominator threshold")), spinBox_denom_threshold);

    form->addRow(tabWidget);
    tabWidget->tabBar()->hide();
    tabWidget->setCurrentIndex(0);
    connect(comboBox_method, &QComboBox::currentIndexChanged, tabWidget, &QTabWidget::setCurrentIndex);
    finishLayout(body);
}

void Denoise::retranslate()
{
    ToolDialog::retranslate();
    setWindowTitle(tr("Denoise"));
    methodLabel_->setText(tr("Method"));
    rangeLabel_->setText(tr("Samples"));
    radioButton->setText(tr("between cursors"));
    radioButton_2->setText(tr("Full Trace"));
    for (const auto &[l, text] : fieldLabels_)
        l->setText(tr(text));
}

Record Denoise::getValue() const
{
    Record r;
    const QString method = comboBox_method->currentText();
    r.insert(QStringLiteral("method"), method);
    r.insert(QStringLiteral("index"), radioButton->isChecked());
    Record p;
    if (method == u"savgol_filter") {
        p.insert(QStringLiteral("window_length"), spinBox_wl->value());
        p.insert(QStringLiteral("polyorder"), spinBox_poly->value());
        p.insert(QStringLiteral("deriv"), spinBox_deriv->value());
        p.insert(QStringLiteral("delta"), spinBox_delta->value());
        p.insert(QStringLiteral("mode"), comboBox_sfmode->currentText());
    } else if (method == u"wavelets") {
        p.insert(QStringLiteral("wavelet"), comboBox_wavelet->currentText());
        p.insert(QStringLiteral("mode"), comboBox_wavemode->currentText());
        p.insert(QStringLiteral("level"), spinBox_wavelevel->value() == 0 ? Value() : Value(spinBox_wavelevel->value()));
    } else if (method == u"lowess") {
        p.insert(QStringLiteral("frac"), lowessfrac->value() / 100.0);
    } else if (method == u"medfilt") {
        p.insert(QStringLiteral("kernel_size"), spinBox_kernelsize->value());
    } else if (method == u"nlm") {
        p.insert(QStringLiteral("block_size_sec"), spinBox_block_size_sec->value());
        p.insert(QStringLiteral("clip_size"), spinBox_clip_size->value());
        p.insert(QStringLiteral("whitening_pctvar"), spinBox_whitening_pctvar->value());
        p.insert(QStringLiteral("denom_threshold"), spinBox_denom_threshold->value());
    } else {
        return r;
    }
    r.insert(QStringLiteral("parm"), p);
    return r;
}

QString Denoise::check(const Record &record) const
{
    if (!record.contains(QStringLiteral("parm")))
        return tr("Unknown denoising method \"%1\".").arg(record.at(QStringLiteral("method")).toString());
    const QString method = record.at(QStringLiteral("method")).toString();
    if (method == u"savgol_filter") {
        const int wl = spinBox_wl->value(), poly = spinBox_poly->value();
        if (wl % 2 == 0)
            return tr("The window length must be odd.");
        if (poly >= wl)
            return tr("The polynomial order must be less than the window length.");
        if (spinBox_deriv->value() > poly)
            return tr("The derivative must not exceed the polynomial order.");
    } else if (method == u"medfilt") {
        if (spinBox_kernelsize->value() % 2 == 0)
            return tr("The kernel size must be odd.");
    } else if (method == u"nlm") {
        if (spinBox_clip_size->value() < 2)
            return tr("The clip size must be at least 2 samples.");
    }
    return {};
}

// ---- DataFilter ----------------------------------------------------------------------

DataFilter::DataFilter(QWidget *parent)
    : ToolDialog(parent)
{
    setObjectName(QStringLiteral("FDialog"));
    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    auto label = [&](const char *text) {
        auto *l = new QLabel(body);
        labels_.emplace_back(l, text);
        return l;
    };
    comboBox_filtertype = new QComboBox(body);
    comboBox_filtertype->setObjectName(QStringLiteral("comboBox_filtertype"));
    comboBox_filtertype->addItems(VlmFilter::filtertypes());
    form->addRow(label(QT_TR_NOOP("Filter type")), comboBox_filtertype);
    comboBox_method = new QComboBox(body);
    comboBox_method->setObjectName(QStringLiteral("comboBox_method"));
    comboBox_method->addItems(VlmFilter::padmethods());
    form->addRow(label(QT_TR_NOOP("Padding")), comboBox_method);

    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    auto *bands = new QWidget(body);
    auto *grid = new QGridLayout(bands);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList btypes = VlmFilter::btypes();
    for (int i = 0; i < btypes.size(); ++i) {
        auto *b = new QRadioButton(bands);
        b->setObjectName(QStringLiteral("radioButton_%1").arg(btypes[i]));
        b->setProperty("btype", btypes[i]);
        buttonGroup->addButton(b, i);
        grid->addWidget(b, i / 2, i % 2);
    }
    buttonGroup->button(0)->setChecked(true);
    form->addRow(label(QT_TR_NOOP("Band")), bands);

    spinBox_low = realBox("spinBox_low", 0, 1e9, 10, 3, body);
    spinBox_low->setSuffix(QStringLiteral(" Hz"));
    spinBox_high = realBox("spinBox_high", 0, 1e9, 1000, 3, body);
    spinBox_high->setSuffix(QStringLiteral(" Hz"));
    spinBox_order = intBox("spinBox_order", 1, 50, 4, body);
    form->addRow(label(QT_TR_NOOP("Low edge")), spinBox_low);
    form->addRow(label(QT_TR_NOOP("High edge")), spinBox_high);
    form->addRow(label(QT_TR_NOOP("Order")), spinBox_order);

    radioButton_7 = new QRadioButton(body);
    radioButton_7->setObjectName(QStringLiteral("radioButton_7"));
    radioButton_8 = new QRadioButton(body);
    radioButton_8->setObjectName(QStringLiteral("radioButton_8"));
    radioButton_8->setChecked(true);
    auto *range = new QWidget(body);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(radioButton_7);
    rangeLayout->addWidget(radioButton_8);
    form->addRow(label(QT_TR_NOOP("Samples")), range);
    finishLayout(body);
}

void DataFilter::retranslate()
{
    ToolDialog::retranslate();
    setWindowTitle(tr("Filter"));
    for (const auto &[l, text] : labels_)
        l->setText(tr(text));
    static const char *const bandTexts[] = {QT_TR_NOOP("Low-pass"), QT_TR_NOOP("High-pass"), QT_TR_NOOP("Band-pass"),
                                            QT_TR_NOOP("Band-stop")};
    for (QAbstractButton *b : buttonGroup->buttons()) {
        const int id = buttonGroup->id(b);
        b->setText(id >= 0 && id < 4 ? tr(bandTexts[id]) : b->property("btype").toString());
    }
    radioButton_7->setText(tr("between cursors"));
    radioButton_8->setText(tr("Full Trace"));
}

Record DataFilter::getValue() const
{
    Record r;
    r.insert(QStringLiteral("filtertype"), comboBox_filtertype->currentText());
    r.insert(QStringLiteral("padmethod"), comboBox_method->currentText());
    QAbstractButton *band = buttonGroup->checkedButton();
    r.insert(QStringLiteral("btype"), band ? Value(band->property("btype").toString()) : Value());
    r.insert(QStringLiteral("low"), spinBox_low->value());
    r.insert(QStringLiteral("high"), spinBox_high->value());
    r.insert(QStringLiteral("order"), spinBox_order->value());
    r.insert(QStringLiteral("index"), radioButton_7->isChecked());
    return r;
}

QString DataFilter::check(const Record &record) const
{
    if (record.at(QStringLiteral("btype")).isNull())
        return tr("Choose a band type.");
    const QString btype = record.at(QStringLiteral("btype")).toString();
    const double low = spinBox_low->value(), high = spinBox_high->value();
    const bool usesLow = btype != u"lowpass", usesHigh = btype != u"highpass";
    if (usesLow && low <= 0)
        return tr("The low edge must be above 0 Hz.");
    if (usesHigh && high <= 0)
        return tr("The high edge must be above 0 Hz.");
    if (usesLow && usesHigh && low >= high)
        return tr("The low edge must be below the high edge.");
    if (nyquist_ > 0 && ((usesLow && low >= nyquist_) || (usesHigh && high >= nyquist_)))
        return tr("The band edges must lie below half the sampling rate (%1 Hz).").arg(nyquist_);
    return {};
}

} // namespace velmora
