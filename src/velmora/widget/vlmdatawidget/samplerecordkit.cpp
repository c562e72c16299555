/*
 * Runs the dialogs that ask for the settings of denoising, filtering, baseline fitting,
 * expressions, IV curves, ranges and sampling rate, and hands the answers on. The first three
 * build on ToolDialog: getValue() reads the form into a Record, check() gives a refusal text or
 * nothing, and applysignal carries the record with -1 for a preview, 1 for an apply and 0 for a
 * cancel. Work that outlasts the signal is bracketed by hold() and finish(). WaitDropdata answers
 * with a bool signal, while the remaining dialogs block in getValue() and give nullopt on a
 * cancel.
 */
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include "dsp/wavelets.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "velmora/apps/signalfrequency/filter.h"
#include "frame/expr.h"
#include "velmora/config/configparams.h"
#include "velmora/widget/toolwidget/warningtext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QScrollArea>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QCompleter>
#include <QDesktopServices>
#include <QHash>
#include <QMenu>
#include <QStandardItemModel>

#include <cmath>
#include <limits>

namespace velmora {

// ---- ToolDialog ----------------------------------------------------------------------

ToolDialog::ToolDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowModality(Qt::NonModal);
    // The label is in no layout yet; adoptButtons() places it once the derived form has built its
    // button box.
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setWordWrap(true);
    // The line keeps its room, two lines high, shown or not: a message that comes and
    // goes (a preview at work, a value named wrong) moves neither the buttons nor the
    // dialog's edge.
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messageLabel->setMinimumHeight(messageLabel->fontMetrics().lineSpacing() * 2);
    QSizePolicy policy = messageLabel->sizePolicy();
    // A layout gives a hidden widget no space by default, so the minimum height alone would not
    // hold the room.
    policy.setRetainSizeWhenHidden(true);
    messageLabel->setSizePolicy(policy);
    messageLabel->hide();
}

// Takes over the form's button box and sets the message label next to it. A derived constructor
// calls this after setupUi(), since the box must already sit in a parent with a layout and must
// hold Ok, Apply and Cancel: button() returns null for a missing one. setBusy() and fail() rely on
// the box stored here.
void ToolDialog::adoptButtons(QDialogButtonBox *box)
{
    buttonBox = box;
    // Apply has a role for which the box emits neither accepted() nor rejected(), so its click
    // needs a connection of its own.
    connect(buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &ToolDialog::apply);
    // Where a box layout holds the button box directly, the label takes its index and moves it one
    // place on: a button box at index 2 ends at 3, with the message at 2. In another kind of
    // layout, or when the button box sits in a nested one, the label goes to the end.
    if (auto *column = qobject_cast<QBoxLayout *>(box->parentWidget()->layout()); column && column->indexOf(box) >= 0)
        column->insertWidget(column->indexOf(box), messageLabel);
    else if (QLayout *l = box->parentWidget()->layout())
        l->addWidget(messageLabel);
    // The derived constructor is already running at this point, so the call reaches the derived
    // class's version and sets the window title as well as the button names.
    retranslate();
}

