/*
 * Turns normalisation records into engine normalisers and lets the user edit such a record in a
 * dialog. One table pairs kind names with factories; it fills the chooser's list and drives the
 * lookup in makenorm(). In the dialog, the constructor copies the record and initui() loads it
 * into the fields. From then on a change of kind only rewrites "normtype" and switches fields on
 * or off. The result is built from the fields when the dialog closes with OK, never from the old
 * "value".
 */
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawnorm.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

namespace velmora::figureeditwidget {

namespace {

// The kinds whose limits are vmin and vmax.
bool limitedKind(const QString &kind)
{
    // initui(), updatui() and getparm() all branch on this test, so a kind added here is loaded,
    // enabled and written back with both limits.
    return kind == u"Normalize" || kind == u"LogNorm" || kind == u"SymLogNorm" || kind == u"PowerNorm"
        || kind == u"TwoSlopeNorm";
}

} // namespace

const std::vector<std::pair<QString, NormFactory>> &basenormalize()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // for callers.
    static const std::vector<std::pair<QString, NormFactory>> table = [] {
        std::vector<std::pair<QString, NormFactory>> t;
        for (const QString &name : plot::norm_names())
            t.emplace_back(name, [name](const Record &kwargs) { return plot::make_norm(name, kwargs); });
        return t;
    }();
    return table;
}

QStringList normkinds()
{
    QStringList names;
    for (const auto &entry : basenormalize())
        names << entry.first;
    return names;
}

std::unique_ptr<plot::Normalize> makenorm(const Record &normparm)
{
    const QString kind = normparm.at(QStringLiteral("normtype")).toString();
    // The match is exact and case-sensitive. "value" is read only after a kind matches, so a
    // record with an unknown kind fails on the kind even when "value" is missing too.
    for (const auto &[name, make] : basenormalize())
        if (name == kind)
            return make(normparm.at(QStringLiteral("value")).toRecord());
    throw KeyError(pyQuote(kind));
}

Uniformdrawnorm::Uniformdrawnorm(const Record &given, QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // Matters only when the dialog is shown with show(); exec() makes it modal while it runs.
    setWindowModality(Qt::NonModal);
    normparm = given;
    comboBox_normype->addItems(normkinds());
    disenableall();
    initui();
    // Connected last on purpose. Filling the list and selecting the kind both change the current
    // index, and updatui() would then overwrite "normtype" with the first kind in the list before
    // initui() had read it.
    connect(comboBox_normype, &QComboBox::currentIndexChanged, this, &Uniformdrawnorm::updatui);
}

void Uniformdrawnorm::disenableall()
{
    // The kind list is left out, so the user can always switch. initui() and updatui() rely on
    // this having run first, since a field left enabled from the previous kind would stay so.
    for (QWidget *w : std::initializer_list<QWidget *>{vmin, vmax, gamma, vcenter, ncolors, halfrange, normrange})
        w->setEnabled(false);
}

void Uniformdrawnorm::initui()
{
    // The kind comes from the record, not from the list: a kind the list lacks selects no entry,
    // matches no branch below and leaves the fields disabled.
    const QString kind = normparm.at(QStringLiteral("normtype")).asString();
    comboBox_normype->setCurrentText(kind);
    auto param = [this](const char *key) -> const Value & {
        return normparm.at(QStringLiteral("value")).toRecord().at(QString::fromLatin1(key));
    };
    // A value that is no number (NaN) leaves the box at its starting value: the box
    // would clamp it to its maximum and show and hand back 1e+32 or 1e+27 as a limit.
    auto put = [](QDoubleSpinBox *box, const Value &v) {
        const double d = v.toDouble();
        if (!std::isnan(d)) box->setValue(d);
    };
    auto show = [put](QDoubleSpinBox *box, const Value &v) {
        put(box, v);
        box->setEnabled(true);
    };
    if (limitedKind(kind)) {
        put(vmin, param("vmin"));
        put(vmax, param("vmax"));
        vmin->setEnabled(true);
        vmax->setEnabled(true);
        if (kind == u"PowerNorm") show(gamma, param("gamma"));
        if (kind == u"TwoSlopeNorm") show(vcenter, param("vcenter"));
    } else if (kind == u"CenteredNorm") {
        show(vcenter, param("vcenter"));
        show(halfrange, param("halfrange"));
    } else if (kind == u"BoundaryNorm") {
        QStringList texts;
        for (const Value &b : param("boundaries").toList())
            texts << b.asString();
        normrange->setEnabled(true);
        normrange->setText(texts.join(u','));
        ncolors->setEnabled(true);
        // Held to the box's range before it is narrowed to an int: a count beyond the
        // int range (1e12) wrapped around and showed the minimum, 1, not the maximum.
        ncolors->setValue(int(std::clamp<qint64>(param("ncolors").toInt(), ncolors->minimum(), ncolors->maximum())));
    }
}

