#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/barconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/barpatcheditor.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/contourconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pcmconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/framehstgconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "core/logging.h"
#include "frame/dataframe.h"
#include "h5/h5.h"
#include "plot/artist.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmdataartist")

namespace velmora::vlmfig {

plot::Artist *VlmDataArtist::draw(const Record &parm)
{
    std::vector<plot::Artist *> made;
    if (ax_) {
        // What a drawing that fails half-way added is taken off again.
        const std::vector<plot::Artist *> before = ax_->get_children();
        try {
            made = drawAll(parm);
        } catch (...) {
            takeoff(addedSince(before));
            throw;
        }
    } else {
        made = drawAll(parm);
    }
    if (made.empty()) throw ValueError(QStringLiteral("%1: nothing was drawn").arg(name()));
    // A drawing made in place of a former one takes its place among the axes' children,
    // as matplotlib's artists keep theirs when they are restyled: drawn last, an edited
    // element went over the elements of equal zorder added after it (the boxes over the
    // violins they stood in, one set of curves over another) and to the end of the legend.
    if (ax_ && (drawn() || !extras_.empty())) {
        std::vector<plot::Artist *> former = extras_;
        if (drawn()) former.insert(former.begin(), drawn());
        ax_->move_children_before(made, former);
    }
    firstLabel_ = made.front()->get_label();
    takeoff(extras_);
    extras_.assign(made.begin() + 1, made.end());
    for (plot::Artist *a : extras_) {
        a->attrs().insert(QStringLiteral("vlmlabel"), name());
        a->set_picker(picker());
    }
    return made.front();
}

bool VlmDataArtist::drew(const plot::Artist *a) const
{
    if (VlmArtist::drew(a)) return true;
    return a && std::find(extras_.begin(), extras_.end(), a) != extras_.end();
}

VlmArtistPtr VlmDataArtist::copy(plot::Axes *ax) const
{
    std::shared_ptr<VlmDataArtist> out = clone();
    placecopy(*out, ax, name());
    return out;
}

void VlmDataArtist::placecopy(VlmDataArtist &out, plot::Axes *ax, const QString &name) const
{
    out.storedbeside_ = storedbeside_;
    if (!storedbeside_.empty()) out.refusal_ = refusal_;
    if (!storedrefused_) {
        out.place(ax, nullptr, name, plotparm());
        return;
    }
    // A copy of an element kept with a stored record the drawing refused used to fail at
    // that record, and so did its paste: drawn as a new one, it holds the record too.
    out.place(ax, nullptr, name, Record());
    out.keep(plotparm());
    out.refusal_ = refusal_;
    out.storedrefused_ = true;
}

VlmArtistPtr VlmDataArtist::detach() const
{
    std::shared_ptr<VlmDataArtist> out = clone();
    out->refusal_ = refusal_;
    out->storedrefused_ = storedrefused_;
    out->storedbeside_ = storedbeside_;
    return out;
}

void VlmDataArtist::refusestored(const QString &key, const Value &stored, const QString &why)
{
    storedbeside_.insert(key, stored);
    const QString said = QStringLiteral("%1: '%2': %3").arg(name(), key, why);
    refusal_ = refusal_.isEmpty() ? said : refusal_ + QStringLiteral("; ") + said;
    qCWarning(log()).noquote() << said;
    qCCritical(log()).noquote() << "newparm has error, return old parm";
}

void VlmDataArtist::takeoff(const std::vector<plot::Artist *> &artists) const
{
    // The axes takes its own children off in one pass (one by one, many bars or cell
    // texts took seconds to minutes); anything else goes by its own remove().
    if (ax_) ax_->remove_children(artists);
    else
        for (plot::Artist *a : artists) a->remove();
}

void VlmDataArtist::remove()
{
    takeoff(extras_);
    extras_.clear();
    VlmArtist::remove();
}

const QLoggingCategory &VlmDataArtist::log() const { return logger(); }

QString VlmDataArtist::noValuesMessage(const QString &column)
{
    return QCoreApplication::translate("VlmDataArtist", "The column \"%1\" has no values to draw: it is empty or holds only missing or infinite values.")
        .arg(column);
}

void VlmDataArtist::forFiniteColumns(const Columns &columns, const QStringList &names, const QLoggingCategory &log,
                                     const std::function<void(size_t, const std::vector<double> &)> &fn, bool light)
{
    // Each column is looked through and handed on in one go. Afterwards, in column
    // order: a column without values fails the call, what was left out is said, and the
    // first column fn failed on fails the call.
    std::vector<size_t> dropped(columns.size(), 0);
    std::vector<std::exception_ptr> failed(columns.size());
    size_t values = 0;
    for (const auto &c : columns) values += c.size();
    diststats::parallelFor(columns.size(), [&](size_t i) {
        size_t d = 0;
        for (double v : columns[i]) d += std::isfinite(v) ? 0 : 1;
        dropped[i] = d;
        try {
            if (d == 0) fn(i, columns[i]);
            else if (d < columns[i].size()) fn(i, diststats::finite(columns[i]));
        } catch (...) {
            failed[i] = std::current_exception();
        }
    }, light ? diststats::threadsFor(values) : 0);
    for (size_t i = 0; i < columns.size(); ++i)
        if (dropped[i] == columns[i].size()) throw ValueError(noValuesMessage(names.value(int(i), QString::number(i + 1))));
    for (size_t i = 0; i < columns.size(); ++i)
        if (dropped[i] > 0)
            qCInfo(log).noquote() << QStringLiteral("%1 of the %2 values of the column \"%3\" are missing or infinite and were left out")
                                         .arg(dropped[i])
                                         .arg(columns[i].size())
                                         .arg(names.value(int(i), QString::number(i + 1)));
    for (const std::exception_ptr &e : failed)
        if (e) std::rethrow_exception(e);
}

Columns VlmDataArtist::finiteColumns(const Columns &columns, const QStringList &names, const QLoggingCategory &log)
{
    Columns out(columns.size());
    forFiniteColumns(columns, names, log, [&](size_t i, const std::vector<double> &v) { out[i] = v; }, true);
    return out;
}

void VlmDataArtist::relabel()
{
    if (drawn()) drawn()->set_label(firstLabel_);
}

void VlmDataArtist::setPlotparm(const Record &parm)
{
    VlmArtist::setPlotparm(parm);
    storedrefused_ = false;
    storedbeside_.remove(QStringLiteral("plotparm"));
    relabel();
}

void VlmDataArtist::setName(const QString &name)
{
    VlmArtist::setName(name);
    relabel();
}

void VlmDataArtist::plot()
{
    VlmArtist::plot();
    relabel();
}

void VlmDataArtist::place(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &parm)
{
    VlmArtist::place(ax, fig, name, parm);
    storedrefused_ = false;
    relabel();
}

std::vector<plot::Artist *> VlmDataArtist::addedSince(const std::vector<plot::Artist *> &before) const
{
    const std::unordered_set<plot::Artist *> had(before.begin(), before.end());
    std::vector<plot::Artist *> out;
    for (plot::Artist *a : ax_->get_children())
        if (!had.count(a)) out.push_back(a);
    return out;
}

bool VlmDataArtist::parmsetter(const Record &newparm)
{
    refusal_.clear();
    try {
        setPlotparm(newparm);
    } catch (const Error &e) {
        // Why, on the Log page too; the settings dialog shows it to the user.
        refusal_ = errorText(e);
        qCWarning(log()).noquote() << refusal_;
        qCCritical(log()).noquote() << "newparm has error, return old parm";
        return false;
    }
    return true;
}

bool VlmDataArtist::setterwidget(QWidget *parent)
{
    // The dialog reaches the element only while the figure still holds it.
    std::weak_ptr<VlmArtist> self = weak_from_this();
    const bool shared = !self.expired();
    dialog_ = opensetter(name(), artisttype(), plotparm(), parent, [self, shared, raw = this](const Record &r, bool flag) {
        VlmDataArtist *el = raw;
        std::shared_ptr<VlmDataArtist> held;
        if (shared) {
            held = std::dynamic_pointer_cast<VlmDataArtist>(self.lock());
            if (!held) return;
            el = held.get();
        }
        // A refused record is said in the dialog, which stays open with every edit in it
        // (it was only written to the log, and the dialog closed on OK with the edits lost).
        if (!el->applyset(r, flag))
            throw SettingsRefused(QCoreApplication::translate("VlmDataArtist", "The settings were not applied: %1").arg(el->refusal()));
        // What the element made of the record (colour limits that follow the drawing,
        // the bar's label) is what the editor shows from now on: a later OK hands that
        // over, not the limits before, which it used to put back.
        if (el->dialog_ && !(el->plotparm() == r)) {
            try {
                *el->dialog_->settingparm() = el->plotparm();
                el->dialog_->writesetting();
            } catch (const std::exception &) {
                // An editor that cannot show it keeps what it shows.
            }
        }
    });
    // A kind with an editor that cannot show this record has been told of by opensetter:
    // false here had the window add that the element had no settings editor yet.
    return dialog_ != nullptr || figureeditwidget::artristparamEditer().contains(artisttype());
}

bool VlmDataArtist::applyset(const Record &parms, bool)
{
    if (skipsEqual() && parms == plotparm()) return true;
    return parmsetter(parms);
}

QWidget *VlmDataArtist::getuiparmsetter(QWidget *parent)
{
    QWidget *editor = makeeditor(artisttype(), plotparm(), parent);
    editer_ = editor;
    return editor;
}

figureeditwidget::ArtistParmSetter *VlmDataArtist::parmsetdialog() const { return dialog_; }

void VlmDataArtist::saveinfo(const h5::Group &group, const QStringList &order, const Record &extra) const
{
    // The record's keys in the kind's order: the common four from the element, the
    // others from extra.
    Record info;
    for (const QString &key : order) {
        if (key == u"objtype") info.insert(key, artisttype());
        else if (key == u"name") info.insert(key, name());
        else if (key == u"plotparm")
            info.insert(key, noneIsNoRecord() && plotparm().empty() ? savedvalue(key, Value()) : savedvalue(key, Value(plotparm())));
        else if (key == u"axobname") info.insert(key, axobname());
        else info.insert(key, extra.value(key));
    }
    group.attrs().writeJson(QStringLiteral("artistinfo"), info);
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

Record VlmDataArtist::loadinfo(const h5::Group &group)
{
    Record info = readartistinfo(group);
    needinfo(info, group, {QStringLiteral("plotparm")});
    return info;
}

void VlmDataArtist::needinfo(const Record &info, const h5::Group &group, const QStringList &keys)
{
    for (const QString &key : keys)
        if (!info.contains(key)) throw FormatError(QStringLiteral("%1: 'artistinfo' has no '%2'").arg(group.path(), key));
}

void VlmDataArtist::loaddrawn(plot::Axes *ax, const Record &info)
{
    // "objtype" and "axobname" are not read: the window knows the axes it reads into.
    const QString name = info.at(QStringLiteral("name")).toString();
    const Value storedv = info.at(QStringLiteral("plotparm"));
    refusal_.clear();
    if (storedv.isNull() && noneIsNoRecord()) {
        try {
            place(ax, nullptr, name, Record());
        } catch (const Error &e) {
            throw FormatError(QStringLiteral("%1: %2").arg(name, errorText(e)));
        }
        return;
    }
    if (!storedv.isRecord()) {
        // A "plotparm" that is no record (none, say) is refused as a record the drawing
        // cannot take: the element is drawn as a new one and the stored value is written
        // again as it was, until another record is applied.
        const QString why = QStringLiteral("no record: %1").arg(storedv.repr());
        if (!keepsRefusedRecord()) throw FormatError(QStringLiteral("%1: 'plotparm': %2").arg(name, why));
        try {
            place(ax, nullptr, name, Record());
        } catch (const Error &e) {
            throw FormatError(QStringLiteral("%1: %2").arg(name, errorText(e)));
        }
        storedrefused_ = true;
        refusestored(QStringLiteral("plotparm"), storedv, why);
        return;
    }
    const Record stored = storedv.toRecord();
    try {
        place(ax, nullptr, name, stored);
        return;
    } catch (const Error &e) {
        if (stored.empty() || !keepsRefusedRecord()) throw FormatError(QStringLiteral("%1: %2").arg(name, errorText(e)));
        refusal_ = errorText(e);
    }
    // A stored record the drawing refuses does not cost the element: it is drawn as a
    // new one is, keeps the stored record as its own (what is saved again), and says why
    // the record was refused. Only data that cannot be drawn at all leave it out.
    try {
        place(ax, nullptr, name, Record());
    } catch (const Error &e) {
        refusal_.clear();
        throw FormatError(QStringLiteral("%1: %2").arg(name, errorText(e)));
    }
    keep(stored);
    storedrefused_ = true;
    qCWarning(log()).noquote() << refusal_;
    qCCritical(log()).noquote() << "newparm has error, return old parm";
}

QString VlmDataArtist::loadrefusal() const { return refusal_; }

namespace {

// A frame of float columns labelled 0 .. k-1 (shorter columns padded with missing
// values, as a sheet holds them) with the row labels 0 .. n-1.
void putframe(const h5::Group &group, const QString &name, const std::vector<const std::vector<double> *> &cols)
{
    size_t rows = 0;
    for (const auto *c : cols) rows = std::max(rows, c->size());
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (size_t j = 0; j < cols.size(); ++j) {
        std::vector<double> v(*cols[j]);
        v.resize(rows, std::nan(""));
        columns.emplace_back(frame::Scalar(qint64(j)), frame::ColumnInput(std::move(v)));
    }
    writeframe(group, name, frame::DataFrame::fromColumns(columns));
}

// The number columns of the frame stored under name.
Columns getframe(const h5::Group &group, const QString &name)
{
    const frame::DataFrame df = readframe(group, name);
    Columns out;
    for (qint64 i = 0; i < df.cols(); ++i) {
        const frame::ColumnPtr c = df.columnAt(i);
        if (!frame::isNumeric(c->dtype()))
            throw FormatError(QStringLiteral("%1/%2: column %3 holds no numbers").arg(group.path(), name).arg(i));
        out.push_back(c->toDoubles());
    }
    return out;
}

bool isFrame(const h5::Group &group, const QString &name) { return group.kind(name) == h5::NodeKind::Group; }

void needNode(const h5::Group &group, const QString &name)
{
    if (!group.exists(name)) throw FormatError(QStringLiteral("%1: the element has no data node '%2'").arg(group.path(), name));
}

} // namespace

// Data nodes are labelled frames (a series as a frame of one column). Figure files of
// earlier builds hold bare arrays: those are read as well.
void VlmDataArtist::writeArray(const h5::Group &group, const QString &name, const std::vector<double> &v)
{
    putframe(group, name, {&v});
}

void VlmDataArtist::writeColumns(const h5::Group &group, const QString &name, const Columns &c)
{
    std::vector<const std::vector<double> *> cols;
    for (const auto &col : c) cols.push_back(&col);
    putframe(group, name, cols);
}

void VlmDataArtist::writeTexts(const h5::Group &group, const QString &name, const QStringList &texts)
{
    writeframe(group, name, frame::DataFrame::fromColumns({{frame::Scalar(qint64(0)), frame::ColumnInput(texts)}}));
}

std::vector<double> VlmDataArtist::readArray(const h5::Group &group, const QString &name)
{
    needNode(group, name);
    if (isFrame(group, name)) {
        // The values row after row (a frame of one column: that column).
        const Columns c = getframe(group, name);
        std::vector<double> out;
        const size_t rows = c.empty() ? 0 : c.front().size();
        out.reserve(rows * c.size());
        for (size_t i = 0; i < rows; ++i)
            for (const auto &col : c) out.push_back(col[i]);
        return out;
    }
    if (group.kind(name) != h5::NodeKind::Dataset) throw FormatError(QStringLiteral("%1: the element has no array '%2'").arg(group.path(), name));
    const h5::Dataset d = group.dataset(name);
    if (d.rank() != 1) throw FormatError(QStringLiteral("%1/%2: not a one-dimensional array").arg(group.path(), name));
    return d.read<double>();
}

Columns VlmDataArtist::readColumns(const h5::Group &group, const QString &name)
{
    needNode(group, name);
    if (isFrame(group, name)) return getframe(group, name);
    if (group.kind(name) != h5::NodeKind::Dataset) throw FormatError(QStringLiteral("%1: the element has no array '%2'").arg(group.path(), name));
    const h5::Dataset d = group.dataset(name);
    if (d.rank() != 2) throw FormatError(QStringLiteral("%1/%2: not a two-dimensional array").arg(group.path(), name));
    const h5::Shape s = d.shape();
    const std::vector<double> flat = d.read<double>();
    Columns out(s[1], std::vector<double>(s[0]));
    for (size_t i = 0; i < s[0]; ++i)
        for (size_t j = 0; j < s[1]; ++j) out[j][i] = flat[i * s[1] + j];
    return out;
}

bool VlmDataArtist::holdsTexts(const h5::Group &group, const QString &name)
{
    if (!group.exists(name) || !isFrame(group, name)) return false;
    const frame::DataFrame df = readframe(group, name);
    return df.cols() > 0 && !frame::isNumeric(df.columnAt(0)->dtype());
}

QStringList VlmDataArtist::readTexts(const h5::Group &group, const QString &name)
{
    needNode(group, name);
    if (!isFrame(group, name)) throw FormatError(QStringLiteral("%1: '%2' is no table").arg(group.path(), name));
    const frame::DataFrame df = readframe(group, name);
    if (df.cols() < 1) throw FormatError(QStringLiteral("%1/%2: the table has no column").arg(group.path(), name));
    const frame::ColumnPtr c = df.columnAt(0);
    QStringList out;
    for (qint64 i = 0; i < df.rows(); ++i) out << c->at(i).str();
    return out;
}

void VlmDataArtist::writeNames(const h5::Group &group, const QString &key, const QStringList &names)
{
    List l;
    for (const QString &n : names) l.push_back(n);
    group.attrs().writeJson(key, l);
}

QStringList VlmDataArtist::readNames(const h5::Group &group, const QString &key)
{
    QStringList out;
    if (!group.attrs().contains(key)) return out;
    const Value v = group.attrs().readValue(key);
    if (!v.isList()) throw FormatError(QStringLiteral("%1: '%2' is no list").arg(group.path(), key));
    for (const Value &n : v.toList()) out << n.asString();
    return out;
}

void registerDataElements()
{
    static bool done = false;
    if (done) return;
    done = true;
    Artistobj &kinds = artistobj();
    const auto kind = [&kinds](const QString &key, Artistobj::Maker make) {
        if (!kinds.contains(key)) kinds.registerKind(key, std::move(make));
    };
    kind(QStringLiteral("stackpolygon"), [] { return std::make_shared<VlmStackPg>(); });
    kind(QString::fromLatin1(VlmEvent::kind), [] { return std::make_shared<VlmEvent>(); });
    kind(QString::fromLatin1(VlmHistPatch::kind), [] { return std::make_shared<VlmHistPatch>(); });
    kind(QStringLiteral("quadmesh"), [] { return std::make_shared<VlmImshow>(); });
    kind(QString::fromLatin1(VlmBarpatch::kind), [] { return std::make_shared<VlmBarpatch>(); });
    kind(QString::fromLatin1(VlmPie::kind), [] { return std::make_shared<VlmPie>(); });
    kind(QString::fromLatin1(VlmBoxPatch::kind), [] { return std::make_shared<VlmBoxPatch>(); });
    kind(QString::fromLatin1(VlmViolin::kind), [] { return std::make_shared<VlmViolin>(); });
    kind(QString::fromLatin1(VlmKDEPolygons::kind), [] { return std::make_shared<VlmKDEPolygons>(); });
    kind(QString::fromLatin1(VlmContour::kind), [] { return std::make_shared<VlmContour>(); });
    kind(QString::fromLatin1(VlmContourShade::kind), [] { return std::make_shared<VlmContourShade>(); });
    kind(QString::fromLatin1(VlmColormesh::kind), [] { return std::make_shared<VlmColormesh>(); });
    kind(QString::fromLatin1(VlmHeatmap::kind), [] { return std::make_shared<VlmHeatmap>(); });
    kind(QString::fromLatin1(VlmHist2d::kind), [] { return std::make_shared<VlmHist2d>(); });
    kind(QString::fromLatin1(VlmFrmeHist::kind), [] { return std::make_shared<VlmFrmeHist>(); });
    using namespace figureeditwidget;
    const auto editor = [](const char *key, ArtistEditorTable::Maker make) { addArtistEditor(QString::fromLatin1(key), std::move(make)); };
    editor(VlmBarpatch::kind, [](const Record &r, QWidget *p) { return new BarPatchSetsEditer(r, p); });
    editor(VlmPie::kind, [](const Record &r, QWidget *p) { return new PieEditor(r, p); });
    editor("stackpolygon", [](const Record &r, QWidget *p) { return new KDEPolygonEditor(r, p); });
    editor(VlmKDEPolygons::kind, [](const Record &r, QWidget *p) { return new KDEPolygonEditor(r, p); });
    // A filled span's face colour, and one polygon of a figure record naming "polygonv2".
    addEditorClass(QStringLiteral("PolygonEditor"), [](const Record &r, QWidget *p) { return new PolygonEditor(r, p); });
    addEditorClass(QStringLiteral("PolygonEditorv2"), [](const Record &r, QWidget *p) { return new PolygonEditorv2(r, p); });
    editor(VlmHist2d::kind, [](const Record &r, QWidget *p) { return new Hist2dEditor(r, p); });
    editor(VlmFrmeHist::kind, [](const Record &r, QWidget *p) { return new FrameHstgEditer(r, p); });
    editor(VlmBoxPatch::kind, [](const Record &r, QWidget *p) { return new BoxEditor(r, p); });
    editor(VlmViolin::kind, [](const Record &r, QWidget *p) { return new ViolinEditor(r, p); });
    editor(VlmEvent::kind, [](const Record &r, QWidget *p) { return new EventEditer(r, p); });
    editor(VlmHistPatch::kind, [](const Record &r, QWidget *p) { return new HistoEditor(r, p); });
    editor(VlmContour::kind, [](const Record &r, QWidget *p) { return new ContourEditer(r, p); });
    editor(VlmColormesh::kind, [](const Record &r, QWidget *p) { return new PCMEditor(r, p); });
    // One series of bars, edited on its own page of the figure options.
    editor("barpatch", [](const Record &r, QWidget *p) { return new BarPatchEditor(r, p); });
    // The reference lines and spans are restyled with the line record and the settings dialogs.
    OverlayEditing &overlays = overlayEditing();
    overlays.readline = [](const plot::Line2D &line) { return getline2dparm(line); };
    overlays.applyline = [](plot::Line2D &line, const Record &parm) { setline2dparm(line, parm); };
    overlays.open = [](const QString &name, const QString &kind, const Record &parm, QWidget *parent,
                       std::function<void(const Record &, bool)> apply) {
        // A failure to show the record is said by opensetter; only a kind without an
        // editor leaves the window to say so.
        return opensetter(name, kind, parm, parent, std::move(apply)) != nullptr ||
               figureeditwidget::artristparamEditer().contains(kind);
    };
    overlays.editor = makeeditor;
}

} // namespace velmora::vlmfig