// The Ok button reads "Apply" and the Apply button reads "Preview". In this class accept()
// therefore serves what the user knows as Apply, and apply() serves the preview.
void ToolDialog::retranslate()
{
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Apply"));
    buttonBox->button(QDialogButtonBox::Apply)->setText(tr("Preview"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

void ToolDialog::changeEvent(QEvent *event)
{
    // An open tool dialog follows a switch of the interface language, as every window
    // does: its form's texts, its own title and its buttons (the forms alone would keep
    // the language they were built in).
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

bool ToolDialog::event(QEvent *event)
{
    // The base call runs changeEvent() above and passes the event on to the children, so the
    // renaming has to wait for its return. The retranslate() below is named with its class so that
    // only the three buttons are written again, not the whole derived form.
    const bool handled = QDialog::event(event);
    // A language change reaches the children after this dialog, and the button box then
    // puts back its stock texts: name the buttons again once they all have had it.
    if (event->type() == QEvent::LanguageChange)
        ToolDialog::retranslate();
    return handled;
}

// An empty text hides the label. The colour given to an error is also the mark by which setBusy()
// tells an error from a notice, so an error has to come through here with error set.
void ToolDialog::showMessage(const QString &text, bool error)
{
    messageLabel->setText(text);
    setWarningText(messageLabel, error ? QStringLiteral("#c0392b") : QString());
    messageLabel->setVisible(!text.isEmpty());
}

// Reads the form into record and shows the refusal of check(), if there is one. The record is
// filled in either case, but only a true result means that it may be sent. Success also clears an
// earlier message.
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

// Sends the current values as a preview, with code -1, and leaves the dialog open. Nothing is sent
// while work is under way or when check() refuses a value.
void ToolDialog::apply()
{
    Record record;
    if (busy_ || !checked(record))
        return;
    emit applysignal(-1, record);
}

// Sends the values with code 1 and closes, unless a receiver calls hold() during the signal. This
// needs a receiver that is called directly, within the emit, because held_ is read right after it;
// a queued one would run when the dialog has already been accepted.
void ToolDialog::accept()
{
    Record record;
    if (busy_ || !checked(record))
        return;
    // Cleared before the signal, so that a hold left over from an earlier apply does not keep the
    // dialog open this time.
    held_ = false;
    emit applysignal(1, record);
    if (!held_)
        QDialog::accept();
}

// Cancel, Escape and the window's close button all lead here in a QDialog. A form that cannot give
// the record for its cancel report refuses through cancelRefusal() and stays open with the reason
// on view; otherwise withdraw() does the closing.
void ToolDialog::reject()
{
    if (const QString why = cancelRefusal(); !why.isEmpty()) {
        showMessage(why, true);
        return;
    }
    withdraw();
}

// Reports the cancel with code 0 and then closes, without asking cancelRefusal(). Neither this nor
// reject() looks at busy_, so a cancel goes through while work is running. Clearing held_ keeps a
// later finish() from accepting a dialog that was already rejected.
void ToolDialog::withdraw()
{
    held_ = false;
    emit applysignal(0, cancelRecord());
    QDialog::reject();
}

// For a receiver of code 1 whose work goes on after the signal returns: the dialog stays open and
// busy until finish() accepts it.
void ToolDialog::hold()
{
    held_ = true;
    setBusy(true);
}

// Locks Ok and Apply but leaves Cancel usable during the work. When the work ends, a plain notice
// such as "Working…" is cleared, while a label with a style sheet holds an error from
// showMessage() and is left as it is.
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

// Ends the work of a preview or of a held apply. Without held_ the dialog only becomes usable
// again. With it the dialog closes through QDialog::accept(), because accept() of this class would
// read the form and send the values a second time.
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
    // An apply that failed keeps the dialog open (also while its report is still being
    // handled), so that the message stays on view.
    busy_ = false;
    // Both buttons come back so that a corrected value can be sent. The message is given as an
    // error, which keeps a later setBusy(false) from clearing it.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Apply)->setEnabled(true);
    showMessage(text, true);
}

// ---- Denoise -------------------------------------------------------------------------

namespace {

QStringList toStrings(const std::vector<std::string> &names)
{
    QStringList out;
    for (const std::string &n : names)
        out << QString::fromStdString(n);
    return out;
}

} // namespace

namespace denoise {
// Translates a text in the context of the Denoise class for code outside that class, where tr()
// would use another context or not exist. A text with no translation comes back as the source
// itself.
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("velmora::Denoise", source, disambiguation);
}
} // namespace denoise

Denoise::Denoise(QWidget *parent)
    : ToolDialog(parent)
{
    setupUi(this);
    // The dialog is deleted once Apply or Cancel has closed it, so a pointer kept elsewhere is no
    // longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The names come from the wavelet library and not from the form, so the lists offer what the
    // library itself reports. Each default is then chosen by its text, not by a position that
    // could shift with the library's list.
    comboBox_wavelet->addItems(toStrings(dsp::wavelist()));
    comboBox_wavelet->setCurrentText(QStringLiteral("db4"));
    comboBox_wavemode->addItems(toStrings(dsp::extension_modes()));
    comboBox_wavemode->setCurrentText(QStringLiteral("symmetric"));
    adoptButtons(buttonBox);
    // With the tab bar hidden, the pages can be turned only by code.
    tabWidget->tabBar()->hide();
    tabWidget->setCurrentIndex(0);
    // Some styles open a combo as a menu-like popup as tall as its items. This setting asks for an
    // ordinary scrolling list, which suits a long list of wavelets.
    comboBox_wavelet->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

// retranslateUi() goes first because it writes the form's own texts; the button names and the
// title written after it are the ones that must stand.
void Denoise::retranslate()
{
    retranslateUi(this);
    ToolDialog::retranslate();
    setWindowTitle(tr("Denoise"));
}

// Reads only the fields of the chosen method. "method" and "index" are filled in for every method,
// and the method's own values are nested under "parm". A method without a branch here gives a
// record without "parm", which check() takes as the sign of an unknown method, so a new method
// needs its branch before it can be applied.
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
        // A level of 0 is handed on as a null value, that is, as no level given, while 3 is handed
        // on as 3.
        p.insert(QStringLiteral("level"), spinBox_wavelevel->value() == 0 ? Value() : Value(spinBox_wavelevel->value()));
    } else if (method == u"lowess") {
        // The field holds a percentage: 25 becomes a fraction of 0.25.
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

// Returns an empty string when the record may be sent. The method is taken from the record but the
// numbers from the fields, so the answer holds only for a record just read from this form, which
// is how checked() uses it.
QString Denoise::check(const Record &record) const
{
    if (!record.contains(QStringLiteral("parm")))
        return tr("Unknown denoising method \"%1\".").arg(record.at(QStringLiteral("method")).toString());
    const QString method = record.at(QStringLiteral("method")).toString();
    // A window of n points determines a polynomial of order n - 1 at most. With a window of 5, an
    // order of 4 passes and an order of 5 is refused.
    if (method == u"savgol_filter") {
        // An even window and a derivative above the order are the filter's to take, as
        // SciPy's takes them (the latter gives zeros): they were refused here.
        if (spinBox_poly->value() >= spinBox_wl->value())
            return tr("The polynomial order must be less than the window length.");
    } else if (method == u"medfilt") {
        // A median window needs one sample in the middle with as many on either side: 5 has two on
        // each side, while 4 has no middle sample.
        if (spinBox_kernelsize->value() % 2 == 0)
            return tr("The kernel size must be odd.");
    } else if (method == u"nlm") {
        if (spinBox_clip_size->value() < 2)
            return tr("The clip size must be at least 2 samples.");
    }
    return {};
}

// ---- DataFilter ----------------------------------------------------------------------

namespace filter {
// Does for the context of DataFilter what denoise::formText() does for that of Denoise.
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("velmora::DataFilter", source, disambiguation);
}
} // namespace filter

DataFilter::DataFilter(QWidget *parent)
    : ToolDialog(parent)
{
    setupUi(this);
    // The band buttons keep the ids of their band types' order.
    const QStringList btypes = VlmFilter::btypes();
    // The id is the position of the button's "btype" property in the list of band types, whatever
    // order the form added the buttons in. The property is used because the label changes with the
    // language.
    for (QAbstractButton *b : buttonGroup->buttons())
        buttonGroup->setId(b, int(btypes.indexOf(b->property("btype").toString())));
    adoptButtons(buttonBox);
}

void DataFilter::retranslate()
{
    retranslateUi(this);
    ToolDialog::retranslate();
    setWindowTitle(tr("Filter"));
}

// Both edges go into the record, even the one that the band type has no use for; check() looks
// only at those in use. If no band button is checked, "btype" is null, and check() answers that
// with a request to choose one.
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
    // A lowpass has only a high edge and a highpass only a low edge; other types use both. For a
    // highpass, a low edge of 5 with a high field of 1 raises no objection to their order, as the
    // high field is left out. A type that uses both edges is refused with the same numbers.
    const bool usesLow = btype != u"lowpass", usesHigh = btype != u"highpass";
    if (usesLow && low <= 0)
        return tr("The low edge must be above 0 Hz.");
    if (usesHigh && high <= 0)
        return tr("The high edge must be above 0 Hz.");
    if (usesLow && usesHigh && low >= high)
        return tr("The low edge must be below the high edge.");
    // The test is skipped while nyquist_ is 0, when there is no limit to compare with. With a
    // limit of 5000 Hz an edge of 5000 is refused and one of 4999 passes. An edge that the band
    // type does not use may lie above the limit.
    if (nyquist_ > 0 && ((usesLow && low >= nyquist_) || (usesHigh && high >= nyquist_)))
        return tr("The band edges must lie below half the sampling rate (%1 Hz).").arg(nyquist_);
    return {};
}


// ---- BaselineAdjust ------------------------------------------------------------------

namespace {

// How a field's value becomes a keyword: whole number, whole number whose 0 (or -1) gives
// nothing, real number, check state, the current text, the current text as a whole number.
enum class Kind { Int, IntZeroNone, IntMinusNone, Real, Flag, Text, NumberText };

// One keyword of a method, read from the form's field of that object name; method
// nullptr for a keyword of the whole family.
struct BaselineField {
    // Has to equal a key of Vlmbaseline::funcs(), because record() compares it with the text of
    // the first combo, which is filled from those keys.
    const char *family;
    const char *method;
    // The exact object name of the widget in the form. field() searches by it and gives null for a
    // name it cannot find, and readField() does not test for null.
    const char *object;
    const char *key;
    // Has to suit the class of the widget, because readField() casts by it without a test: the
    // three whole-number kinds need a QSpinBox, Real a QDoubleSpinBox, Flag a QCheckBox and the
    // two text kinds a QComboBox.
    Kind kind;
    // For a list: the values of its items in order. The list shows its items through the
    // translator, so the value is the one at the chosen position, not the text shown.
    QStringList values = {};
};

// Ties the fields of the form to the keywords of the fitting methods; record() and retranslate()
// both walk it. A new field needs its widget in the form and a row here. A method may repeat a key
// of its family: "half_window" has one row for the whole morphological family and another for
// "mormol".
const std::vector<BaselineField> &baselineFields()
{
    using K = Kind;
    // Built at the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const std::vector<BaselineField> fields{
        {"poly", nullptr, "spinBox_poly_order", "poly_order", K::Int},
        {"poly", "modpoly", "spinBox_modpoly_maxiter", "max_iter", K::Int},
        {"poly", "modpoly", "checkBox_modpoly_use_original", "use_original", K::Flag},
        {"poly", "modpoly", "checkBox_modpoly_mask_initial_peaks", "mask_initial_peaks", K::Flag},
        {"poly", "imodpoly", "spinBox_imodpoly_maxiter", "max_iter", K::Int},
        {"poly", "imodpoly", "checkBox_imodpoly_use_original", "use_original", K::Flag},
        {"poly", "imodpoly", "checkBox_imodpoly_mask_initial_peaks", "mask_initial_peaks", K::Flag},
        {"poly", "imodpoly", "doubleSpinBox_imodpoly_num_std", "num_std", K::Real},
        {"poly", "penalized_poly", "spinBox_penalized_poly_maxiter", "max_iter", K::Int},
        {"poly", "penalized_poly", "comboBox_penalized_poly_cost_function", "cost_function", K::Text,
         {"asymmetric_truncated_quadratic", "symmetric_truncated_quadratic", "asymmetric_huber", "symmetric_huber",
          "asymmetric_indec", "symmetric_indec"}},
        {"poly", "loess", "doubleSpinBox_loess_fraction", "fraction", K::Real},
        {"poly", "loess", "doubleSpinBox_loess_scale", "scale", K::Real},
        {"poly", "loess", "checkBox_loess_use_original", "use_original", K::Flag},
        {"poly", "quant_reg", "spinBox_quant_maxiter", "max_iter", K::Int},
        {"poly", "quant_reg", "doubleSpinBox_quantile", "quantile", K::Real},
        {"poly", "goldindec", "comboBox_goldindec_costfunction", "cost_function", K::Text,
         {"asymmetric_indec", "asymmetric_truncated_quadratic", "asymmetric_huber"}},
        {"poly", "goldindec", "doubleSpinBox_peak_ratio", "peak_ratio", K::Real},
        {"poly", "goldindec", "spinBox_goldindec_maxiter", "max_iter", K::Int},

        {"whittaker", nullptr, "spinBox_als_lam", "lam", K::Int},
        {"whittaker", nullptr, "spinBox_als_maxiter", "max_iter", K::Int},
        {"whittaker", "asls", "doubleSpinBox_asls_p", "p", K::Real},
        {"whittaker", "asls", "spinBox_asls_diff_order", "diff_order", K::Int},
        {"whittaker", "iasls", "doubleSpinBox_iasls_p", "p", K::Real},
        {"whittaker", "airpls", "spinBox_airpls_diff_order", "diff_order", K::Int},
        {"whittaker", "arpls", "spinBox_arpls_diff_order", "diff_order", K::Int},
        {"whittaker", "drpls", "doubleSpinBox_drpls_eta", "eta", K::Real},
        {"whittaker", "iarpls", "spinBox_iarpls_diff_order", "diff_order", K::Int},
        {"whittaker", "aspls", "spinBox_aspls_diff_order", "diff_order", K::Int},
        {"whittaker", "psalsa", "spinBox_psalsa_diff_order", "diff_order", K::Int},
        {"whittaker", "derpsalsa", "doubleSpinBox_derpsalsa_p", "p", K::Real},
        {"whittaker", "derpsalsa", "spinBox_derpsalsa_diff_order", "diff_order", K::Int},
        {"whittaker", "derpsalsa", "spinBox_derpsalsa_num_smooths", "num_smooths", K::Int},

        {"morphological", nullptr, "spinBox_mor_half_window", "half_window", K::IntZeroNone},
        {"morphological", nullptr, "spinBox_mor_increment", "increment", K::Int},
        {"morphological", nullptr, "spinBox_mor_max_hits", "max_hits", K::Int},
        {"morphological", "mpls", "spinBox_mpls_lam", "lam", K::Int},
        {"morphological", "mpls", "doubleSpinBox_mpls_p", "p", K::Real},
        {"morphological", "mpls", "spinBox_mpls_diff_order", "diff_order", K::Int},
        {"morphological", "mpls", "spinBox_mpls_max_iter", "max_iter", K::Int},
        {"morphological", "imor", "spinBox_imor_max_iter", "max_iter", K::Int},
        {"morphological", "mormol", "spinBox_mormol_half_window", "half_window", K::IntZeroNone},
        {"morphological", "mormol", "spinBox_mormol_smooth_half_window", "smooth_half_window", K::Int},
        {"morphological", "mormol", "spinBox_mormol_max_iter", "max_iter", K::Int},
        {"morphological", "amormol", "spinBox_amormol_half_window", "half_window", K::IntZeroNone},
        {"morphological", "amormol", "spinBox_amormol_max_iter", "max_iter", K::Int},
        {"morphological", "rolling_ball", "spinBox_rolling_ball_half_window", "half_window", K::IntZeroNone},
        {"morphological", "mwmv", "spinBox_mwmw_half_window", "half_window", K::IntZeroNone},
        {"morphological", "tophat", "spinBox_tophat_half_window", "half_window", K::IntZeroNone},
        {"morphological", "mpspline", "spinBox_mpspline_half_window", "half_window", K::IntZeroNone},
        {"morphological", "mpspline", "spinBox_mpspline_lam", "lam", K::Int},
        {"morphological", "mpspline", "doubleSpinBox_mpspline_lam_smooth", "lam_smooth", K::Real},
        {"morphological", "mpspline", "doubleSpinBox_mpspline_p", "p", K::Real},
        {"morphological", "mpspline", "spinBox_mpspline_num_knots", "num_knots", K::Int},
        {"morphological", "mpspline", "spinBox_mpspline_spline_degree", "spline_degree", K::Int},
        {"morphological", "mpspline", "spinBox_mpspline_diff_order", "diff_order", K::Int},
        {"morphological", "jbcd", "spinBox_jbcd_half_window", "half_window", K::IntZeroNone},
        {"morphological", "jbcd", "doubleSpinBox_jbcd_alpha", "alpha", K::Real},
        {"morphological", "jbcd", "doubleSpinBox_jbcd_beta", "beta", K::Real},
        {"morphological", "jbcd", "doubleSpinBox_jbcd_gamma", "gamma", K::Real},
        {"morphological", "jbcd", "spinBox_jbcd_max_iter", "max_iter", K::Int},

        {"spline", nullptr, "spinBox_spline_lam", "lam", K::Int},
        {"spline", nullptr, "spinBox_spline_num_knots", "num_knots", K::Int},
        {"spline", nullptr, "spinBox_spline_spline_degree", "spline_degree", K::Int},
        {"spline", nullptr, "spinBox_spline_maxiter", "max_iter", K::Int},
        {"spline", nullptr, "spinBox_spline_diff_order", "diff_order", K::Int},
        {"spline", "mixture_model", "doubleSpinBox_mixture_model_p", "p", K::Real},
        {"spline", "irsqr", "doubleSpinBox_irsqr_quantile", "quantile", K::Real},
        {"spline", "pspline_asls", "doubleSpinBox_pspline_asls_p", "p", K::Real},
        {"spline", "pspline_iasls", "doubleSpinBox_pspline_iasls_p", "p", K::Real},
        {"spline", "pspline_drpls", "doubleSpinBox_pspline_drpls_eta", "eta", K::Real},
        {"spline", "pspline_psalsa", "doubleSpinBox_pspline_psalsa_p", "p", K::Real},
        {"spline", "pspline_derpsalsa", "doubleSpinBox_pspline_derpsalsa_p", "p", K::Real},
        {"spline", "pspline_derpsalsa", "spinBox_pspline_derpsalsa_num_smooths", "num_smooths", K::Int},
        {"spline", "pspline_derpsalsa", "spinBox_pspline_derpsalsa_smooth_half_window", "smooth_half_window",
         K::IntZeroNone},

        {"smooth", "noise_median", "spinBox_noise_median_half_window", "half_window", K::Int},
        {"smooth", "snip", "spinBox_snip_max_half_window", "max_half_window", K::Int},
        {"smooth", "snip", "checkBox_snip_decreasing", "decreasing", K::Flag},
        {"smooth", "snip", "comboBox_snip_filter_order", "filter_order", K::NumberText, {"2", "4", "6", "8"}},
        {"smooth", "swima", "spinBox_swima_smooth_half_window", "smooth_half_window", K::IntZeroNone},
        {"smooth", "swima", "spinBox_swima_max_half_window", "max_half_window", K::IntZeroNone},
        {"smooth", "swima", "spinBox_swima_min_half_window", "min_half_window", K::Int},
        {"smooth", "ipsa", "spinBox_ipsa_half_window", "half_window", K::IntZeroNone},
        {"smooth", "ria", "spinBox_ria_half_window", "half_window", K::IntZeroNone},
        {"smooth", "ria", "comboBox_ria_side", "side", K::Text, {"both", "left", "right"}},
        {"smooth", "ria", "doubleSpinBox_ria_width_scale", "width_scale", K::Real},

        {"classification", "dietrich", "spinBox_dietrich_smooth_half_window", "smooth_half_window", K::IntMinusNone},
        {"classification", "dietrich", "spinBox_dietrich_num_std", "num_std", K::Int},
        {"classification", "dietrich", "spinBox_dietrich_interp_half_window", "interp_half_window", K::Int},
        {"classification", "dietrich", "spinBox_dietrich_poly_order", "poly_order", K::Int},
        {"classification", "dietrich", "spinBox_dietrich_max_iter", "max_iter", K::Int},
        {"classification", "golotvin", "spinBox_golotvin_half_window", "half_window", K::IntZeroNone},
        {"classification", "golotvin", "spinBox_golotvin_num_std", "num_std", K::Int},
        {"classification", "golotvin", "spinBox_golotvin_sections", "sections", K::Int},
        {"classification", "golotvin", "spinBox_golotvin_interp_half_window", "interp_half_window", K::Int},
        {"classification", "std_distribution", "spinBox_std_half_window", "half_window", K::IntZeroNone},
        {"classification", "std_distribution", "spinBox_std_interp_half_window", "interp_half_window", K::Int},
        {"classification", "std_distribution", "spinBox_std_fill_half_window", "fill_half_window", K::Int},
        {"classification", "fastchrom", "spinBox_fastchrom_half_window", "half_window", K::IntZeroNone},
        {"classification", "fastchrom", "spinBox_fastchrom_interp_half_window", "interp_half_window", K::Int},
        {"classification", "fastchrom", "spinBox_fastchrom_min_fwhm", "min_fwhm", K::IntZeroNone},
        {"classification", "fastchrom", "spinBox_fastchrom_max_iter", "max_iter", K::Int},
        {"classification", "cwt_br", "checkBox_cwt_br_symmetric", "symmetric", K::Flag},
        {"classification", "cwt_br", "spinBox_cwt_br_poly_order", "poly_order", K::Int},
        {"classification", "cwt_br", "doubleSpinBox_cwt_br_num_std", "num_std", K::Real},
        {"classification", "cwt_br", "spinBox_cwt_br_max_iter", "max_iter", K::Int},
        {"classification", "fabc", "spinBox_fabc_lam", "lam", K::Int},
        {"classification", "fabc", "doubleSpinBox_fabc_num_std", "num_std", K::Real},
        {"classification", "fabc", "spinBox_fabc_diff_order", "diff_order", K::Int},
    };
    return fields;
}

// Turns one field into the value for its keyword. The null value stands for "nothing given" and
// depends on the kind: a morphological half window of 0 becomes null, while dietrich's smoothing
// field gives null at -1 and hands on 0 as a real 0.
Value readField(const BaselineField &f, const QWidget *w)
{
    switch (f.kind) {
    case Kind::Int:
        return static_cast<const QSpinBox *>(w)->value();
    case Kind::IntZeroNone:
    case Kind::IntMinusNone: {
        const int v = static_cast<const QSpinBox *>(w)->value();
        return v == (f.kind == Kind::IntZeroNone ? 0 : -1) ? Value() : Value(v);
    }
    case Kind::Real:
        return static_cast<const QDoubleSpinBox *>(w)->value();
    case Kind::Flag:
        return static_cast<const QCheckBox *>(w)->isChecked();
    case Kind::Text:
    case Kind::NumberText: {
        const auto *box = static_cast<const QComboBox *>(w);
        // The value is found by position, and the text shown serves only if the position is not in
        // the list, as with an index of -1. For "filter_order", position 2 gives "6", which
        // NumberText then turns into the number 6.
        const QString v = f.values.value(box->currentIndex(), box->currentText());
        return f.kind == Kind::Text ? Value(v) : Value(v.toInt());
    }
    }
    return Value();
}

} // namespace

