/*
 * Turns a sheet into a matrix with labels for both sides and draws it as coloured cells with a
 * colour bar. An element starts either from a sheet, which preparedata() converts once by the
 * answers in initparm_, or from a finished matrix given to the constructor or read from a figure
 * group. prepared_ tells the two states apart, and drawAll() refuses to run until it is set. data_
 * keeps the orientation of the sheet; transposing happens afresh at each drawing. Subclasses can
 * change the question, the preparation, the stored options and what is drawn over the cells.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"
#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/cm.h"
#include "plot/collections.h"
#include "plot/image.h"

#include <QCoreApplication>

#include <cmath>
#include <numeric>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmcolormesh")

namespace velmora::vlmfig {

namespace {

// Gives 0, 1, ..., n - 1: a count of 3 makes 0, 1, 2, and 0 makes an empty list.
MeshLabels counting(size_t n)
{
    MeshLabels l;
    l.values.resize(n);
    std::iota(l.values.begin(), l.values.end(), 0.0);
    return l;
}

MeshLabels texts(const QStringList &t) { return MeshLabels{{}, t}; }

// Takes the first label off a copy, for when the first row of the sheet has become labels. Texts
// come first because they decide the labels whenever they are present.
MeshLabels drop(const MeshLabels &l)
{
    MeshLabels out = l;
    if (out.texts) out.texts->removeFirst();
    else if (!out.values.empty()) out.values.erase(out.values.begin());
    return out;
}

// Values of a sheet row or column used as labels: they must be numbers.
MeshLabels valueLabels(std::vector<double> v, bool row)
{
    // The labels become cell positions, where NaN or infinity has no place, so one such value
    // refuses the whole list. The row flag merely picks the message.
    for (double d : v)
        if (!std::isfinite(d))
            throw ValueError(row ? QCoreApplication::translate("VlmColormesh", "The first row holds missing values and cannot label the mesh.")
                                 : QCoreApplication::translate("VlmColormesh", "The first column holds missing values and cannot label the mesh."));
    return MeshLabels{std::move(v), std::nullopt};
}

} // namespace

std::vector<double> MeshLabels::positions() const
{
    // Texts carry no coordinate, so they stand at their index: three texts give 0, 1, 2.
    if (!texts) return values;
    return counting(size()).values;
}

size_t firstCellColumn(const MeshSheet &sheet, const Record &initparm)
{
    if (initparm.value(QStringLiteral("ylabel"), QStringLiteral("RowIndex")).asString() == u"RowIndex") return 0;
    // A sheet keeps its last column: one column read with "First Column" under its
    // letter or name stays the column of cells, its values labelling the rows as well
    // (it used to be refused as leaving nothing to draw). "None" and "First Row" have
    // no label for it.
    const QString xsource = initparm.value(QStringLiteral("xlabel"), QStringLiteral("None")).asString();
    if (sheet.columns.size() == 1 && (xsource == u"Header" || xsource == u"Name")) return 0;
    return 1;
}

MeshData preparemesh(const MeshSheet &sheet, const Record &initparm)
{
    const QString xsource = initparm.value(QStringLiteral("xlabel"), QStringLiteral("None")).asString();
    const bool firstColumn = initparm.value(QStringLiteral("ylabel"), QStringLiteral("RowIndex")).asString() != u"RowIndex";
    // An answer outside the three names listed counts as taking the labels from the first row.
    const bool firstRow = xsource != u"Header" && xsource != u"Name" && xsource != u"None";
    const size_t c0 = firstCellColumn(sheet, initparm), r0 = firstRow ? 1 : 0;
    const size_t cols = sheet.columns.size();
    size_t rows = 0;
    for (const auto &c : sheet.columns) rows = std::max(rows, c.size());
    // A sheet of one row under "First Row" has rows = 1 and r0 = 1 and is refused here, as is one
    // whose columns are all used up by labels.
    if (cols <= c0 || rows <= r0) throw ValueError(QCoreApplication::translate("VlmColormesh", "Nothing is left to draw once the labels are taken from the sheet."));
    // A first column of texts is drawn only as the row labels.
    if (sheet.firstTexts && c0 == 0) throw ValueError(sheet.firstRefusal);
    // The cells: rows from r0, columns from c0 (shorter columns padded with missing values).
    size_t keptRows = 0;
    for (size_t j = c0; j < cols; ++j) keptRows = std::max(keptRows, sheet.columns[j].size());
    MeshData d;
    // The comparison guards the unsigned subtraction, which would wrap to a huge size if the cell
    // columns were empty while r0 is 1.
    d.z.resize(keptRows > r0 ? keptRows - r0 : 0);
    // In blocks of rows, so each column is read a stretch at a time; each block makes
    // its own rows, so their memory is first written side by side.
    constexpr size_t block = 64;
    // Rounds the number of blocks up: 130 rows make (130 + 63) / 64 = 3 blocks, the last holding
    // rows 128 and 129. The outer vector already has its final size and a block writes its own
    // rows alone, so the tasks need no lock.
    diststats::parallelFor((d.z.size() + block - 1) / block, [&](size_t b) {
        const size_t first = b * block, last = std::min(d.z.size(), first + block);
        for (size_t i = first; i < last; ++i) d.z[i].assign(cols - c0, std::nan(""));
        for (size_t j = c0; j < cols; ++j) {
            const std::vector<double> &column = sheet.columns[j];
            // A short column ends early and leaves its remaining cells NaN. With 70 values and r0
            // = 1 it has 69 cells: the second block copies rows 64 to 68, and in the third block
            // end lies before first, so nothing is copied.
            const size_t end = std::min(last, column.size() > r0 ? column.size() - r0 : 0);
            for (size_t i = first; i < end; ++i) d.z[i][j - c0] = column[i + r0];
        }
    });
    // An empty column leaves NaN at its place, which valueLabels() then refuses.
    const auto firstRowValues = [&] {
        std::vector<double> v(cols - c0, std::nan(""));
        for (size_t j = c0; j < cols; ++j)
            if (!sheet.columns[j].empty()) v[j - c0] = sheet.columns[j][0];
        return v;
    };
    if (xsource == u"Header") d.x = texts(sheet.letters.mid(0, int(cols - c0)));
    else if (xsource == u"Name") d.x = texts(sheet.names.mid(int(c0)));
    else if (xsource == u"None") d.x = counting(cols - c0);
    else d.x = valueLabels(firstRowValues(), true);
    if (firstColumn && sheet.firstTexts) {
        // Texts of the first column label the rows, as matplotlib places them: at 0, 1, ...
        QStringList t = sheet.firstTexts->mid(qsizetype(r0));
        while (size_t(t.size()) < rows - r0) t << QString();
        d.y.texts = t;
    } else if (firstColumn) {
        std::vector<double> first(sheet.columns.front().begin() + long(r0), sheet.columns.front().end());
        // Padding with NaN makes valueLabels() refuse a first column that is shorter than the
        // longest one.
        first.resize(rows - r0, std::nan(""));
        d.y = valueLabels(std::move(first), false);
    } else {
        // The row labels lose their first entry together with the row, so the others stay beside
        // their own cells.
        d.y = r0 ? drop(sheet.rows) : sheet.rows;
    }
    return d;
}

VlmColormesh::InitAsk &VlmColormesh::askInitparm()
{
    // Empty until someone assigns it; askInit() shows the dialog in that case.
    static InitAsk ask;
    return ask;
}

VlmColormesh::VlmColormesh(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax)
    : VlmDataArtist(std::move(name), ax, Record()), sheet_(std::move(sheet))
{
}

// For data that are already a matrix: prepared_ is set at once, so preparedata() returns early and
// no question is asked.
VlmColormesh::VlmColormesh(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm)
    : VlmDataArtist(std::move(name), ax, gridparm::holdNorm(std::move(plotparm))), data_(std::move(data)), prepared_(true),
      initparm_(std::move(initparm))
{
}

const QLoggingCategory &VlmColormesh::log() const { return logger(); }

// Null when nothing is drawn or the drawn artist is not a mesh.
plot::QuadMesh *VlmColormesh::mesh() const { return dynamic_cast<plot::QuadMesh *>(drawn()); }

void VlmColormesh::preparedata()
{
    // Makes repeated calls harmless: the question and the conversion are done once.
    if (prepared_) return;
    if (!sheet_) throw ValueError(QStringLiteral("%1: the element has no data").arg(name()));
    if (initparm_.empty()) {
        const std::optional<Record> answer = askInit();
        // A cancelled question leaves both the sheet and the empty options in place, so a later
        // call asks again.
        if (!answer) throw ValueError(QCoreApplication::translate("PlotBuilder", "Cancel plot"));
        initparm_ = *answer;
    }
    data_ = prepare(*sheet_, initparm_);
    // Released only after the matrix exists, since a refused preparation still needs the sheet;
    // afterwards its numbers need not be held twice.
    sheet_.reset();
    prepared_ = true;
}

MeshData VlmColormesh::prepare(const MeshSheet &sheet, const Record &initparm) const { return preparemesh(sheet, initparm); }

std::optional<Record> VlmColormesh::askInit() const
{
    if (askInitparm()) return askInitparm()();
    return figureeditwidget::Coloemeshparm().getValue();
}

std::vector<plot::Artist *> VlmColormesh::decorate(plot::QuadMesh *, const std::vector<double> &, const std::vector<double> &)
{
    return {};
}

void VlmColormesh::create()
{
    preparedata();
    plot();
}

std::vector<plot::Artist *> VlmColormesh::drawAll(const Record &given)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (!prepared_) throw ValueError(QStringLiteral("%1: the element's data are not prepared").arg(name()));
    if (data_.z.empty() || data_.z.front().empty())
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" is empty.").arg(name()));
    plot::Grid2D grid(data_.z);
    // A NaN lower bound is the sign that no finite value was found. This and the checks around it
    // run before the axes are changed.
    const auto [lo, hi] = gridparm::finiteRange(grid.data);
    if (std::isnan(lo))
        throw ValueError(QCoreApplication::translate("VlmContour", "The matrix of \"%1\" holds no finite value.").arg(name()));
    // An empty record marks the first drawing, which uses default colours and stores its own
    // record at the end. Later drawings take their settings from the record given.
    const bool first = given.empty();
    if (!first) gridparm::check(given, lo);
    const bool transposed = initparm_.value(QStringLiteral("trs")).truthy();
    // The labels change sides together with the cells, by reference, so data_ stays as prepared
    // and is saved untransposed.
    const MeshLabels &along = transposed ? data_.y : data_.x, &across = transposed ? data_.x : data_.y;
    if (transposed) {
        // The new grid has as many rows as the old one had columns: 2 x 3 becomes 3 x 2, and the
        // cell at row 0, column 2 moves to row 2, column 0.
        plot::Grid2D t(grid.cols, grid.rows, std::vector<double>(grid.size()));
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) t(c, r) = grid(r, c);
        grid = std::move(t);
    }
    Record kw{{QStringLiteral("label"), QStringLiteral("qm1")}, {QStringLiteral("cmap"), QStringLiteral("jet")}};
    if (!first) kw.insert(QStringLiteral("alpha"), given.at(QStringLiteral("alpha")));
    plot::QuadMesh *qm = ax_->pcolormesh(along.positions(), across.positions(), grid, kw);
    qm->set_cmap(first ? plot::get_cmap(QStringLiteral("jet"), 256) : gridparm::cmapOf(given));
    if (!first) {
        qm->set_norm(gridparm::normOf(given));
        qm->set_label(given.value(QStringLiteral("legend"), QStringLiteral("qm1")).asString());
    }
    // Text labels name the cells as the mesh is first drawn. A record applied later
    // draws it again in place (the former drawing is still there): setting the ticks
    // once more widened a view the user had zoomed in to a few cells to take in every
    // label.
    if (!drawn()) {
        if (along.texts) ax_->set_xticks(along.positions(), *along.texts);
        if (across.texts) ax_->set_yticks(across.positions(), *across.texts);
    }
    Record barparm = first ? gridparm::firstrecord(lo, hi) : given;
    if (first) barparm.insert(QStringLiteral("ylabel"), QStringLiteral("Value"));
    // From here on drawn names this list and hides the method, so the test for a former drawing
    // has to stand above it.
    std::vector<plot::Artist *> drawn{qm};
    for (plot::Artist *a : decorate(qm, along.positions(), across.positions())) drawn.push_back(a);
    bar_.make(ax_, qm, barparm);
    if (first) {
        // The stored record joins the defaults for this value range with what is read back from
        // the mesh and its bar, so the bar must have been made before.
        Record r = gridparm::firstrecord(lo, hi);
        for (const auto &[k, v] : gridparm::readback(qm, qm->get_label(), bar_.bar(), {})) r.insert(k, v);
        keep(gridparm::holdNorm(std::move(r)));
    }
    return drawn;
}

void VlmColormesh::remove()
{
    // The colour bar is not among the artists drawAll() returns, so it is dropped here separately.
    bar_.drop();
    VlmDataArtist::remove();
}

namespace {

void writeLabels(const h5::Group &group, const QString &numbers, const MeshLabels &l,
                 const std::function<void(const h5::Group &, const QString &, const std::vector<double> &)> &array,
                 const std::function<void(const h5::Group &, const QString &, const QStringList &)> &names)
{
    // Numbers and texts share one key. Removing the old entry first lets labels change from one
    // sort to the other when a group is written again.
    if (group.exists(numbers)) group.remove(numbers);
    if (l.texts) names(group, numbers, *l.texts);
    else array(group, numbers, l.values);
}

} // namespace

void VlmColormesh::writemesh(const h5::Group &group, const MeshData &data)
{
    VlmContour::writeMatrix(group, QStringLiteral("zdata"), data.z);
    writeLabels(group, QStringLiteral("xdata"), data.x, writeArray, writeTexts);
    writeLabels(group, QStringLiteral("ydata"), data.y, writeArray, writeTexts);
}

MeshData VlmColormesh::readmesh(const h5::Group &group)
{
    MeshData d;
    d.z = VlmContour::readMatrix(group, QStringLiteral("zdata"));
    const auto labels = [&group](const QString &numbers, const QString &textsKey) {
        MeshLabels l;
        // Text labels: a table of texts, in earlier figure files an attribute.
        if (holdsTexts(group, numbers)) l.texts = readTexts(group, numbers);
        else if (group.exists(numbers)) l.values = readArray(group, numbers);
        else l.texts = readNames(group, textsKey);
        return l;
    };
    d.x = labels(QStringLiteral("xdata"), QStringLiteral("xlabels"));
    d.y = labels(QStringLiteral("ydata"), QStringLiteral("ylabels"));
    const size_t cols = d.z.empty() ? 0 : d.z.front().size();
    // A matrix of 4 rows and 3 columns needs 3 labels in x and 4 in y. The number of columns is
    // taken from the first row.
    if (d.x.size() != cols || d.y.size() != d.z.size())
        throw FormatError(QStringLiteral("%1: the mesh's labels do not fit its %2 x %3 cells").arg(group.path()).arg(d.z.size()).arg(cols));
    return d;
}

void VlmColormesh::save(h5::File &, const h5::Group &group) const
{
    writemesh(group, data_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("initparm")}, Record{{QStringLiteral("initparm"), savedinit(initparm_)}});
}

void VlmColormesh::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    // The mesh is drawn by its stored answers: a group without them, or with answers
    // that are no record, opens the figure without the mesh.
    needinfo(info, group, {QStringLiteral("initparm")});
    const Value init = info.at(QStringLiteral("initparm"));
    if (!init.isRecord()) throw FormatError(QStringLiteral("%1: 'initparm' is no record: %2").arg(group.path(), init.repr()));
    data_ = readmesh(group);
    // The stored matrix needs no preparation, and without this drawAll() would refuse it. A sheet
    // left from before is dropped because the matrix read replaces it.
    prepared_ = true;
    sheet_.reset();
    QString initwhy;
    initparm_ = takeninit(init, initwhy);
    loaddrawn(ax, info);
    // Done after drawing, on the record the element then holds, as the constructor and
    // setPlotparm() do with theirs.
    keep(gridparm::holdNorm(plotparm()));
    // Options a kind draws without (the heat map's cell format) are kept as stored.
    if (!initwhy.isEmpty()) refuseinit(init, initwhy);
}

void VlmColormesh::setPlotparm(const Record &parm)
{
    VlmDataArtist::setPlotparm(parm);
    keep(gridparm::holdNorm(plotparm()));
}

// Takes the stored options whole and gives no reason, so load() does not reach refuseinit() for
// this kind. An override that leaves something out must fill in the reason.
Record VlmColormesh::takeninit(const Value &init, QString &) const { return init.toRecord(); }

std::shared_ptr<VlmDataArtist> VlmColormesh::clone() const
{
    // Uses the constructor for finished data, so the copy asks nothing. It has no axes and no
    // colour bar until it is drawn itself.
    return std::make_shared<VlmColormesh>(name(), data_, initparm_, nullptr, plotparm());
}

} // namespace velmora::vlmfig