// Box contents survive a change of kind: a vmin of 2 typed under Normalize is still 2 under
// LogNorm. "value" in normparm keeps the arguments of the kind the record opened with, so initui()
// must not be run again after a switch.
void Uniformdrawnorm::updatui()
{
    disenableall();
    const QString kind = comboBox_normype->currentText();
    normparm.insert(QStringLiteral("normtype"), kind);
    if (limitedKind(kind)) {
        vmin->setEnabled(true);
        vmax->setEnabled(true);
        gamma->setEnabled(kind == u"PowerNorm");
        vcenter->setEnabled(kind == u"TwoSlopeNorm");
    } else if (kind == u"CenteredNorm") {
        vcenter->setEnabled(true);
        halfrange->setEnabled(true);
    } else if (kind == u"BoundaryNorm") {
        ncolors->setEnabled(true);
        normrange->setEnabled(true);
    }
}

std::optional<List> Uniformdrawnorm::boundaries() const
{
    List out;
    // Empty pieces are kept, so "0,1," yields three pieces and the parser also gets the empty last
    // one. "0,nan,1" is refused by the finite test, and one bad piece rejects the whole text.
    for (const QString &piece : normrange->text().split(u',')) {
        bool ok = false;
        const double d = parsePyFloat(piece, &ok);
        if (!ok || !std::isfinite(d)) return std::nullopt;
        out.push_back(d);
    }
    return out;
}

void Uniformdrawnorm::alertRange()
{
    QMessageBox::information(this, QCoreApplication::translate("Uniformdrawnorm", "Alert"),
                             QCoreApplication::translate("Uniformdrawnorm", "Please check the normrange set"),
                             QMessageBox::Ok);
}

std::optional<Record> Uniformdrawnorm::getparm()
{
    const QString kind = normparm.at(QStringLiteral("normtype")).asString();
    Record value;
    if (limitedKind(kind)) {
        value.insert(QStringLiteral("vmax"), vmax->value());
        value.insert(QStringLiteral("vmin"), vmin->value());
        if (kind == u"PowerNorm") value.insert(QStringLiteral("gamma"), gamma->value());
        if (kind == u"TwoSlopeNorm") value.insert(QStringLiteral("vcenter"), vcenter->value());
        if (kind == u"SymLogNorm") value.insert(QStringLiteral("linthresh"), 1);
    } else if (kind == u"CenteredNorm") {
        value.insert(QStringLiteral("vcenter"), vcenter->value());
        value.insert(QStringLiteral("halfrange"), halfrange->value());
    } else if (kind == u"BoundaryNorm") {
        value.insert(QStringLiteral("ncolors"), ncolors->value());
        const std::optional<List> b = boundaries();
        // accept() has already made this check on the way through getValue(), but getparm() is
        // public and can be called without it.
        if (!b) {
            alertRange();
            return std::nullopt;
        }
        value.insert(QStringLiteral("boundaries"), *b);
    }
    return Record{{QStringLiteral("normtype"), kind}, {QStringLiteral("value"), value}};
}

void Uniformdrawnorm::accept()
{
    // Boundaries that cannot be read are said before the dialog closes: OK is refused
    // and the chooser stays open with the user's edits.
    if (normparm.at(QStringLiteral("normtype")).asString() == u"BoundaryNorm" && !boundaries()) {
        alertRange();
        // Returning without the base call leaves exec() running, so getValue() does not go on to
        // getparm().
        return;
    }
    QDialog::accept();
}

std::optional<Record> Uniformdrawnorm::getValue()
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return getparm();
}

std::optional<Record> choosenorm(const Record &normparm, QWidget *parent)
{
    // Declared outside the try so that only construction is guarded: an exception from running the
    // dialog is not reported as a record that cannot be shown.
    std::unique_ptr<Uniformdrawnorm> chooser;
    try {
        chooser = std::make_unique<Uniformdrawnorm>(normparm, parent);
    } catch (const std::exception &e) {
        QMessageBox::warning(parent, QCoreApplication::translate("Uniformdrawnorm", "Alert"),
                             QCoreApplication::translate("Uniformdrawnorm", "The normalisation cannot be shown in the chooser: %1")
                                 .arg(errorMessage(e)));
        return std::nullopt;
    }
    return chooser->getValue();
}

} // namespace velmora::figureeditwidget
