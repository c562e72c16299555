/*
 * Moves the settings of one axis, of the spines, of the grid and of the legend between a record
 * and a set of form widgets, for the editors that share these controls. Each write has a read that
 * produces the same keys; list choices are stored by position or by name, so translated texts stay
 * out of the record. In AxisTickControls the major locator governs the rest: changing it refills
 * the minor locator and formatter lists through the editor's signal, so write must set it before
 * those two. The exact axis limits are kept beside the boxes from write or reverseLimits until the
 * next read, because a spin box rounds what it shows. Errors are thrown midway, and controls
 * already set keep their new values.
 */
#include "velmora/apps/visualization/figureeditwidget/artistsetter/axistickcontrols.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace velmora::figureeditwidget {
namespace {

// This list and the next are matched to the items of their combo boxes by position, so the order
// must follow the form.
const QStringList kDirections{"in", "out", "inout"};
const QStringList kPositions{"outward", "data", "axes"};
const char *const kSides[] = {"left", "bottom", "right", "top"};
// The minor choices offered after a logarithmic major locator and, in the next list, after any
// other. Each holds every major name of its kind, so the minor list can start on the major's own
// name.
const QStringList kLogMinor{"LogLocator", "SymmetricalLogLocator"};
const QStringList kLinearMinor{"AutoLocator", "MaxNLocator", "LinearLocator", "NullLocator", "StrCategoryLocator"};

bool isLog(const QString &name) { return oneOf(name, {"LogLocator", "SymmetricalLogLocator"}); }

// A limit put into its box: what the box now shows, with the exact limit while the box
// could take it (one beyond the box's range is clamped, and read back so).
std::optional<std::pair<double, double>> showLimit(QDoubleSpinBox *box, double limit)
{
    // The box rounds to its decimals and clamps to its range, so its value may differ from the
    // limit given.
    box->setValue(limit);
    // Null tells limitOf to trust the box. An infinite or NaN limit has no exact value worth
    // keeping, and one out of range has been clamped.
    if (!std::isfinite(limit) || limit < box->minimum() || limit > box->maximum()) return std::nullopt;
    // In a box with two decimals, 0.12345 is kept as the pair 0.12 and 0.12345.
    return std::pair{box->value(), limit};
}

double limitOf(const QDoubleSpinBox *box, const std::optional<std::pair<double, double>> &exact)
{
    // Both sides of the comparison come from box->value(), so plain equality is enough to tell an
    // untouched box. While it still shows 0.12 the exact 0.12345 is returned; once the user sets
    // 0.13, that counts.
    return exact && box->value() == exact->first ? exact->second : box->value();
}

} // namespace

std::pair<QStringList, QStringList> gridLineStyles()
{
    // The two lists run in parallel: the matplotlib code at one position has its label at the same
    // position in the other. Both are read by index, so they must change together.
    return {{"-", "--", "-.", ":", "None"}, {"Solid", "dashed", "Dash_dot", "Dotted", "None"}};
}

// Turns a line style code into its list position, "-." into 2 for example. An unknown code raises
// instead of quietly selecting some other style.
int gridStyleIndex(const Value &code)
{
    const int i = gridLineStyles().first.indexOf(code.asString());
    if (i < 0) throw ValueError(QStringLiteral("%1 is not in list").arg(code.repr()));
    return i;
}

void setInt(QSpinBox *box, const Value &v, const QString &key)
{
    // The clamp comes before the conversion because a number beyond the range of int could not be
    // cast; 1e9 still fits. Halves round away from zero, so 2.5 becomes 3, and the box then
    // applies its own range.
    box->setValue(int(std::lround(std::clamp(numberOf(v, key), -1e9, 1e9))));
}

const List &pairOf(const Value &v, const QString &key)
{
    if (!v.isList()) throw TypeError(QStringLiteral("%1 must be a sequence").arg(pyQuote(key)));
    // Items beyond the second are accepted and ignored.
    if (v.toList().size() < 2) throw IndexError(QStringLiteral("%1 holds fewer than two items").arg(pyQuote(key)));
    return v.toList();
}