BaselineAdjust::BaselineAdjust(QWidget *parent)
    : ToolDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // The title bar's help button is what enters What's-This mode (the examples page,
    // event() below); Qt 6 no longer gives a dialog one of its own, so without it the
    // page could not be reached.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    // The validator is a child of the field and goes with it. Its upper bound is the largest value
    // of a 32-bit int, the type that record() reads the text into.
    lineEdit_segment->setValidator(new QIntValidator(0, 2147483647, lineEdit_segment));
    lineEdit_segment->setText(QStringLiteral("500000"));
    tabWidget->tabBar()->hide();
    // Each key is "tabWidget_" followed by the family's name, which is how updatetabwidget() puts
    // the name together. The inner pages of a family without an entry here would not be turned.
    tabdict = {{QStringLiteral("tabWidget_poly"), tabWidget_poly},
               {QStringLiteral("tabWidget_whittaker"), tabWidget_whittaker},
               {QStringLiteral("tabWidget_morphological"), tabWidget_morphological},
               {QStringLiteral("tabWidget_spline"), tabWidget_spline},
               {QStringLiteral("tabWidget_smooth"), tabWidget_smooth},
               {QStringLiteral("tabWidget_classification"), tabWidget_classification}};
    for (const auto &[name, inner] : tabdict) {
        inner->tabBar()->hide();
        inner->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; }"));
    }
    // The list is filled before the signals are connected, so the first family does not reach
    // updatefunc() by itself; the call after the connections makes up for that.
    comboBox->addItems(Vlmbaseline::funcs().keys());
    connect(comboBox, &QComboBox::currentIndexChanged, this, [this] { updatefunc(); });
    connect(comboBox_2, &QComboBox::currentIndexChanged, this, [this] { updatetabwidget(); });
    updatefunc();

    // Named with its class because ToolDialog has a buttonBox of its own, the one that
    // adoptButtons() sets.
    adoptButtons(Ui_DialogBaseline::buttonBox);

    tabWidget->tabBar()->hide();
    tabWidget->setCurrentIndex(0);
}

