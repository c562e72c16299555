// Exports, PSD, STFT, the recurrence plot and detrending of the signal model; the two
// item models; reading model files on a worker while a view reads the shown model.
#include "velmora/widget/daravevevidazod/manualtablestore.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include "core/errors.h"
#include "tabular/npy.h"
#include "testutil.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <matio.h>

#include <cmath>
#include <numeric>

using namespace velmora;
using namespace velmora::nanoporestore;

namespace {

std::shared_ptr<SignalRecord> rec(qint64 start, qint64 stop, qint64 name = 0)
{
    auto r = std::make_shared<SignalRecord>();
    r->startindex = start;
    r->stopindex = stop;
    r->name = name;
    return r;
}

frame::DataFrame table(int rows, double marker)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (const QString &name : head())
        cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::vector<double>(size_t(rows), name == u"marker" ? marker : 1.5)));
    return frame::DataFrame::fromColumns(cols);
}

// 1000 samples at 1 kHz (a sine on a level); signals 300..500, 100..900 (marked) and
// 300..800 (analysed, unmarked).
std::shared_ptr<SignalModel> model()
{
    auto m = std::make_shared<SignalModel>();
    m->setFs(1000.0);
    std::vector<double> v(1000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 100 + 5 * std::sin(double(i) * 0.3) + double(i % 7);
    m->setRawdata(NdArray::fromVector(std::move(v)));
    m->resetfitdata();
    m->set("signal0", SignalArray(rec(300, 500, 0)));
    m->set("signal1", SignalArray(rec(100, 900, 1)));
    m->set("signal2", SignalArray(rec(300, 800, 2)));
    m->at("signal1").setSignal(table(2, 1));
    m->at("signal2").setSignal(table(1, 0));
    m->setCurrentindex(QString("signal0"));
    return m;
}

Record rawParm(const QString &folder, const QString &savetype, const QString &sel, const QString &suffix, List source)
{
    Record p;
    p.insert("datasource", Value(std::move(source)));
    p.insert("savetype", savetype);
    p.insert("folder", folder);
    p.insert("filename", QString("all") + suffix);
    p.insert("sel", sel);
    p.insert("suffix", suffix);
    return p;
}

qint64 csvRows(const QString &path) { return velmora::test::readBytes(path).count('\n') - 1; }

} // namespace

// A two-column fit trace (the ADEPT and k-means models) exports its first column, the
// fitted curve the view draws; the export used to read the array's values in storage
// order, two a sample, so the column mixed both halves of the first rows.
TEST(Export, RawDataOfATwoColumnFitTraceIsItsFittedCurve)
{
    QTemporaryDir dir;
    auto m = model();
    std::vector<double> rows(2 * 1000);
    for (size_t i = 0; i < 1000; ++i) {
        rows[2 * i] = 200.0 + double(i);
        rows[2 * i + 1] = -1.0;
    }
    m->setFitdata(NdArray::fromVector(std::move(rows), {1000, 2}));
    const WriteReport w = m->exportRawdata(rawParm(dir.path(), "m", "radioButton_s1", ".npy", {Value(2)}));
    ASSERT_EQ(w.written.size(), 3);
    const tabular::NpyArray a = tabular::readNpy(w.written[0]);   // signal0: samples 100 .. 700
    ASSERT_EQ(a.shape, (std::vector<std::int64_t>{600, 1}));
    const std::vector<double> v = a.values.toDoubles();
    for (size_t k = 0; k < v.size(); ++k)
        ASSERT_EQ(v[k], 300.0 + double(k)) << k;
}