const Record &recordOf(const Value &v, const QString &key)
{
    // The key serves only the message. The result refers into v and must not outlive it.
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record").arg(pyQuote(key)));
    return v.toRecord();
}

void initFont(Fontlayout *f, const Record &r, const QString &suffix)
{
    // All four values are fetched before the widget is touched, so a missing key leaves the shown
    // font whole. With suffix "lg" the first key is "fontname_lg".
    const Value &family = r.at(QStringLiteral("fontname_") + suffix);
    const Value &style = r.at(QStringLiteral("fontstyle_") + suffix);
    const Value &weight = r.at(QStringLiteral("fontweight_") + suffix);
    const Value &size = r.at(QStringLiteral("fontsize_") + suffix);
    f->initFont(family, style, weight, size);
}

void putFont(Record &out, const QString &suffix, const Fontlayout *f)
{
    // The font widget has its own key names, so "family" becomes "fontname_" plus the suffix, the
    // reverse of what initFont does.
    const Record &font = f->font();
    out.insert(QStringLiteral("fontname_") + suffix, font.at(QStringLiteral("family")));
    out.insert(QStringLiteral("fontstyle_") + suffix, font.at(QStringLiteral("style")));
    out.insert(QStringLiteral("fontweight_") + suffix, font.at(QStringLiteral("weight")));
    out.insert(QStringLiteral("fontsize_") + suffix, font.at(QStringLiteral("size")));
}

void warnUnreadable(QWidget *editor, const char *context, const std::exception &e)
{
    // Allocated on the heap because open() returns at once while the box is still showing. It
    // deletes itself on closing, or goes with the editor, its parent.
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate(context, "Warning"), errorText(e),
                                QMessageBox::Ok, editor);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void LegendGridRows::write(const Record &r) const
{
    auto at = [&](const char *k) -> const Value & { return r.at(QString::fromLatin1(k)); };
    show->setChecked(at("lengedShow").truthy());
    const Value &place = at("lengedloc");
    // Whole numbers from 0 to 10 are list positions as they stand. Anything else, such as a pair
    // of coordinates or the number 12, selects item 11, which stands for a place of its own.
    loc->setCurrentIndex(place.isInt() && place.toInt() >= 0 && place.toInt() <= 10 ? int(place.toInt()) : 11);
    frameon->setChecked(at("lgframeon").truthy());
    initFont(font, r, QStringLiteral("lg"));
    color->_initsetcolor(at("lgcolor"));
    setInt(ncol, at("lgncol"), QStringLiteral("lgncol"));
    grid.write(r);
}

void SpineRows::write(const Record &r) const
{
    for (size_t i = 0; i < 4; ++i) {
        const QString side = QString::fromLatin1(kSides[i]);
        vis[i]->setChecked(r.at(side + QStringLiteral("Vis")).truthy());
        const List &loc = pairOf(r.at(side + QStringLiteral("loc")), side + QStringLiteral("loc"));
        // A position is a pair such as ["outward", 0]: its kind goes to the list and its amount to
        // the box.
        selectValue(postype[i], kPositions, loc[0]);
        possite[i]->setValue(numberOf(loc[1], side + QStringLiteral("loc")));
    }
    // One width and one colour control serve the four sides and are filled from the left spine;
    // read then gives that value to every side.
    width->setValue(numberOf(r.at(QStringLiteral("leftwidth")), QStringLiteral("leftwidth")));
    color->_initsetcolor(r.at(QStringLiteral("leftcolor")));
}

void SpineRows::read(Record &out) const
{
    for (size_t i : {1, 3, 0, 2}) {   // bottom, top, left, right
        const QString side = QString::fromLatin1(kSides[i]);
        out.insert(side + QStringLiteral("width"), width->value());
        out.insert(side + QStringLiteral("color"), color->lineedit->text());
        out.insert(side + QStringLiteral("Vis"), vis[i]->isChecked());
        // Puts the two controls back into the two-item list that write expects.
        out.insert(side + QStringLiteral("loc"), List{valueOf(postype[i], kPositions), possite[i]->value()});
    }
}