// Also sets the word shown in the fields that can hand nothing on. Qt shows a spin box's special
// text only at its minimum, so the form has to give these fields a minimum of 0, or of -1 for
// dietrich's smoothing. As a translated text, it is written again with the others on each language
// change.
void BaselineAdjust::retranslate()
{
    retranslateUi(this);
    ToolDialog::retranslate();
    setWindowTitle(tr("Baseline Fit"));
    // A half window of 0 (-1 for dietrich's smoothing) hands no value on: the library picks one.
    for (const BaselineField &f : baselineFields())
        if (f.kind == Kind::IntZeroNone || f.kind == Kind::IntMinusNone)
            static_cast<QSpinBox *>(field(QString::fromLatin1(f.object)))->setSpecialValueText(tr("auto"));
}

// Refills the method list for the chosen family, selects the first method and turns the pages to
// match.
void BaselineAdjust::updatefunc()
{
    // Clearing and refilling would fire currentIndexChanged and run updatetabwidget() on a list
    // that is half built. The signal stays blocked to the end of the function, and
    // updatetabwidget() is called once by hand instead.
    const QSignalBlocker block(comboBox_2);
    comboBox_2->clear();
    const BaselineCatalogue catalogue = Vlmbaseline::funcs();
    if (catalogue.contains(comboBox->currentText()))
        comboBox_2->addItems(catalogue[comboBox->currentText()].keys());
    comboBox_2->setCurrentIndex(0);
    updatetabwidget();
}