TEST(Export, RawDataWindowsAndSelections)
{
    QTemporaryDir dir;
    auto m = model();
    // Separate files: the windows are cut at the trace's ends.
    WriteReport r = m->exportRawdata(rawParm(dir.path(), "m", "radioButton_s1", ".csv", {Value(0), Value(1), Value(2)}));
    ASSERT_EQ(r.written.size(), 3);
    EXPECT_EQ(QFileInfo(r.written[0]).fileName(), "signal0.csv");
    EXPECT_EQ(csvRows(r.written[0]), 600);
    EXPECT_EQ(csvRows(r.written[1]), 1000);
    EXPECT_EQ(csvRows(r.written[2]), 900);
    EXPECT_TRUE(velmora::test::readBytes(r.written[0]).startsWith("Time/s,Data/pA,Fit Data/pA\n0.1,"));
    // ".txt" holds the same text as ".csv".
    const WriteReport t = m->exportRawdata(rawParm(dir.path(), "m", "radioButton_s1", ".txt", {Value(0), Value(1), Value(2)}));
    EXPECT_EQ(velmora::test::readBytes(t.written[0]), velmora::test::readBytes(r.written[0]));

    struct Case { const char *sel; QStringList files; };
    for (const Case &c : {Case{"radioButton_s2", {"signal1.npy", "signal2.npy"}}, Case{"radioButton_s3", {"signal1.npy"}}}) {
        QTemporaryDir d;
        const WriteReport w = m->exportRawdata(rawParm(d.path(), "m", c.sel, ".npy", {Value(1)}));
        QStringList names;
        for (const QString &f : w.written)
            names << QFileInfo(f).fileName();
        EXPECT_EQ(names, c.files) << c.sel;
        const tabular::NpyArray a = tabular::readNpy(w.written[0]);
        EXPECT_EQ(a.shape, (std::vector<std::int64_t>{1000, 1}));
    }
    // One file of the marked windows; a selection that matches nothing says so.
    const WriteReport s = m->exportRawdata(rawParm(dir.path(), "s", "radioButton_s3", ".csv", {Value(1)}));
    ASSERT_EQ(s.written, QStringList{QDir(dir.path()).filePath("all.csv")});
    EXPECT_EQ(csvRows(s.written[0]), 1000);
    m->at("signal1").setSignal(table(2, 0));
    const WriteReport none = m->exportRawdata(rawParm(dir.path(), "s", "radioButton_s3", ".csv", {Value(1)}));
    EXPECT_TRUE(none.written.isEmpty());
    EXPECT_TRUE(none.message.contains("Nothing was written"));
    const WriteReport odd = m->exportRawdata(rawParm(dir.path(), "m", "radioButton_s1", ".CSV", {Value(1)}));
    EXPECT_TRUE(odd.written.isEmpty());
    EXPECT_TRUE(odd.message.contains(".CSV"));
}