void GridRows::write(const Record &r) const
{
    show->setChecked(r.at(QStringLiteral("gridshow")).truthy());
    lw->setValue(numberOf(r.at(QStringLiteral("gridlw")), QStringLiteral("gridlw")));
    // Raises for an unknown style after the check box and the width have already been set.
    ls->setCurrentIndex(gridStyleIndex(r.at(QStringLiteral("gridls"))));
    color->_initsetcolor(r.at(QStringLiteral("gridlc")));
}

void GridRows::read(Record &out) const
{
    out.insert(QStringLiteral("gridshow"), show->isChecked());
    out.insert(QStringLiteral("gridlw"), lw->value());
    const QStringList codes = gridLineStyles().first;
    // With nothing selected the index is -1, and value() then falls back to the first code, "-".
    out.insert(QStringLiteral("gridls"), codes.value(ls->currentIndex(), codes.front()));
    out.insert(QStringLiteral("gridlc"), color->lineedit->text());
}

// The caller passes the record last held, since item 11 says only that the legend has its own
// place, not where. If this throws, out is already partly filled and should be dropped.
void LegendGridRows::read(Record &out, const Record *held) const
{
    out.insert(QStringLiteral("lengedShow"), show->isChecked());
    if (loc->currentIndex() == 11) {
        // A place of its own stays as it was loaded.
        if (!held) throw KeyError(QStringLiteral("'lengedloc' (no settings hold a place of their own)"));
        out.insert(QStringLiteral("lengedloc"), held->at(QStringLiteral("lengedloc")));
    } else {
        out.insert(QStringLiteral("lengedloc"), loc->currentIndex());
    }
    out.insert(QStringLiteral("lgframeon"), frameon->isChecked());
    putFont(out, QStringLiteral("lg"), font);
    out.insert(QStringLiteral("lgcolor"), color->lineedit->text());
    out.insert(QStringLiteral("lgncol"), ncol->value());
    grid.read(out);
}

QString AxisTickControls::key(const char *pattern) const
{
    // Puts the axis letter in for each @, so on an x axis "pad_@l" becomes "pad_xl" and "@tl_deg"
    // becomes "xtl_deg".
    return QString::fromLatin1(pattern).replace(QLatin1Char('@'), letter);
}