// Turns the outer pages to the family and that family's inner pages to the method. Both go by
// position, so the pages in the form have to stand in the order of the catalogue's keys. For the
// third method of "poly", tabWidget_poly shows its page of index 2. The inner pages of the other
// families stay where they were.
void BaselineAdjust::updatetabwidget()
{
    tabWidget->setCurrentIndex(comboBox->currentIndex());
    const QString key = QStringLiteral("tabWidget_") + comboBox->currentText();
    for (const auto &[name, inner] : tabdict)
        if (name == key)
            inner->setCurrentIndex(comboBox_2->currentIndex());
}

// The search goes through children at every depth, so fields on pages that are not in view are
// found as well.
QWidget *BaselineAdjust::field(const QString &objectName) const
{
    return findChild<QWidget *>(objectName);
}

// Reads the whole form, or gives nullopt when the segment field holds no whole number that fits an
// int. An empty field is such a case. cancelRefusal() and check() both learn of it through this
// result.
std::optional<Record> BaselineAdjust::record() const
{
    bool ok = false;
    const QString text = lineEdit_segment->text();
    int segment = text.toInt(&ok);
    // The field's validator takes a number written with its locale's group separators
    // (500,000): it is that number, where it was refused as no whole number.
    if (!ok && lineEdit_segment->validator())
        segment = lineEdit_segment->validator()->locale().toInt(text, &ok);
    if (!ok)
        return std::nullopt;
    const QString family = comboBox->currentText(), method = comboBox_2->currentText();
    Record r;
    r.insert(QStringLiteral("method"), family);
    r.insert(QStringLiteral("func"), method);
    r.insert(QStringLiteral("index"), radioButton->isChecked());
    r.insert(QStringLiteral("applyremove"), radioButton_3->isChecked());
    r.insert(QStringLiteral("segment"), segment);
    // The family's keywords go in first and the method's own after them. The order matters where
    // both have a row for one key: for "mormol", "half_window" is written from the family's field
    // and then from the method's.
    Record keywords;
    for (const BaselineField &f : baselineFields())
        if (family == QLatin1String(f.family) && !f.method)
            keywords.insert(QString::fromLatin1(f.key), readField(f, field(QString::fromLatin1(f.object))));
    for (const BaselineField &f : baselineFields())
        if (family == QLatin1String(f.family) && f.method && method == QLatin1String(f.method))
            keywords.insert(QString::fromLatin1(f.key), readField(f, field(QString::fromLatin1(f.object))));
    // corner_cutting is handed the iteration limit alone, so the family's other values, such as
    // "lam" and "num_knots", are dropped. The limit itself comes from the family's row for
    // "max_iter", which has to stay in the table for this lookup.
    if (family == u"spline" && method == u"corner_cutting") {
        Record only;
        only.insert(QStringLiteral("max_iter"), keywords.at(QStringLiteral("max_iter")));
        keywords = only;
    }
    // The keywords land beside the fixed entries and are not nested as in Denoise::getValue(). A
    // key in the table must therefore not be called "method", "func", "index", "applyremove" or
    // "segment".
    for (const auto &[key, value] : keywords)
        r.insert(key, value);
    return r;
}