// One file is written in the format its name says when the name ends in one of the
// formats written (the dialog's chooser takes run1.xlsx while its suffix list stays at
// ".mat"): a MATLAB file named run1.xlsx was written. Other names take the suffix.
TEST(Export, RawDataSingleFileTakesTheFormatItsNameSays)
{
    auto m = model();
    struct Case {
        const char *filename, *suffix;
        QByteArray starts;
    };
    const Case cases[] = {
        {"run1.xlsx", ".mat", "PK"},         {"R.CSV", ".npy", "Data/pA\n"}, {"r.txt", ".mat", "Data/pA\n"},
        {"run1.npy", ".csv", "\x93NUMPY"}, {"run1.dat", ".npy", "\x93NUMPY"}, {".csv", ".npy", "\x93NUMPY"},
        {"run1", ".csv", "Data/pA\n"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        Record p = rawParm(dir.path(), "s", "radioButton_s3", QString::fromLatin1(c.suffix), {Value(1)});
        p.insert("filename", QString::fromLatin1(c.filename));
        const WriteReport w = m->exportRawdata(p);
        ASSERT_EQ(w.written, QStringList{dir.filePath(c.filename)}) << c.filename;
        EXPECT_TRUE(velmora::test::readBytes(w.written[0]).startsWith(c.starts)) << c.filename;
    }
    QTemporaryDir dir;
    Record p = rawParm(dir.path(), "s", "radioButton_s3", ".csv", {Value(1)});
    p.insert("filename", QString("run1.mat"));
    const WriteReport w = m->exportRawdata(p);
    ASSERT_EQ(w.written.size(), 1);
    mat_t *mat = Mat_Open(QFile::encodeName(w.written[0]).constData(), MAT_ACC_RDONLY);
    ASSERT_TRUE(mat);
    matvar_t *f = Mat_VarRead(mat, "f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->dims[0], 1000u);
    EXPECT_EQ(f->dims[1], 1u);
    Mat_VarFree(f);
    Mat_Close(mat);
}

TEST(Export, ResultTableInEachFormat)
{
    QTemporaryDir dir;
    auto m = model();
    for (const char *suffix : {".csv", ".xlsx", ".npy", ".mat"}) {
        Record p;
        p.insert("path", dir.filePath(QString("table") + suffix));
        p.insert("suffix", QString::fromLatin1(suffix));
        const WriteReport r = m->exportTable(p);
        ASSERT_EQ(r.written.size(), 1) << suffix;
        EXPECT_TRUE(QFileInfo(r.written[0]).size() > 0) << suffix;
    }
    EXPECT_TRUE(velmora::test::readBytes(dir.filePath("table.csv")).startsWith("Baseline,Baseline_std,"));
    EXPECT_EQ(tabular::readNpy(dir.filePath("table.npy")).shape, (std::vector<std::int64_t>{3, 17}));
    mat_t *mat = Mat_Open(QFile::encodeName(dir.filePath("table.mat")).constData(), MAT_ACC_RDONLY);
    ASSERT_TRUE(mat);
    matvar_t *f = Mat_VarRead(mat, "f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->dims[0], 3u);
    EXPECT_EQ(f->dims[1], 17u);
    Mat_VarFree(f);
    // "f" is the only variable.
    Mat_Rewind(mat);
    int count = 0;
    while (matvar_t *v = Mat_VarReadNextInfo(mat)) {
        ++count;
        Mat_VarFree(v);
    }
    EXPECT_EQ(count, 1);
    Mat_Close(mat);

    auto bare = model();
    bare->resetyallsignal();
    Record p;
    p.insert("path", dir.filePath("none.csv"));
    p.insert("suffix", QString(".csv"));
    const WriteReport r = bare->exportTable(p);
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.csv")));
}

TEST(Analysis, PsdOfTheCurrentAndOfChosenSignals)
{
    QTemporaryDir dir;
    auto m = model();
    Record psd{{"window", "hanning"}, {"nfft", 256}, {"detrend", "constant"}, {"scaling", "density"}};
    Record p{{"input", 0}, {"tofigure", true}, {"tofile", true}, {"folder", dir.path()}, {"suffix", ".csv"}, {"psdparam", psd}};
    const auto r = m->psdanalysis(p);
    ASSERT_TRUE(r.chart);
    EXPECT_EQ(r.chart->first.size(), 129u);
    EXPECT_EQ(r.header.iat(2, 1).toText(), "$pA^2/Hz$");
    ASSERT_EQ(r.report.written, QStringList{dir.filePath("signal0.csv")});
    EXPECT_TRUE(velmora::test::readBytes(r.report.written[0]).startsWith("Frequenct(Hz),PSD($pA^2/Hz$)\n"));

    psd["scaling"] = "spectrum";
    p["psdparam"] = psd;
    p["input"] = 3;
    p["suffix"] = ".npy";
    const auto b = m->psdanalysis(p);
    EXPECT_FALSE(b.chart);
    // The marked signal only: its table and its figure.
    EXPECT_EQ(b.report.written, (QStringList{dir.filePath("signal1.npy"), dir.filePath("signal1_psd.tif")}));
    EXPECT_TRUE(QImage(dir.filePath("signal1_psd.tif")).width() > 1000);
    p["input"] = 7;
    EXPECT_TRUE(m->psdanalysis(p).report.written.isEmpty());
    EXPECT_EQ(SignalModel::psdUnit("pA", "spectrum"), "$pA^2$");
}

// A NaN sample under a linear trend: the PSD is refused as SciPy's periodogram refuses
// it, and no table of NaN densities is written for it.
TEST(Analysis, PsdWithALinearTrendRefusesANaNSample)
{
    QTemporaryDir dir;
    auto m = model();
    std::vector<double> v = m->rawdata()->toDoubleVector();
    v[400] = std::nan("");
    m->setRawdata(NdArray::fromVector(std::move(v)));
    Record psd{{"window", "hanning"}, {"nfft", 512}, {"detrend", "linear"}, {"scaling", "density"}};
    Record p{{"input", 0}, {"tofigure", true}, {"tofile", true}, {"folder", dir.path()}, {"suffix", ".csv"}, {"psdparam", psd}};
    EXPECT_THROW(m->psdanalysis(p), ValueError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("signal0.csv")));
}

TEST(Analysis, StftAndItsFiles)
{
    QTemporaryDir dir;
    auto m = model();
    Record p{{"input", 0}, {"tofigure", true}, {"tofile", true}, {"folder", dir.path()}, {"suffix", ".npy"},
             {"stftparm", Record{{"window", "hann"}, {"nperseg", 64}, {"detrend", false}}}};
    const auto r = m->stftanalysis(p);
    EXPECT_EQ(r.name, "signal0");
    EXPECT_EQ(r.f.size(), 33u);
    EXPECT_EQ(r.amp.size(), r.f.size() * r.t.size());
    ASSERT_EQ(r.report.written, QStringList{dir.filePath("signal0.npy.npz")});
    const auto members = tabular::readNpz(r.report.written[0]);
    QStringList names;
    for (const auto &mbr : members)
        names << mbr.first;
    EXPECT_EQ(names, (QStringList{"t", "f", "amp", "rawdata"}));
    p["tofigure"] = false;
    p["suffix"] = ".mat";
    const auto q = m->stftanalysis(p);
    EXPECT_TRUE(q.amp.empty());
    EXPECT_EQ(q.report.written, QStringList{dir.filePath("signal0.mat")});
}

TEST(Analysis, RecurrencePlot)
{
    QTemporaryDir dir;
    auto m = model();
    Record p{{"input", 0}, {"tofigure", true}, {"tofile", true}, {"folder", dir.path()}, {"suffix", ".mat"},
             {"plotparm", Record{{"pixel", "256"}}}};
    const auto r = m->rcplot(p);
    EXPECT_EQ(r.side, 256);
    ASSERT_EQ(r.img.size(), 256u * 256u);
    EXPECT_TRUE(std::all_of(r.img.begin(), r.img.end(), [](std::uint8_t v) { return v == 0 || v == 255; }));
    const double share = double(std::count(r.img.begin(), r.img.end(), 255)) / double(r.img.size());
    EXPECT_NEAR(share, 0.2, 0.05);
    // The diagonal recurs with itself.
    EXPECT_EQ(r.img[0], 255);
    EXPECT_EQ(r.report.written, QStringList{dir.filePath("signal0.mat")});
    p["plotparm"] = Record{{"pixel", "0"}};
    p["tofile"] = false;
    EXPECT_EQ(m->rcplot(p).side, 600);

    // A window of equal samples and one too large for memory are refused with a message.
    auto flat = std::make_shared<SignalModel>();
    flat->setFs(10.0);
    flat->setRawdata(NdArray::fromVector(std::vector<double>(100, 3.0)));
    flat->set("signal0", SignalArray(rec(10, 20)));
    flat->setCurrentindex(QString("signal0"));
    EXPECT_THROW(flat->rcplot(p), ValueError);
    auto big = std::make_shared<SignalModel>();
    big->setFs(10.0);
    big->setRawdata(NdArray(DType::Float32, {2000000}));
    big->set("signal0", SignalArray(rec(0, 2000000)));
    big->setCurrentindex(QString("signal0"));
    try {
        big->rcplot(p);
        FAIL() << "no refusal";
    } catch (const ValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("needs")) << e.what();
    }
    p["plotparm"] = Record{{"pixel", "lots"}};
    EXPECT_THROW(m->rcplot(p), ValueError);
}

// Samples at whole ADC steps, as a recording gives them: many of the distances are equal
// and the threshold is one of them, so the plot depends on the last bit of the mean and
// the standard deviation. The image is NumPy's (pyts' plot of the standardised samples),
// pixel for pixel, drawn at the window's own side and resized.
TEST(Analysis, RecurrencePlotOfQuantisedSamplesIsNumpys)
{
    QTemporaryDir dir;
    std::uint32_t state = 12345;
    for (const size_t n : {size_t(37), size_t(300)}) {
        std::vector<double> x(n);
        for (double &v : x) {
            state = state * 1103515245u + 12345u;
            v = std::round(10.0 * double((state >> 8) & 0xffff) / 65536.0);
        }
        for (const qint64 side : {qint64(n), qint64(256)}) {
            SCOPED_TRACE(testing::Message() << n << " samples, side " << side);
            const std::vector<std::uint8_t> img = SignalModel::recurrenceImage(x, side);
            const std::vector<double> pixels(img.begin(), img.end());
            const QString file = dir.filePath(QStringLiteral("rc%1_%2.npy").arg(n).arg(side));
            ASSERT_TRUE(SignalModel::savearrays(".npy", file,
                                                {{"x", x, {n}}, {"img", pixels, {size_t(side), size_t(side)}}}));
            const QString script =
                "import numpy as np, sys\n"
                "from PIL import Image\n"
                "a = np.load(sys.argv[1])\n"
                "x, img = a['x'], a['img']\n"
                "z = (x - x.mean()) / x.std()\n"
                "d = np.abs(z[:, None] - z[None, :])\n"
                "r = ((d < np.percentile(d, 20)) * 255).astype(np.uint8)\n"
                "want = np.asarray(Image.fromarray(r, mode='L').resize((img.shape[1], img.shape[0]), Image.NEAREST))\n"
                "print(int((img != want).sum()))\n";
            EXPECT_EQ(test::runPython(script, {file + ".npz"}).trimmed().toStdString(), "0");
        }
    }
}

TEST(Analysis, DetrendRemovesThePieceMeans)
{
    auto m = model();
    const std::vector<double> d = m->detrendsignal("signal0");
    ASSERT_EQ(d.size(), 600u);
    // Pieces 0..200, 201..399, 400..599 of the window starting at sample 100.
    for (auto [a, b] : {std::pair{0, 201}, std::pair{201, 400}, std::pair{400, 600}})
        EXPECT_NEAR(std::accumulate(d.begin() + a, d.begin() + b, 0.0) / (b - a), 0.0, 1e-9);
    EXPECT_EQ(m->rawdata()->at(100), 100 + 5 * std::sin(30.0) + double(100 % 7));
}

TEST(ItemModels, ResultTableCells)
{
    ManualTableStore store;
    EXPECT_EQ(store.rowCount(), 0);
    frame::DataFrame f = frame::DataFrame::fromColumns(
        {{frame::Scalar("Current"), frame::ColumnInput(std::vector<double>{2.0 / 3.0, std::nan(""), 2.0, 150.90625, -0.0})},
         {frame::Scalar("n"), frame::ColumnInput(std::vector<std::int64_t>{7, 8, 9, 10, 11})},
         {frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{1.0, 0.0, 2.0, 0.0, 0.0})}});
    QSignalSpy reset(&store, &QAbstractItemModel::modelReset);
    store.updatedata(f);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(store.rowCount(), 5);
    EXPECT_EQ(store.columnCount(), 3);
    EXPECT_EQ(store.data(store.index(0, 0)).toString(), "0.6667");
    // Python's "{:.4f}": an exact tie goes to the even digit, a negative zero keeps its sign.
    EXPECT_EQ(store.data(store.index(3, 0)).toString(), "150.9062");
    EXPECT_EQ(store.data(store.index(4, 0)).toString(), "-0.0000");
    EXPECT_EQ(store.data(store.index(0, 0), Qt::ToolTipRole).toString(), "0.6666666666666666");
    EXPECT_EQ(store.data(store.index(2, 0)).toString(), "2.0000");
    EXPECT_EQ(store.data(store.index(1, 0)).toString(), "");
    EXPECT_EQ(store.data(store.index(0, 1)).toString(), "7");
    EXPECT_EQ(store.data(store.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor("#ffe4b5ff"));
    EXPECT_FALSE(store.data(store.index(1, 1), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(store.data(store.index(2, 1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(store.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "marker");
    EXPECT_EQ(store.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_FALSE(store.flags(store.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // A change in place shows after the next reset.
    f.setIat(0, 1, frame::Scalar(qint64(70)));
    store.updatedata(f);
    EXPECT_EQ(store.data(store.index(0, 1)).toString(), "70");
    store.updatedata(std::nullopt);
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(reset.count(), 3);
}

// The tint follows the "marker" column: a table without one (multistepKmeans' until a row
// is marked, whose last column is "timediff") has no marked rows, whatever its last column
// holds; once a mark adds the column at the end, its rows are tinted by it.
TEST(ItemModels, ResultTableTintFollowsTheMarkerColumn)
{
    ManualTableStore store;
    frame::DataFrame kmeans = frame::DataFrame::fromColumns(
        {{frame::Scalar("Current0"), frame::ColumnInput(std::vector<double>{70.0, 60.0, 65.0})},
         {frame::Scalar("InitialTime"), frame::ColumnInput(std::vector<double>{5.0, 9.0, 20.0})},
         {frame::Scalar("timediff"), frame::ColumnInput(std::vector<double>{0.0, 1.0, 8.0})}});
    store.updatedata(kmeans);
    for (int row = 0; row < 3; ++row)
        for (int role : {int(Qt::BackgroundRole), int(Qt::ForegroundRole)})
            EXPECT_FALSE(store.data(store.index(row, 0), role).isValid()) << row;
    kmeans.set(frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{std::nan(""), std::nan(""), 1.0}));
    store.updatedata(kmeans);
    EXPECT_FALSE(store.data(store.index(1, 2), Qt::BackgroundRole).isValid());
    EXPECT_EQ(store.data(store.index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor("#ffe4b5ff"));
    EXPECT_EQ(store.data(store.index(2, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}

TEST(ItemModels, SignalListShowsAnalysedSignalsBold)
{
    auto m = model();
    ManualListModel list(m.get());
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(), "signal0");
    EXPECT_FALSE(list.data(list.index(0), Qt::FontRole).isValid());
    EXPECT_TRUE(list.data(list.index(1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(list.data(list.index(1), Qt::BackgroundRole).value<QColor>(), QColor("#ffe4b5ff"));
    m->at("signal0").setSignal(frame::DataFrame());
    m->setCurrentindex(QString("signal1"));
    m->deletesignal();
    list.resetmodel();
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.data(list.index(1), Qt::DisplayRole).toString(), "signal2");
    EXPECT_TRUE(list.data(list.index(0), Qt::FontRole).value<QFont>().bold());
}

// Model files read on a worker arrive through the event queue while the view goes on
// reading the shown model; the worker never touches it.
TEST(ModelFileTask, ReadsOffTheGuiThread)
{
    QTemporaryDir dir;
    auto shown = model();
    const QString path = dir.filePath("m.vlmmd");
    model()->savemodelv2(path);
    ManualListModel list(shown.get());
    ManualTableStore store;
    ModelFileTask task;
    std::vector<ModelFileResult> results;
    QObject::connect(&task, &ModelFileTask::finished, [&](const QString &, const ModelFileResult &r) { results.push_back(r); });
    for (int round = 0; round < 20; ++round) {
        task.start(round % 5 == 4 ? dir.filePath("missing.vlmmd") : path);
        while (task.isRunning()) {
            for (int row = 0; row < list.rowCount(); ++row)
                (void)list.data(list.index(row), Qt::FontRole);
            store.updatedata(shown->at("signal1").signal());
            (void)store.data(store.index(0, 0));
        }
        task.wait();
    }
    ASSERT_EQ(results.size(), 20u);
    for (size_t i = 0; i < results.size(); ++i) {
        if (i % 5 == 4) {
            EXPECT_FALSE(results[i].model);
            EXPECT_FALSE(results[i].message.isEmpty());
        } else {
            ASSERT_TRUE(results[i].model) << results[i].message.toStdString();
            EXPECT_EQ(results[i].model->size(), 3);
            EXPECT_NE(results[i].model.get(), shown.get());
        }
    }
    EXPECT_EQ(shown->size(), 3);
}