// Fills the controls in an order that matters: the major locator first, then the minor one, then
// the formatter. All three choose both what their lists show and which parameter fields are
// enabled.
void AxisTickControls::write(const Record &r)
{
    auto at = [&](const char *pattern) -> const Value & { return r.at(key(pattern)); };
    labeledit->setText(at("@label").asString());
    // The label's place is shown too, so what is read back is what was loaded.
    selectValue(labelloc, labellocValues, r.value(key("@labelloc")));
    lpad->setValue(numberOf(at("pad_@l"), key("pad_@l")));
    initFont(lfont, r, key("@l"));
    lcolor->_initsetcolor(at("fontcolor_@l"));
    const List &lim = pairOf(at("@lim"), key("@lim"));
    // Remembers the exact limits for read and reverseLimits, replacing those of the record shown
    // before.
    limExact[0] = showLimit(limmin, numberOf(lim[0], key("@lim")));
    limExact[1] = showLimit(limmax, numberOf(lim[1], key("@lim")));
    selectValue(tickpos, tickposValues, at("@axisPos"));
    selectValue(tickstyle, kDirections, at("direction_major@t"));
    ticklength->setValue(numberOf(at("length_major@t"), key("length_major@t")));
    tickwidth->setValue(numberOf(at("width_major@t"), key("width_major@t")));
    tcolor->_initsetcolor(at("color_major@t"));
    tickspad->setValue(numberOf(at("pad_major@t"), key("pad_major@t")));

    // The major locator: the fields follow the record's name, whatever the list shows.
    const QString major = at("@locator").asString();
    // A changed selection runs updatemajor through the editor's connection, which empties and
    // refills the minor and formatter lists. That is why both are selected further down; set
    // earlier, they would be lost.
    selectText(majorlocator, at("@locator"));
    // Must come before the test for fixed names, which may lock the list again.
    if (enablesLists) majorlocator->setEnabled(true);
    // Looked up only when called, so a locator without parameters, such as AutoLocator, does not
    // need the key.
    auto lct = [&]() -> const Record & { return recordOf(at("@lctvalue"), key("@lctvalue")); };
    // A fixed locator can be shown but not edited here, so its list and both parameter fields are
    // locked.
    if (fixedLocators.contains(major)) {
        majorlocator->setEnabled(false);
        locatorNum->setEnabled(false);
        locatorBase->setEnabled(false);
    } else if (oneOf(major, {"AutoLocator", "NullLocator"})) {
        locatorNum->setEnabled(false);
        locatorBase->setEnabled(false);
    } else if (oneOf(major, {"MaxNLocator", "LinearLocator"})) {
        locatorNum->setEnabled(true);
        // The count has a different key for each locator: {"nbins": 5} for MaxNLocator,
        // {"numticks": 5} for LinearLocator. Both share one box.
        setInt(locatorNum, lct().at(major == QLatin1String("MaxNLocator") ? QStringLiteral("nbins") : QStringLiteral("numticks")),
               key("@lctvalue"));
        locatorBase->setEnabled(false);
    } else if (isLog(major)) {
        if (minorlocator) {
            // A logarithmic major locator takes the minor one with it and locks that list. The
            // minor section below then selects the record's own minor name.
            selectText(minorlocator, at("@locator"));
            minorlocator->setEnabled(false);
        }
        locatorNum->setEnabled(true);
        locatorBase->setEnabled(true);
        try {
            setInt(locatorNum, lct().at(QStringLiteral("numticks")), key("@lctvalue"));
            setInt(locatorBase, lct().at(QStringLiteral("base")), key("@lctvalue"));
        } catch (const std::exception &) {
            // Count and base share one try, so when the count fails the base is not set either.
            // Editors without this flag pass the error on.
            if (!passesOverLogValues) throw;
        }
    }

    // The minor locator, where the axis has one.
    if (minorlocator) {
        const QString minor = at("@mlocator").asString();
        selectText(minorlocator, at("@mlocator"));
        // Keeps the lock set by a logarithmic major locator, unless the editor asks for the list
        // to be enabled even then.
        if (enablesLists && (enablesMinorAfterLog || !isLog(major))) minorlocator->setEnabled(true);
        auto mlct = [&]() -> const Record & { return recordOf(at("@mlctvalue"), key("@mlctvalue")); };
        if (fixedLocators.contains(minor)) {
            minorlocator->setEnabled(false);
            mlNum->setEnabled(false);
            mlBase->setEnabled(false);
        } else if (oneOf(minor, {"AutoLocator", "NullLocator", "LogLocator", "SymmetricalLogLocator"})) {
            // A minor log locator has no editable parameters, unlike a major one; read likewise
            // gives it an empty parameter record.
            mlNum->setEnabled(false);
            mlBase->setEnabled(false);
        } else if (oneOf(minor, {"MaxNLocator", "LinearLocator"})) {
            mlNum->setEnabled(true);
            setInt(mlNum, mlct().at(minor == QLatin1String("MaxNLocator") ? QStringLiteral("nbins") : QStringLiteral("numticks")),
                   key("@mlctvalue"));
            mlBase->setEnabled(false);
        }
    }

    // The formatter.
    const QString fmt = at("@fmt").asString();
    // Selected only now, because a change of the major locator may just have rebuilt this list.
    selectText(tformatter, at("@fmt"));
    if (enablesLists) tformatter->setEnabled(true);
    auto fmtv = [&]() -> const Record & { return recordOf(at("@fmtvalue"), key("@fmtvalue")); };
    if (fixedFormatters.contains(fmt)) {
        tformatter->setEnabled(false);
        tlfmt->setEnabled(false);
        tlunit->setEnabled(false);
        tlvmax->setEnabled(false);
    }
    if (oneOf(fmt, {"NullFormatter", "ScalarFormatter", "StrCategoryFormatter"})) {
        tlfmt->setEnabled(false);
        tlunit->setEnabled(false);
        tlvmax->setEnabled(false);
    } else if (oneOf(fmt, {"StrMethodFormatter", "EngFormatter", "PercentFormatter"})) {
        // At most one of the three fields is open, the one whose parameter the chosen formatter
        // takes, and only that parameter is looked up in the record.
        tlfmt->setEnabled(fmt == QLatin1String("StrMethodFormatter"));
        tlunit->setEnabled(fmt == QLatin1String("EngFormatter"));
        tlvmax->setEnabled(fmt == QLatin1String("PercentFormatter"));
        if (fmt == QLatin1String("StrMethodFormatter")) tlfmt->setText(fmtv().at(QStringLiteral("fmt")).asString());
        if (fmt == QLatin1String("EngFormatter")) tlunit->setText(fmtv().at(QStringLiteral("unit")).asString());
        if (fmt == QLatin1String("PercentFormatter")) setInt(tlvmax, fmtv().at(QStringLiteral("xmax")), key("@fmtvalue"));
    }

    initFont(tlfont, r, key("@tl"));
    tlcolor->_initsetcolor(at("color_@tl"));
    setInt(tldeg, at("@tl_deg"), key("@tl_deg"));
}