QString BaselineAdjust::cancelRefusal() const
{
    // The cancel report carries the whole record, which an empty segment field cannot
    // give: Cancel, Escape and the close button wait, as Apply and Preview do, until a
    // number is typed.
    if (!record())
        return segmentRefusal();
    return {};
}

QString BaselineAdjust::segmentRefusal()
{
    return tr("The samples per segment must be a whole number of at least 0.");
}

// Whether the segment field can be read shows in the nullopt of record(), so the form is read once
// more before the entries of the argument are looked at.
QString BaselineAdjust::check(const Record &record) const
{
    if (!this->record())
        return segmentRefusal();
    const QString family = record.at(QStringLiteral("method")).toString();
    const QString method = record.at(QStringLiteral("func")).toString();
    if (family == u"smooth" && method == u"swima") {
        // A null largest window means that its field stands at 0 and no value is handed on, so
        // there is nothing to compare. Otherwise a largest of 2 with a smallest of 3 is refused,
        // while 3 with 3 passes.
        const Value &mx = record.at(QStringLiteral("max_half_window"));
        if (!mx.isNull() && mx.toInt() < record.at(QStringLiteral("min_half_window")).toInt())
            return tr("The largest half window must not be below the smallest.");
    }
    // Equal numbers are refused as well: a spline degree of 3 needs at least 4 knots here.
    if (family == u"morphological" && method == u"mpspline") {
        if (record.at(QStringLiteral("spline_degree")).toInt() >= record.at(QStringLiteral("num_knots")).toInt())
            return tr("The spline degree must be below the number of knots.");
    }
    return {};
}

// ---- WaitDropdata ---------------------------------------------------------------------

WaitDropdata::WaitDropdata(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    // The dialog deletes itself after it closes, so the answer has to be taken from applysignal
    // and not read from the dialog afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    connect(pushButton, &QPushButton::clicked, this, [this] { adddataspan(); });
    retranslateButtons();
}

// OK and Cancel in the window's language (the stock texts are the platform's).
void WaitDropdata::retranslateButtons()
{
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

void WaitDropdata::changeEvent(QEvent *event)
{
    // The buttons are named by a queued call, which runs when control is back in the event loop
    // and the children have had this event too. With the dialog as its context, the call is
    // dropped if the dialog is deleted first.
    if (event->type() == QEvent::LanguageChange) {
        const QString title = windowTitle();   // the caller's, not the form's
        retranslateUi(this);
        setWindowTitle(title);
        // After the button box's own stock texts (see ToolDialog::changeEvent).
        QMetaObject::invokeMethod(this, [this] { retranslateButtons(); }, Qt::QueuedConnection);
    }
    QDialog::changeEvent(event);
}

// The answer goes out before the dialog closes, so a receiver that is called directly still finds
// it open.
void WaitDropdata::accept()
{
    emit applysignal(true);
    QDialog::accept();
}

// Escape and the window's close button come here too, so a dialog that is merely dismissed also
// sends false.
void WaitDropdata::reject()
{
    emit applysignal(false);
    QDialog::reject();
}


// ---- help pages ------------------------------------------------------------------------

QUrl toolHelpPage(const QString &key)
{
    // The built-in pages, used when the settings hold no usable address under the same key. A key
    // that is neither here nor in the settings gives an empty QUrl.
    static const QHash<QString, QString> defaults{
        {QStringLiteral("expressionhelppage"),
         QStringLiteral("https://numexpr.readthedocs.io/en/latest/user_guide.html#supported-operators")},
        {QStringLiteral("baselinehelppage"), QStringLiteral("https://pybaselines.readthedocs.io/en/latest/examples/index.html")},
    };
    const QUrl fallback(defaults.value(key));
    QString text;
    try {
        text = configText(QStringLiteral("General"), key).trimmed();
    } catch (const std::exception &) {
        return fallback;   // no settings file: the built-in page
    }
    // Only a web page is opened, never a local file or another scheme.
    const QUrl url(text, QUrl::StrictMode);
    // QUrl keeps the scheme in lower case, so one typed in capitals passes as well. An empty text,
    // a malformed one or one without a scheme leads to the built-in page.
    if (!text.isEmpty() && url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        return url;
    return fallback;
}

// Opens the page when the title bar's help button starts What's This mode. The event still has to
// go on to ToolDialog::event(), which renews the button names after a language change.
bool BaselineAdjust::event(QEvent *e)
{
    if (e->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(toolHelpPage(QStringLiteral("baselinehelppage")));
    return ToolDialog::event(e);
}

namespace {

// OK and Cancel in the window's language (the stock texts are the platform's).
void translateOkCancel(QDialogButtonBox *box, const char *context)
{
    box->button(QDialogButtonBox::Ok)->setText(QCoreApplication::translate(context, "OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate(context, "Cancel"));
}

} // namespace

// ---- DataEvalDia ------------------------------------------------------------------------

const QStringList &DataEvalDia::operators()
{
    static const QStringList ops{QStringLiteral("+"),  QStringLiteral("-"), QStringLiteral("*"),
                                 QStringLiteral(" /"), QStringLiteral("**"), QStringLiteral("%"),
                                 QStringLiteral("<<"), QStringLiteral(">>")};
    return ops;
}

DataEvalDia::DataEvalDia(QWidget *parent, const QIcon &ico, QStringList vars)
    : QDialog(parent), localvar(std::move(vars))
{
    setupUi(this);
    // Translated like every text of the program (the catalogue is complete), the title too.
    setWindowTitle(QCoreApplication::translate("DateEvalDialog", "Data Eval"));
    setWindowModality(Qt::NonModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    radioButton_incursor->setChecked(true);
    if (!ico.isNull())
        setWindowIcon(ico);
    lineEdit_expr->setClearButtonEnabled(true);
    // Function names and the caller's variable names share one model, so both are offered while
    // the user types.
    compModel = new QStandardItemModel(this);
    for (const QString &name : frame::numexprFunctions())
        compModel->appendRow(new QStandardItem(name));
    for (const QString &name : localvar)
        compModel->appendRow(new QStandardItem(name));
    linecompleter = new QCompleter(compModel, this);
    // Offers a name when the typed text occurs anywhere in it, not only at its start.
    linecompleter->setFilterMode(Qt::MatchContains);
    linecompleter->setCompletionMode(QCompleter::PopupCompletion);
    lineEdit_expr->setCompleter(linecompleter);
    retranslateButtons();
    // Comes after setupUi() because it hangs menus on the form's buttons; localvar was already
    // filled in the initialiser list.
    buildui();
}

void DataEvalDia::buildui()
{
    // Makes a menu with one action for each name, all leading to addfunc(). With call set, the
    // action's text is the name followed by "()", and this text is what gets inserted; the object
    // name stays bare. An empty list gives an empty menu.
    auto menuOf = [this](const QStringList &names, bool call) {
        auto *menu = new QMenu(this);
        for (const QString &name : names) {
            auto *action = new QAction(this);
            const QString text = call ? name + QStringLiteral("()") : name;
            action->setObjectName(name);
            action->setToolTip(text);
            action->setText(text);
            connect(action, &QAction::triggered, this, &DataEvalDia::addfunc);
            menu->addAction(action);
        }
        return menu;
    };
    // A button does not take ownership of the menu set on it. The menus and their actions have the
    // dialog as parent and go with it.
    funmenu = menuOf(frame::numexprFunctions(), true);
    pbt_func->setMenu(funmenu);
    opmenu = menuOf(operators(), false);
    pbt_operate->setMenu(opmenu);
    varmenu = menuOf(localvar, false);
    pbt_localvar->setMenu(varmenu);
}

// Learns from sender() which action was chosen, so it works as a slot of an action's signal;
// reached in another way, the cast gives null and nothing is inserted. The text goes in at the
// cursor and replaces a selection.
void DataEvalDia::addfunc(bool)
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        lineEdit_expr->insert(action->text());
}

Record DataEvalDia::record() const
{
    return Record{{QStringLiteral("index"), radioButton_incursor->isChecked()},
                  {QStringLiteral("expr"), lineEdit_expr->text()}};
}

// Waits in exec(), which makes the dialog modal for that time in spite of the NonModal setting.
// The fields are read after the dialog has closed, so it must not be given WA_DeleteOnClose.
std::optional<Record> DataEvalDia::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return record();
}

bool DataEvalDia::event(QEvent *e)
{
    if (e->type() == QEvent::EnterWhatsThisMode)
        QDesktopServices::openUrl(toolHelpPage(QStringLiteral("expressionhelppage")));
    return QDialog::event(e);
}

void DataEvalDia::retranslateButtons() { translateOkCancel(buttonBox, "DateEvalDialog"); }

void DataEvalDia::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        retranslateButtons();
        // Set after retranslateUi(), in the same order as in the constructor, so that this title
        // is the one that stands.
        setWindowTitle(QCoreApplication::translate("DateEvalDialog", "Data Eval"));
    }
    QDialog::changeEvent(event);
}

// ---- IvCurve ----------------------------------------------------------------------------

IvCurve::IvCurve(QWidget *parent, const QStringList &chns)
    : QDialog(parent)
{
    setupUi(this);
    // Translated like every text of the program (the catalogue is complete), the title too.
    setWindowTitle(QCoreApplication::translate("DialogIV", "IV Curve"));
    setWindowModality(Qt::NonModal);
    comboBox_curr->addItems(chns);
    comboBox_vols->addItems(chns);
    // With two channels or more, the form opens with the current on the first and the voltage on
    // the second, so the two do not start out on the same channel.
    comboBox_curr->setCurrentIndex(0);
    comboBox_vols->setCurrentIndex(1);
    retranslateButtons();
}

// The channels are given by name, as the combos show them, and not by position. "dataspan" is true
// for the range between the cursors and false for the whole trace.
Record IvCurve::record() const
{
    return Record{{QStringLiteral("vch"), comboBox_vols->currentText()},
                  {QStringLiteral("Ich"), comboBox_curr->currentText()},
                  {QStringLiteral("dataspan"), radioButton->isChecked()}};
}

// Blocks until the dialog is closed and reads the combos only after OK, so the object has to
// outlive its closing here too.
std::optional<Record> IvCurve::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return record();
}

void IvCurve::retranslateButtons() { translateOkCancel(buttonBox, "DialogIV"); }

void IvCurve::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        retranslateButtons();
        // retranslateUi() has just put back the form's own title, "Dialog", so this line has to
        // follow it.
        setWindowTitle(QCoreApplication::translate("DialogIV", "IV Curve"));
    }
    QDialog::changeEvent(event);
}