// Builds a new record from the controls. The parameter records hold just the keys the chosen name
// takes: MaxNLocator with 5 gives {"nbins": 5}, AutoLocator gives an empty record.
Record AxisTickControls::read() const
{
    const QString major = majorlocator->currentText();
    Record lct;
    if (major == QLatin1String("MaxNLocator")) lct.insert(QStringLiteral("nbins"), locatorNum->value());
    if (major == QLatin1String("LinearLocator")) lct.insert(QStringLiteral("numticks"), locatorNum->value());
    if (isLog(major)) {
        lct.insert(QStringLiteral("numticks"), locatorNum->value());
        lct.insert(QStringLiteral("base"), locatorBase->value());
    }
    Record mlct;
    const QString minor = minorlocator ? minorlocator->currentText() : QString();
    if (minor == QLatin1String("MaxNLocator")) mlct.insert(QStringLiteral("nbins"), mlNum->value());
    if (minor == QLatin1String("LinearLocator")) mlct.insert(QStringLiteral("numticks"), mlNum->value());
    const QString fmt = tformatter->currentText();
    Record fmtv;
    if (fmt == QLatin1String("StrMethodFormatter")) fmtv.insert(QStringLiteral("fmt"), tlfmt->text());
    if (fmt == QLatin1String("EngFormatter")) fmtv.insert(QStringLiteral("unit"), tlunit->text());
    if (fmt == QLatin1String("PercentFormatter")) fmtv.insert(QStringLiteral("xmax"), tlvmax->value());
    // Log formatters have no base field of their own and use the major locator's base box, even
    // when the major locator is not logarithmic and that box is disabled.
    if (logformatter.contains(fmt)) fmtv.insert(QStringLiteral("base"), locatorBase->value());

    Record out;
    auto put = [&](const char *pattern, Value v) { out.insert(key(pattern), std::move(v)); };
    put("@label", labeledit->text());
    put("@labelloc", valueOf(labelloc, labellocValues));
    put("pad_@l", lpad->value());
    putFont(out, key("@l"), lfont);
    put("fontcolor_@l", lcolor->lineedit->text());
    put("@lim", List{limitOf(limmin, limExact[0]), limitOf(limmax, limExact[1])});
    put("@axisPos", valueOf(tickpos, tickposValues));
    put("@locator", major);
    put("@lctvalue", lct);
    // Without a minor locator control these two keys are left out, which makes 29 keys instead of
    // 31.
    if (minorlocator) {
        put("@mlocator", minor);
        put("@mlctvalue", mlct);
    }
    put("@fmt", fmt);
    put("@fmtvalue", fmtv);
    putFont(out, key("@tl"), tlfont);
    const QString direction = valueOf(tickstyle, kDirections);
    const QString color = tcolor->lineedit->text();
    put("direction_major@t", direction);
    put("length_major@t", ticklength->value());
    put("width_major@t", tickwidth->value());
    put("color_major@t", color);
    put("pad_major@t", tickspad->value());
    // The form has no controls for minor ticks, so they follow the major ones, and minor values in
    // a loaded record are replaced on reading. A major length of 3.5 gives a minor length of 2,
    // and 7 gives 4.
    put("direction_minor@t", direction);
    put("length_minor@t", ticklength->value() * 2 / 3.5);
    put("width_minor@t", tickwidth->value());
    put("color_minor@t", color);
    put("@tl_deg", tldeg->value());
    put("color_@tl", tlcolor->lineedit->text());
    return out;
}