// ---- DataSelect -------------------------------------------------------------------------

DataSelect::DataSelect(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowModality(Qt::NonModal);
    retranslateButtons();
}

// There are three answers: true for the range between the cursors, false for the whole trace and
// nullopt for a cancel. A caller has to test the optional before its value, because an optional
// that holds false still counts as an answer.
std::optional<bool> DataSelect::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return radioButton->isChecked();
}

void DataSelect::retranslateButtons() { translateOkCancel(buttonBox, "Dialog_dataspan"); }

// ---- SampleRateDialog ------------------------------------------------------------------

SampleRateDialog::SampleRateDialog(double rate, QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // The field can round the rate or hold it to its own limits, so the rate as given and the rate
    // as shown are kept side by side. shown_ has to be read back from the field after setValue();
    // a copy of rate would not match it later.
    doubleSpinBox_rate->setValue(rate);
    rate_ = rate;
    shown_ = doubleSpinBox_rate->value();
    retranslateButtons();
}

// Given 33333.3333, the field shows 33333.333: OK on that returns 33333.3333, while 33334 typed
// over it returns 33334. Both sides of the comparison come from the same field, so an exact test
// is enough to tell whether the number shown was changed.
std::optional<double> SampleRateDialog::getValue()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The field holds three decimals: a rate of more (33333.333... Hz, a sample every 30 us)
    // is shown rounded, and OK on the value as shown gave every channel the rounded rate,
    // a change of the recording the user never made. The rate as shown is the rate kept.
    if (doubleSpinBox_rate->value() == shown_)
        return rate_;
    return doubleSpinBox_rate->value();
}

void SampleRateDialog::retranslateButtons() { translateOkCancel(buttonBox, "DialogSampleRate"); }

void SampleRateDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        retranslateButtons();
    }
    QDialog::changeEvent(event);
}

// The form's own title is the one in use here, so nothing has to be set again after
// retranslateUi() as IvCurve does.
void DataSelect::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        retranslateButtons();
    }
    QDialog::changeEvent(event);
}

} // namespace velmora