void AxisTickControls::reverseLimits()
{
    // Both limits are taken before either box changes, since the first showLimit overwrites a box.
    // The exact values change places too, so reversing twice gives back the same numbers while
    // both fit the boxes.
    const double lo = limitOf(limmin, limExact[0]), hi = limitOf(limmax, limExact[1]);
    limExact = {showLimit(limmin, hi), showLimit(limmax, lo)};
}

void AxisTickControls::updatemajor()
{
    const QString t = majorlocator->currentText();
    // Clearing and refilling emits index changes, so updatefmt and updateminor run during this
    // method. The selection made last decides which of their fields stay open.
    tformatter->clear();
    if (minorlocator) minorlocator->clear();
    if (isLog(t)) {
        // A logarithmic locator is offered only the log formatters; the other branch offers both
        // groups.
        tformatter->addItems(logformatter);
        tformatter->setCurrentText(QStringLiteral("LogFormatterSciNotation"));
        locatorNum->setEnabled(true);
        locatorBase->setEnabled(true);
        if (minorlocator) {
            minorlocator->addItems(kLogMinor);
            minorlocator->setCurrentText(t);
            minorlocator->setEnabled(false);
        }
    } else {
        tformatter->addItems(formatter + logformatter);
        tformatter->setCurrentText(QStringLiteral("ScalarFormatter"));
        if (minorlocator) {
            minorlocator->addItems(kLinearMinor);
            // The minor locator starts as a copy of the major one but can be changed afterwards,
            // whereas the logarithmic branch locks it.
            minorlocator->setCurrentText(t);
            minorlocator->setEnabled(true);
        }
    }
    // The logarithmic names are missing from this chain because their branch above has already
    // opened both fields.
    if (oneOf(t, {"AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        locatorNum->setEnabled(false);
        locatorBase->setEnabled(false);
    } else if (oneOf(t, {"MaxNLocator", "LinearLocator"})) {
        locatorNum->setEnabled(true);
        locatorBase->setEnabled(false);
    }
}

void AxisTickControls::updateminor()
{
    // While updatemajor has the list empty the text is empty too. Neither branch then matches, and
    // the fields wait for the refill to select an item.
    const QString t = minorlocator->currentText();
    if (oneOf(t, {"LogLocator", "SymmetricalLogLocator", "AutoLocator", "NullLocator", "StrCategoryLocator"})) {
        mlNum->setEnabled(false);
        mlBase->setEnabled(false);
    } else if (oneOf(t, {"MaxNLocator", "LinearLocator"})) {
        mlNum->setEnabled(true);
        mlBase->setEnabled(false);
    }
}

void AxisTickControls::updatefmt()
{
    const QString t = tformatter->currentText();
    // Log formatters count among those without a field, since their base is set in the locator's
    // box.
    if (oneOf(t, {"NullFormatter", "ScalarFormatter", "StrCategoryFormatter"}) || logformatter.contains(t)) {
        tlfmt->setEnabled(false);
        tlunit->setEnabled(false);
        tlvmax->setEnabled(false);
    } else if (oneOf(t, {"StrMethodFormatter", "EngFormatter", "PercentFormatter"})) {
        tlfmt->setEnabled(t == QLatin1String("StrMethodFormatter"));
        tlunit->setEnabled(t == QLatin1String("EngFormatter"));
        tlvmax->setEnabled(t == QLatin1String("PercentFormatter"));
    }
}

} // namespace velmora::figureeditwidget
