// The signal model: signal windows, editing, the header table, result assembly and the
// ".vlmmd" model file in both layouts.
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "smalltmpfs.h"
#include "testutil.h"
#include "velmora/_version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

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

// A result table of the 17 base columns for one signal with the given stage rows.
frame::DataFrame resultTable(qint64 label, int rows, double initialMs, double marker = 0)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (const QString &name : head()) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            double x = double(label) * 100 + r;
            if (name == u"signalLabel") x = double(label);
            if (name == u"stageCount") x = rows > 1 ? rows - 1 : 1;
            if (name == u"InitialTime") x = initialMs;
            if (name == u"Time") x = 1.0;
            if (name == u"marker") x = marker;
            v[size_t(r)] = x;
        }
        cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::move(v)));
    }
    return frame::DataFrame::fromColumns(cols);
}

// A model over a ramp of n float32 samples at fs 1000 Hz.
std::shared_ptr<SignalModel> rampModel(qint64 n)
{
    auto m = std::make_shared<SignalModel>();
    m->setFs(1000.0);
    std::vector<float> v(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        v[size_t(i)] = float(i % 977) * 0.5f;
    m->setRawdata(NdArray::fromVector(std::move(v)));
    m->setFitdata(m->rawdata()->copy());
    m->htinfo = m->buildhtinfo();
    return m;
}

} // namespace

TEST(SignalModel, TimeAxisAndDuration)
{
    auto m = rampModel(1000);
    EXPECT_EQ(m->rawtimeSize(), 1000);
    EXPECT_EQ(m->timeAt(0), 0.0);
    EXPECT_EQ(m->timeAt(999), 999.0 / 1000.0);
    EXPECT_DOUBLE_EQ(m->timeAt(1), 0.001);
    EXPECT_EQ(m->dataduration(), "1.00 s");
    auto half = rampModel(500);
    EXPECT_EQ(half->dataduration(), "500.00 ms");
    // 1.125 s is an exact tie: Python's two decimals take the even digit.
    EXPECT_EQ(rampModel(1125)->dataduration(), "1.12 s");
    auto one = rampModel(1);
    EXPECT_EQ(one->rawtime(0, 1), std::vector<double>{0.0});

    SignalModel noRate;
    EXPECT_THROW(noRate.setRawdata(NdArray::fromVector(std::vector<double>{1, 2})), TypeError);

    // What the console reads: the time axis with the trace and with the fit trace.
    auto small = rampModel(3);
    const auto [rawtime, rawdata] = small->readrawdata();
    const auto [fittime, fitdata] = small->readfitdata();
    EXPECT_EQ(rawtime, (std::vector<double>{0.0, 0.001, 0.002}));
    EXPECT_EQ(fittime, rawtime);
    EXPECT_EQ(rawdata.toDoubleVector(), (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(fitdata.toDoubleVector(), rawdata.toDoubleVector());
}

TEST(SignalModel, WindowsAreViewsAndClampToTheTrace)
{
    auto m = rampModel(100000);
    m->set("signal0", SignalArray(rec(1000, 3000)));
    m->set("signal1", SignalArray(rec(50, 400, 1)));
    m->set("signal2", SignalArray(rec(99800, 99900, 2)));
    struct Case { const char *key; qint64 start, stop, first, second; };
    for (const Case &c : {Case{"signal0", 800, 3200, 800, 3200}, Case{"signal1", 0, 600, 0, 600},
                          Case{"signal2", 99600, 100000, 99600, 100100}}) {
        m->setCurrentindex(QString::fromLatin1(c.key));
        const Window w = m->currentWindow();
        EXPECT_EQ(w.start, c.start) << c.key;
        EXPECT_EQ(w.stop, c.stop) << c.key;
        EXPECT_EQ(qint64(m->currentrawdata().size()), c.stop - c.start);
        EXPECT_EQ(qint64(m->currentrawtime().size()), c.stop - c.start);
        EXPECT_EQ(m->sliceindex()[0], c.first);
        EXPECT_EQ(m->sliceindex()[1], c.second);
    }
    // A write into the fit window reaches the fit trace there and nowhere else.
    m->setCurrentindex(QString("signal0"));
    NdArray view = m->currentfitdata();
    view.mutableData<float>()[0] = -7.0f;
    EXPECT_EQ(m->fitdata()->at(800), -7.0);
    const std::vector<double> level{42.0};
    m->setCurrentfitdata(level);
    EXPECT_EQ(m->fitdata()->at(799), m->rawdata()->at(799));
    EXPECT_EQ(m->fitdata()->at(800), 42.0);
    EXPECT_EQ(m->fitdata()->at(3199), 42.0);
    EXPECT_EQ(m->fitdata()->at(3200), m->rawdata()->at(3200));
    const std::vector<double> wrong(5, 1.0);
    EXPECT_THROW(m->setCurrentfitdata(wrong), ValueError);
    EXPECT_EQ(m->fitdata()->at(800), 42.0);

    m->setCurrentindex(QString("signal9"));
    EXPECT_THROW(m->currentrawdata(), KeyError);
}

TEST(SignalModel, StageMasks)
{
    auto m = rampModel(10000);
    m->set("signal0", SignalArray(rec(2000, 2010)));
    m->setCurrentindex(QString("signal0"));
    EXPECT_FALSE(m->stepslice().has_value());
    // Four rows: the stage masks follow the rows after the first.
    m->at("signal0").setSignal(resultTable(0, 4, 2000.0));
    auto masks = m->stepslice();
    ASSERT_TRUE(masks);
    ASSERT_EQ(masks->size(), 4u);
    const std::vector<double> t = m->currentrawtime();
    for (const auto &mask : *masks)
        EXPECT_EQ(mask.size(), t.size());
    // The sample at the start time belongs to the baseline mask, not to the first stage.
    const size_t at = size_t(2000 - 1800);
    EXPECT_EQ(t[at], m->timeAt(2000));
    EXPECT_TRUE((*masks)[0][at]);
    EXPECT_FALSE((*masks)[1][at]);
    EXPECT_TRUE((*masks)[1][at + 1]);
    // One stage: baseline and one stage mask.
    m->at("signal0").setSignal(resultTable(0, 1, 2000.0));
    EXPECT_EQ(m->stepslice()->size(), 2u);
}

TEST(SignalModel, AddingDeletingAndResetting)
{
    auto m = rampModel(5000);
    auto first = rec(10, 20, 0);
    EXPECT_EQ(m->addsignal(first), "signal0");
    EXPECT_EQ(m->addsignal(rec(30, 40)), "signal1");
    auto third = rec(50, 60);
    EXPECT_EQ(m->addsignal(third), "signal2");
    EXPECT_EQ(third->name, 2);   // the caller's record follows
    m->setCurrentindex(QString("signal1"));
    EXPECT_TRUE(m->deletesignal());
    EXPECT_EQ(m->datalist(), (QStringList{"signal0", "signal2"}));
    EXPECT_EQ(m->addsignal(rec(70, 80)), "signal3");
    m->setCurrentindex(QString("signal1"));
    EXPECT_THROW(m->deletesignal(), KeyError);

    // A reset restores the fit window from the trace and drops the table.
    m->setCurrentindex(QString("signal0"));
    m->at("signal0").setSignal(resultTable(0, 2, 10.0));
    const std::vector<double> level{-1.0};
    m->setCurrentfitdata(level);
    EXPECT_EQ(m->resetsignal(), std::optional<bool>(true));
    EXPECT_FALSE(m->at("signal0").signal());
    EXPECT_EQ(m->fitdata()->at(0), m->rawdata()->at(0));
    m->setFitmode("singleStepAdept2");
    m->at("signal0").setSignal(resultTable(0, 2, 10.0));
    EXPECT_FALSE(m->resetsignal().has_value());
    EXPECT_TRUE(m->at("signal0").signal());
    m->resetyallsignal();
    EXPECT_EQ(m->resultsize(), 0);
    // The reset makes the fit trace the trace again, holding no samples of its own.
    EXPECT_TRUE(m->fitIsTrace());

    // A derived key never replaces a signal: after signal3 and then signal2 the next key
    // is signal4, not signal3.
    SignalModel d;
    d.set("signal3", SignalArray(rec(1, 2, 3)));
    d.set("signal2", SignalArray(rec(5, 6, 2)));
    auto next = rec(7, 8);
    EXPECT_EQ(d.addsignal(next), "signal4");
    EXPECT_EQ(next->name, 4);
    EXPECT_EQ(d.at("signal3").startindex(), 1);
    EXPECT_EQ(d.size(), 3);

    m->set("signalX", SignalArray(rec(1, 2)));
    EXPECT_THROW(m->addsignal(rec(3, 4)), ValueError);
}

// A fit trace of two columns, rows i: (1000 + i, i % 3), over a model of n samples.
NdArray twoColumnFit(qint64 n)
{
    std::vector<double> v(size_t(2 * n));
    for (qint64 i = 0; i < n; ++i) {
        v[size_t(2 * i)] = 1000.0 + double(i);
        v[size_t(2 * i + 1)] = double(i % 3);
    }
    return NdArray::fromVector(std::move(v), {size_t(n), 2});
}

// A compact fit trace over such an array.
class CompactOf : public FitColumns {
public:
    explicit CompactOf(NdArray rows) : rows_(std::move(rows)) {}
    std::size_t rows() const override { return rows_.shape()[0]; }
    void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const override
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = rows_.data<double>()[2 * (first + i) + column];
    }

private:
    NdArray rows_;
};

// A column that a fit trace does not have is refused, whether it is held as an array
// (its rows read from a wrong offset before) or compact (it gave its last column again).
TEST(SignalModel, AFitColumnThatDoesNotExistIsRefused)
{
    const NdArray pairs = twoColumnFit(6);
    EXPECT_EQ(arrayFitColumn(pairs, 1, 4, 0), (std::vector<double>{1001, 1002, 1003}));
    EXPECT_EQ(arrayFitColumn(pairs, 1, 4, 1), (std::vector<double>{1, 2, 0}));
    const NdArray flat = NdArray::fromVector(std::vector<double>{5, 6, 7});
    EXPECT_EQ(arrayFitColumn(flat, 0, 3, 0), (std::vector<double>{5, 6, 7}));
    struct Case {
        const NdArray *fit;
        std::size_t column;
    };
    for (const Case c : {Case{&pairs, 2}, Case{&pairs, 3}, Case{&flat, 1}})
        EXPECT_THROW(arrayFitColumn(*c.fit, 0, 3, c.column), IndexError) << c.column;

    auto array = rampModel(6);
    array->setFitdata(pairs);
    auto compact = rampModel(6);
    compact->setFitdataLater(std::make_shared<LaterFitdata>(
        std::function<std::shared_ptr<const FitColumns>()>([&] { return std::make_shared<const CompactOf>(pairs); })));
    for (SignalModel *m : {array.get(), compact.get()}) {
        EXPECT_EQ(m->fitColumn(2, 5, 1), (std::vector<double>{2, 0, 1}));
        EXPECT_THROW(m->fitColumn(2, 5, 2), IndexError);
    }
    EXPECT_THROW(rampModel(6)->fitColumn(0, 6, 1), IndexError);
}

// Resetting a signal of a two-column (k-means) fit trace rewrites the signal's window
// alone: the fitted curve becomes the trace there and the level numbers -1 (outside every
// event). Written as a flat stretch, it landed on the rows at half the window's place.
TEST(SignalModel, ResettingASignalOfATwoColumnFitRewritesItsOwnRows)
{
    auto m = rampModel(3000);
    m->setFitdata(twoColumnFit(3000));
    m->setFitmode("multistepKmeans");
    m->set("signal0", SignalArray(rec(1000, 1100)));
    m->at("signal0").setSignal(resultTable(0, 2, 1000.0));
    m->setCurrentindex(QString("signal0"));
    EXPECT_EQ(m->resetsignal(), std::optional<bool>(true));
    EXPECT_FALSE(m->at("signal0").signal());
    const NdArray &fit = *m->fitdata();
    ASSERT_EQ(fit.shape(), (std::vector<size_t>{3000, 2}));
    const double *p = fit.data<double>();
    for (qint64 i = 0; i < 3000; ++i) {
        const bool inWindow = i >= 800 && i < 1300;
        ASSERT_EQ(p[2 * i], inWindow ? m->rawdata()->at(size_t(i)) : 1000.0 + double(i)) << i;
        ASSERT_EQ(p[2 * i + 1], inWindow ? -1.0 : double(i % 3)) << i;
    }
}

TEST(SignalModel, HeaderTable)
{
    SignalModel m;
    const frame::DataFrame h = m.buildhtinfo();
    ASSERT_EQ(h.cols(), 17);
    ASSERT_EQ(h.rows(), 4);
    EXPECT_EQ(h.columns().at(0).toText(), "A");
    EXPECT_EQ(h.columns().at(16).toText(), "Q");
    struct Cell { int col; const char *name, *unitText, *type; };
    for (const Cell &c : {Cell{0, "Baseline", "pA", "float64"}, Cell{3, "I_I0", "", "float64"},
                          Cell{6, "Time", "ms", "float64"}, Cell{7, "Charge", "pC", "float64"},
                          Cell{16, "marker", "", "bool"}}) {
        EXPECT_EQ(h.iat(0, c.col).toText(), c.name);
        EXPECT_EQ(h.iat(1, c.col).toText(), "None");
        EXPECT_EQ(h.iat(2, c.col).toText(), c.unitText);
        EXPECT_EQ(h.iat(3, c.col).toText(), c.type);
    }
    m.unit = "nA";
    EXPECT_EQ(m.basehead()[7].second, "nC");
    m.unit = QString(25, u'u');
    EXPECT_EQ(m.basehead()[0].second.size(), 25);
    EXPECT_EQ(m.buildhtinfo().iat(2, 0).toText().size(), 20);
    // 20 characters, not 20 UTF-16 units: a letter outside the BMP at the cut stays whole
    m.unit = QString(19, u'u') + QString::fromUtf8("\xF0\x9D\x91\x9D") + "A";
    EXPECT_EQ(m.buildhtinfo().iat(2, 0).toText(), QString(19, u'u') + QString::fromUtf8("\xF0\x9D\x91\x9D"));
    m.unit.clear();
    EXPECT_THROW(m.buildhtinfo(), IndexError);
    EXPECT_EQ(dtype().size(), 17);
    EXPECT_EQ(iter_all_strings(28).last(), "AB");
    EXPECT_EQ(iter_all_strings(0).size(), 0);
}

TEST(SignalModel, ResultAssembly)
{
    auto m = rampModel(10000);
    m->set("signal0", SignalArray(rec(100, 200, 0)));
    m->set("signal1", SignalArray(rec(300, 400, 1)));
    m->set("signal2", SignalArray(rec(500, 600, 2)));
    EXPECT_THROW(m->builtresult(), ValueError);
    m->at("signal0").setSignal(resultTable(0, 2, 100));
    m->at("signal2").setSignal(resultTable(2, 3, 500));
    const frame::DataFrame all = m->builtresult();
    EXPECT_EQ(all.rows(), 5);
    EXPECT_EQ(all.index().at(4).toDouble(), 4);
    EXPECT_EQ(all.at(frame::Scalar(qint64(0)), frame::Scalar("signalLabel")).toDouble(), 0);
    EXPECT_EQ(all.at(frame::Scalar(qint64(2)), frame::Scalar("signalLabel")).toDouble(), 2);
    EXPECT_EQ(m->resultsize(), 2);
    const frame::DataFrame info = m->buildinfotable();
    EXPECT_EQ(info.columns().toStringList(), (QStringList{"name", "startindex", "stopindex"}));
    EXPECT_EQ(info.rows(), 3);
    EXPECT_EQ(info.iat(1, 1).toDouble(), 300);
}

// The record the sampled-signal window hands to the toolbox becomes a model.
TEST(SignalModel, BuiltFromTheHandedOverSignal)
{
    std::vector<double> samples(5000, 120.0);
    Record info{{"rawdata", NumArray(samples)}, {"fs", 100000.0}, {"unit", "nA"}, {"filename", "Data1_S_C"},
                {"attrinfo", Record{{"filename", "a.tdms"}, {"comments", "c"}, {"Range", List{Value(0.25), Value(0.3)}}}},
                {"signal", List{List{Value(100), Value(400)}, List{Value(2000), Value(2300)}}}};
    auto m = initdata(info);
    EXPECT_EQ(m->datalist(), (QStringList{"signal0", "signal1"}));
    EXPECT_EQ(m->at("signal1").get_infotable(), (std::array<qint64, 3>{1, 2000, 2300}));
    EXPECT_EQ(m->fitmode(), "manual");
    EXPECT_EQ(m->unit, "nA");
    EXPECT_EQ(m->htinfo->iat(2, 0).toText(), "nA");
    EXPECT_EQ(m->attrinfo.at("comments").toString(), "c");
    EXPECT_EQ(m->datasize(), 5000);
    // The fit trace is the trace itself until it is written: a write gives it samples of
    // its own and leaves the trace as it was; a reset makes it the trace again.
    EXPECT_TRUE(m->fitIsTrace());
    EXPECT_TRUE(m->fitdata()->sharesStorageWith(*m->rawdata()));
    m->setCurrentindex(QString("signal0"));
    EXPECT_EQ(m->resetsignal(), std::optional<bool>(true));
    EXPECT_TRUE(m->fitIsTrace());
    EXPECT_THROW(m->setCurrentfitdata(std::vector<double>(3, 1.0)), ValueError);
    EXPECT_TRUE(m->fitIsTrace());
    m->setCurrentfitdata(std::vector<double>{80.0});
    EXPECT_FALSE(m->fitdata()->sharesStorageWith(*m->rawdata()));
    EXPECT_EQ(m->fitdata()->at(0), 80.0);   // the window runs from sample 0 (100 - 200) to 600
    EXPECT_EQ(m->fitdata()->at(599), 80.0);
    EXPECT_EQ(m->fitdata()->at(600), 120.0);
    EXPECT_EQ(m->rawdata()->at(300), 120.0);
    m->updatefitdata(4000, 4010, std::vector<double>{60.0});
    EXPECT_EQ(m->fitdata()->at(4005), 60.0);
    EXPECT_EQ(m->rawdata()->at(4005), 120.0);
    m->resetyallsignal();
    EXPECT_TRUE(m->fitIsTrace());
    EXPECT_EQ(m->fitdata()->at(0), 120.0);
    // The hand-off after cutting carries neither file name nor attributes.
    Record cut{{"rawdata", NumArray(samples)}, {"fs", 100000.0}, {"unit", "pA"}, {"signal", List{}}};
    EXPECT_EQ(initdata(cut)->size(), 0);
    Record outside = cut;
    outside["signal"] = List{Value(List{Value(4000), Value(6000)})};
    EXPECT_THROW(initdata(outside), ValueError);
    Record noRate = cut;
    noRate["fs"] = 0.0;
    EXPECT_THROW(initdata(noRate), ValueError);
}

// ---- the model file ----------------------------------------------------------------------

namespace {

std::shared_ptr<SignalModel> analysedModel()
{
    auto m = rampModel(20000);
    m->setFitmode("multistepsvlm");
    m->filename = "rec_Sweep0_Channel0";
    m->attrinfo["filename"] = QString("rec.abf");
    m->attrinfo["comments"] = QString("a comment");
    m->attrinfo["Range"] = List{Value(1.5), Value(3.0)};
    m->set("signal0", SignalArray(rec(1000, 2000, 0)));
    m->set("signal3", SignalArray(rec(3000, 4000, 3)));
    m->set("signal5", SignalArray(rec(5000, 6000, 5)));
    m->at("signal0").setSignal(resultTable(0, 2, 1000));
    m->at("signal5").setSignal(resultTable(5, 3, 5000, 1));
    NdArray fit = *m->fitdata();
    fit.mutableData<float>()[1500] = -3.25f;
    return m;
}

void expectSameSignals(const SignalModel &a, const SignalModel &b)
{
    ASSERT_EQ(a.datalist(), b.datalist());
    for (const QString &k : a.datalist()) {
        const SignalArray x = a.at(k), y = b.at(k);
        EXPECT_EQ(x.get_infotable(), y.get_infotable()) << k.toStdString();
        ASSERT_EQ(bool(x.signal()), bool(y.signal())) << k.toStdString();
        if (x.signal()) {
            EXPECT_EQ(x.signal()->rows(), y.signal()->rows());
            EXPECT_EQ(y.signal()->columns().toStringList(), head());
            EXPECT_EQ(y.signal()->index().at(0).toDouble(), 0);
            for (qint64 i = 0; i < x.signal()->rows(); ++i)
                for (qint64 j = 0; j < x.signal()->cols(); ++j)
                    EXPECT_EQ(x.signal()->iat(i, j).toDouble(), y.signal()->iat(i, j).toDouble());
        }
    }
}

} // namespace

TEST(ModelFile, CurrentLayoutRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.vlmmd");
    auto m = analysedModel();
    m->savemodelv2(path);
    {
        const h5::File f = h5::File::open(path);
        EXPECT_EQ(f.group("rawdata").attrs().names(),
                  (QStringList{"attrRange", "attrcomments", "attrfilename", "filename", "fitmode", "fs", "htinfo", "unit",
                               "version"}));
        EXPECT_EQ(f.dataset("/rawdata/rawdata").dtype(), h5::DType::Float32);
        EXPECT_EQ(f.dataset("/resdata/restable").shape(), (h5::Shape{5, 17}));
        EXPECT_EQ(f.dataset("/resdata/infotable").shape(), (h5::Shape{3, 3}));
    }
    const ModelFileResult r = readModelFile(path);
    ASSERT_TRUE(r.model) << r.message.toStdString();
    EXPECT_FALSE(r.olderLayout);
    EXPECT_EQ(r.version, get_versions());
    const SignalModel &b = *r.model;
    EXPECT_EQ(b.fs(), 1000.0);
    EXPECT_EQ(b.fitmode(), "multistepsvlm");
    EXPECT_EQ(b.filename, "rec_Sweep0_Channel0");
    EXPECT_EQ(b.attrinfo.at("comments").toString(), "a comment");
    EXPECT_EQ(b.attrinfo.at("Range"), (Value(List{Value(1.5), Value(3.0)})));
    EXPECT_TRUE(b.rawdata()->identical(*m->rawdata()));
    EXPECT_TRUE(b.fitdata()->identical(*m->fitdata()));
    EXPECT_EQ(b.fitdata()->at(1500), -3.25);
    EXPECT_TRUE(b.htinfo);
    expectSameSignals(*m, b);

    // Saving a model without signals over it replaces the whole file.
    auto plain = rampModel(300);
    plain->savemodelv2(path);
    const h5::File f = h5::File::open(path);
    EXPECT_FALSE(f.exists("/resdata"));
    const ModelFileResult p = readModelFile(path);
    ASSERT_TRUE(p.model);
    EXPECT_EQ(p.model->size(), 0);
    EXPECT_EQ(p.model->datasize(), 300);
}

TEST(ModelFile, SignalsWithoutAnyTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.vlmmd");
    auto m = rampModel(5000);
    m->set("signal0", SignalArray(rec(100, 300, 0)));
    m->set("signal1", SignalArray(rec(1000, 1300, 1)));
    m->savemodelv2(path);
    const ModelFileResult r = readModelFile(path);
    ASSERT_TRUE(r.model) << r.message.toStdString();
    EXPECT_EQ(r.model->datalist(), (QStringList{"signal0", "signal1"}));
    EXPECT_FALSE(r.model->at("signal1").signal());
}

TEST(ModelFile, OlderLayoutRoundTripInNumberOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.vlmmd");
    auto m = analysedModel();
    m->set("signal10", SignalArray(rec(7000, 7100, 10)));
    m->set("signal2", SignalArray(rec(8000, 8100, 2)));
    m->version = "3.0.6";
    m->savemodel(path);
    const ModelFileResult r = readModelFile(path);
    ASSERT_TRUE(r.model) << r.message.toStdString();
    EXPECT_TRUE(r.olderLayout);
    EXPECT_EQ(r.model->datalist(), (QStringList{"signal0", "signal2", "signal3", "signal5", "signal10"}));
    const auto &t = *r.model->at("signal5").signal();
    const auto &o = *m->at("signal5").signal();
    EXPECT_TRUE(t.equals(o));
}

// The reader is chosen by comparing versions number by number: "3.1" (31 with the dots
// removed) is newer than 3.0.7, "2.10.0" older.
TEST(ModelFile, VersionsChooseTheReaderNumberByNumber)
{
    QTemporaryDir dir;
    struct Case { const char *version; bool older; };
    for (const Case &c : {Case{"2.3.0", true}, Case{"3.0.6", true}, Case{"2.10.0", true}, Case{"3.0.7", false},
                          Case{"3.1", false}, Case{"3.1.0", false}, Case{"10.0.0", false}}) {
        const QString path = dir.filePath(QString("v%1.vlmmd").arg(c.version));
        auto m = analysedModel();
        m->version = QString::fromLatin1(c.version);
        if (c.older)
            m->savemodel(path);
        else
            m->savemodelv2(path);
        {
            // With the groups of both layouts in the file, only the version can decide.
            h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
            f.root().createGroup(c.older ? "resdata" : "signal");
        }
        const ModelFileResult r = readModelFile(path);
        ASSERT_TRUE(r.model) << c.version << ": " << r.message.toStdString();
        EXPECT_EQ(r.olderLayout, c.older) << c.version;
        EXPECT_EQ(r.model->size(), 3) << c.version;
    }
}

// This program numbers its versions below 3.0.7: a file an earlier release of it wrote
// (current layout, version 0.0.9) is read with the current reader, and an older-layout
// file is known by its /signal group whatever version it names.
TEST(ModelFile, TheLayoutOfTheFileDecidesWhereTheVersionCannot)
{
    QTemporaryDir dir;
    auto m = analysedModel();
    m->version = "0.0.9";
    m->savemodelv2(dir.filePath("ours.vlmmd"));
    const ModelFileResult ours = readModelFile(dir.filePath("ours.vlmmd"));
    ASSERT_TRUE(ours.model) << ours.message.toStdString();
    EXPECT_FALSE(ours.olderLayout);
    EXPECT_EQ(ours.model->size(), 3);

    m->version = "3.2.0";
    m->savemodel(dir.filePath("old.vlmmd"));
    const ModelFileResult old = readModelFile(dir.filePath("old.vlmmd"));
    ASSERT_TRUE(old.model) << old.message.toStdString();
    EXPECT_TRUE(old.olderLayout);
    EXPECT_EQ(old.model->size(), 3);
}

// A save stopped by its flag writes nothing: an existing file stays as it was and no
// working file is left beside it.
TEST(ModelFile, AStoppedSaveLeavesTheFolderAsItWas)
{
    QTemporaryDir dir;
    auto m = analysedModel();
    const QString path = dir.filePath("kept.vlmmd");
    ASSERT_TRUE(m->savemodelv2(path));
    const QByteArray before = velmora::test::readBytes(path);
    m->version = "9.9.9";   // a stopped save would change the file
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(m->savemodelv2(path, &stop));
    EXPECT_FALSE(m->savemodelv2(dir.filePath("new.vlmmd"), &stop));
    EXPECT_EQ(velmora::test::readBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.vlmmd"});
}

// Saving over a model file never leaves the name without a file: a reader looking
// for it all the while always finds one, and it reads back whole.
TEST(ModelFile, ASaveOverAnOldFileNeverLeavesItsNameEmpty)
{
    QTemporaryDir dir;
    auto m = analysedModel();
    const QString path = dir.filePath("m.vlmmd");
    ASSERT_TRUE(m->savemodelv2(path));
    const QByteArray name = QFile::encodeName(path);
    std::atomic<bool> done{false};
    std::atomic<int> looks{0}, missing{0};
    std::thread reader([&] {
        while (!done.load()) {
            if (::access(name.constData(), F_OK) != 0)
                ++missing;
            ++looks;
        }
    });
    for (int i = 0; i < 40; ++i)
        m->savemodelv2(path);
    done.store(true);
    reader.join();
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(missing.load(), 0);
    const ModelFileResult r = readModelFile(path);
    ASSERT_TRUE(r.model) << r.message.toStdString();
    expectSameSignals(*m, *r.model);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"m.vlmmd"});
}

TEST(ModelFile, RefusedFilesSayWhy)
{
    QTemporaryDir dir;
    auto m = analysedModel();
    struct Case { const char *name; std::function<void(const QString &)> make; const char *says; };
    const std::vector<Case> cases{
        {"noversion", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("rawdata").attrs().remove("version");
         }, "Model version < 2.3.0. Pleause use the previous toolbox. "},
        {"badversion", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("rawdata").attrs().writeText("version", "3.x");
         }, "not a version number"},
        {"notanhdf5", [&](const QString &p) { velmora::test::writeBytes(p, "plain text"); }, "cannot be read"},
        {"nomodel", [&](const QString &p) { h5::File::create(p).root().createGroup("other"); }, "cannot be read"},
        {"truncated", [&](const QString &p) {
             m->savemodelv2(p);
             QByteArray b = velmora::test::readBytes(p);
             velmora::test::writeBytes(p, b.left(b.size() / 3));
         }, "cannot be read"},
        {"newer", [&](const QString &p) {
             // A newer program's file whose result table has columns this one does not know.
             auto n = analysedModel();
             n->version = "99.0.0";
             n->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("resdata").remove("restable");
             std::vector<double> wide(5 * 19, 0.0);
             f.group("resdata").createArray("restable", wide.data(), h5::Shape{5, 19});
         }, "newer than this program"},
        {"outside", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("resdata").remove("infotable");
             std::vector<std::int64_t> info{0, 1000, 900000};
             f.group("resdata").createArray("infotable", info.data(), h5::Shape{1, 3});
         }, "outside the trace"},
        // A header whose rows are no lists, or of no columns, was taken as a header of no
        // columns: the file then saved could not be opened again.
        {"headerofnumbers", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("rawdata").attrs().writeJson("htinfo", Value(List{Value(1), Value(2), Value(3), Value(4)}));
         }, "is not a list"},
        {"headerofnocolumns", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("rawdata").attrs().writeJson("htinfo", Value(List{Value(List{}), Value(List{}), Value(List{}), Value(List{})}));
         }, "has no columns"},
        // A signal's own columns that are no list dropped its rows without a word.
        {"signalcolumnsnolist", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             List columns;
             for (qint64 i = 0; i < m->size(); ++i)
                 columns.push_back(Value(5));
             f.group("resdata").attrs().writeJson("signalcolumns", Value(columns));
         }, "one list per signal"},
        {"hugesignalnumber", [&](const QString &p) {
             m->savemodelv2(p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("resdata").remove("infotable");
             std::vector<double> info{1e30, 100, 400};
             f.group("resdata").remove("rowsignal");
             f.group("resdata").attrs().remove("signalcolumns");
             f.group("resdata").createArray("infotable", info.data(), h5::Shape{1, 3});
         }, "no signal number"},
        // In either layout: a signal outside the trace was read and shown as a window of
        // other samples.
        {"olderoutside", [&](const QString &p) {
             auto o = analysedModel();
             o->version = "3.0.0";
             o->set("signal7", SignalArray(rec(19000, 900000, 7)));
             o->savemodel(p);
         }, "the signal record 'signal7' (samples 19000 to 900000) lies outside the trace of 20000 samples"},
        {"olderbackwards", [&](const QString &p) {
             auto o = analysedModel();
             o->version = "3.0.0";
             o->set("signal7", SignalArray(rec(4000, 3000, 7)));
             o->savemodel(p);
         }, "lies outside the trace"},
        {"pickled", [&](const QString &p) {
             m->version = "3.0.0";
             m->savemodel(p);
             m->version = get_versions();
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("signal").attrs().writeText("signal0", "\x80\x04\x95" "cos\nsystem\n");
         }, "not plain signal data"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".vlmmd");
        c.make(path);
        const ModelFileResult r = readModelFile(path);
        EXPECT_FALSE(r.model) << c.name;
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.says))) << c.name << ": " << r.message.toStdString();
        // Only a model file without a version is one of before 2.3.0 (the toolbox's notice).
        EXPECT_EQ(r.noVersion, QString(c.name) == "noversion") << c.name;
    }
}

TEST(ModelFile, FailedSaveKeepsTheFileThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.vlmmd");
    analysedModel()->savemodelv2(path);
    const QByteArray before = velmora::test::readBytes(path);
    SignalModel empty;   // no trace: the save fails
    EXPECT_THROW(empty.savemodelv2(path), ValueError);
    EXPECT_EQ(velmora::test::readBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.vlmmd"});
}

namespace {

// A two-column fit trace held compact, as a run hands it over.
class TwoColumns : public FitColumns {
public:
    explicit TwoColumns(std::size_t rows) : rows_(rows) {}
    std::size_t rows() const override { return rows_; }
    void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const override
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = double((first + i) % 1013) * 0.25 + double(column);
    }

private:
    std::size_t rows_;
};

} // namespace

// A model file that does not fit in its folder: the save fails with the file the user
// chose and the cause, never with the hidden working file beside it, and the old file
// stays, for the plain fit trace and for one of two columns held compact (the trace
// fits in the folder, its fit trace does not).
TEST(ModelFile, AFullFolderSaysWhichFileAndWhy)
{
    velmora::test::TempDir tmp;
    const QString folder = tmp.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = velmora::test::inSmallTmpfs(folder, 2 << 20, [&]() -> QString {
        QStringList faults;
        for (const bool compact : {true, false}) {
            auto m = rampModel(400000);
            if (compact) {
                const auto columns = std::make_shared<const TwoColumns>(400000);
                m->setFitdataLater(std::make_shared<LaterFitdata>(
                    std::function<std::shared_ptr<const FitColumns>()>([columns] { return columns; })));
            }
            const QString target = folder + (compact ? "/compact.vlmmd" : "/plain.vlmmd");
            const QByteArray old(16 << 10, 'o');
            velmora::test::writeBytes(target, old);
            try {
                m->savemodelv2(target);
                faults << QStringLiteral("%1: no error").arg(target);
            } catch (const Error &e) {
                if (!e.message().contains(target) || e.message().contains(".part")
                    || !e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                    faults << QStringLiteral("%1 says: %2").arg(target, e.message());
            }
            if (velmora::test::readBytes(target) != old) faults << QStringLiteral("%1 changed").arg(target);
            QFile::remove(target);
        }
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!left.isEmpty()) faults << QStringLiteral("left: %1").arg(left.join(u','));
        return faults.join(u'\n');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

// The matrix exports of every file type into a full folder: each fails with the file
// the user chose (never the hidden working file, of which the text and workbook exports
// named their own), the old file stays and nothing is left beside it.
TEST(MatrixExport, AFullFolderSaysWhichFileAndKeepsTheOldOne)
{
    velmora::test::TempDir tmp;
    const QString folder = tmp.file("small");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> result = velmora::test::inSmallTmpfs(folder, 1 << 20, [&]() -> QString {
        QStringList faults;
        // 4 x 10^5 values that do not repeat: more than the folder takes in any type.
        std::vector<double> values(400000);
        for (size_t i = 0; i < values.size(); ++i) values[i] = std::sin(double(i)) * 1e3 + double(i) * 1e-3;
        for (const char *suffix : {".csv", ".txt", ".xlsx", ".mat", ".npy"}) {
            const QString target = folder + "/matrix" + suffix;
            const QByteArray old(16 << 10, 'o');
            velmora::test::writeBytes(target, old);
            try {
                SignalModel::savedata(suffix, values, 200000, 2, target, {"t", "I"});
                faults << QStringLiteral("%1: no error").arg(target);
            } catch (const Error &e) {
                if (!e.message().contains(target) || e.message().contains(".part"))
                    faults << QStringLiteral("%1 says: %2").arg(target, e.message());
            }
            if (velmora::test::readBytes(target) != old) faults << QStringLiteral("%1 changed").arg(target);
            QFile::remove(target);
        }
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (!left.isEmpty()) faults << QStringLiteral("left: %1").arg(left.join(u','));
        return faults.join(u'\n');
    });
    if (!result) GTEST_SKIP() << "no user and mount namespaces here for a small file system";
    EXPECT_EQ(result->toStdString(), "");
}

// A model file as PyTables writes it: the source attributes that are no text or number
// (the range, a None) are kept as the text of their pickle, and come back as the values.
TEST(ModelFile, PyTablesSourceAttributesComeBackAsValues)
{
    QTemporaryDir dir;
    const struct {
        const char *range, *comments;
        Value wantRange, wantComments;
    } cases[] = {
        {"[0, -1]", "''", Value(List{Value(0), Value(-1)}), Value(QString())},
        {"[1.5, 3.0]", "None", Value(List{Value(1.5), Value(3.0)}), Value()},
        {"(0, 10**12)", "'N.'", Value::tuple({Value(0), Value(qint64(1000000000000))}), Value("N.")},
        {"['a', '\\u6d4b']", "[True, False, []]", Value(List{Value("a"), Value(QString::fromUtf8("\u6d4b"))}),
         Value(List{Value(true), Value(false), Value(List{})})},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath("pytables.vlmmd");
        test::runPython(QStringLiteral("import sys, tables, numpy as np\n"
                                       "f = tables.open_file(sys.argv[1], 'w')\n"
                                       "g = f.create_group('/', 'rawdata')\n"
                                       "f.create_array(g, 'rawdata', np.arange(100.0))\n"
                                       "f.create_array(g, 'fitdata', np.zeros(100))\n"
                                       "a = g._v_attrs\n"
                                       "a.version = '3.1.0'; a.fs = 1000.0; a.unit = 'pA'; a.fitmode = 'manual'\n"
                                       "a.filename = 'x'; a.attrfilename = 'x.abf'\n"
                                       "a.attrRange = %1\n"
                                       "a.attrcomments = %2\n"
                                       "f.close()\n")
                            .arg(QLatin1String(c.range), QLatin1String(c.comments)),
                        {path});
        const ModelFileResult r = readModelFile(path);
        ASSERT_TRUE(r.model) << r.message.toStdString();
        EXPECT_EQ(r.model->attrinfo.at("Range"), c.wantRange) << c.range;
        EXPECT_EQ(r.model->attrinfo.at("comments"), c.wantComments) << c.comments;
        EXPECT_EQ(r.model->attrinfo.at("filename").toString(), "x.abf");
        // Saved again by this program, the values stay.
        r.model->savemodelv2(path);
        const ModelFileResult again = readModelFile(path);
        ASSERT_TRUE(again.model) << again.message.toStdString();
        EXPECT_EQ(again.model->attrinfo.at("Range"), c.wantRange) << c.range;
        EXPECT_EQ(again.model->attrinfo.at("comments"), c.wantComments) << c.comments;
    }
    // A file name that is no text (a number) is read in its text form, and the source
    // attributes after it are read as well: they were left at their defaults.
    {
        const QString path = dir.filePath("numberedname.vlmmd");
        test::runPython(QStringLiteral("import sys, tables, numpy as np\n"
                                       "f = tables.open_file(sys.argv[1], 'w')\n"
                                       "g = f.create_group('/', 'rawdata')\n"
                                       "f.create_array(g, 'rawdata', np.arange(100.0))\n"
                                       "f.create_array(g, 'fitdata', np.zeros(100))\n"
                                       "a = g._v_attrs\n"
                                       "a.version = '3.1.0'; a.fs = 1000.0; a.unit = 'pA'; a.fitmode = 'manual'\n"
                                       "a.filename = 5; a.attrfilename = 'x.abf'\n"
                                       "a.attrRange = [0.5, 2.5]\n"
                                       "a.attrcomments = 'note'\n"
                                       "f.close()\n"),
                        {path});
        const ModelFileResult r = readModelFile(path);
        ASSERT_TRUE(r.model) << r.message.toStdString();
        EXPECT_EQ(r.model->filename, "5");
        EXPECT_EQ(r.model->attrinfo.at("filename"), Value("x.abf"));
        EXPECT_EQ(r.model->attrinfo.at("Range"), Value(List{Value(0.5), Value(2.5)}));
        EXPECT_EQ(r.model->attrinfo.at("comments"), Value("note"));
    }
    // A comment of this program's own that reads like a pickle stays the text it is.
    auto m = rampModel(300);
    m->attrinfo["comments"] = QString("N.");
    const QString own = dir.filePath("own.vlmmd");
    m->savemodelv2(own);
    EXPECT_EQ(readModelFile(own).model->attrinfo.at("comments"), Value("N."));
}

// PyTables gives every group attributes of its own (CLASS, TITLE, VERSION, FILTERS):
// those of /signal are no signal records. An older-layout file without signals reads as a
// model without signals; a record PyTables pickled is refused as such, by its name.
TEST(ModelFile, PyTablesOlderLayoutGroupAttributesAreNoSignals)
{
    QTemporaryDir dir;
    const struct {
        const char *name, *records;
        const char *says;   // empty: read
    } cases[] = {
        {"nosignals", "", ""},
        {"pickledrecord", "s._v_attrs.signal0 = {'startindex': 1, 'stopindex': 5, 'name': 0, 'signal': None}\n",
         "the signal record 'signal0' is not plain signal data"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".vlmmd");
        test::runPython(QStringLiteral("import sys, tables, numpy as np\n"
                                       "f = tables.open_file(sys.argv[1], 'w')\n"
                                       "filters = tables.Filters(complib='blosc', complevel=9)\n"
                                       "g = f.create_group('/', 'rawdata', filters=filters)\n"
                                       "f.create_array(g, 'rawdata', np.arange(100.0))\n"
                                       "f.create_array(g, 'fitdata', np.zeros(100))\n"
                                       "a = g._v_attrs\n"
                                       "a.version = '3.0.6'; a.fs = 1000.0; a.unit = 'pA'; a.fitmode = 'manual'\n"
                                       "s = f.create_group('/', 'signal', filters=filters)\n"
                                       "%1"
                                       "f.close()\n")
                            .arg(QLatin1String(c.records)),
                        {path});
        const ModelFileResult r = readModelFile(path);
        EXPECT_TRUE(r.olderLayout) << c.name;
        if (!*c.says) {
            ASSERT_TRUE(r.model) << c.name << ": " << r.message.toStdString();
            EXPECT_EQ(r.model->size(), 0) << c.name;
            EXPECT_EQ(r.model->datasize(), 100) << c.name;
            const std::optional<OlderLayoutSignals> older = readOlderLayoutSignals(path);
            ASSERT_TRUE(older) << c.name;
            EXPECT_TRUE(older->datalist.empty()) << c.name;
        } else {
            EXPECT_FALSE(r.model) << c.name;
            EXPECT_TRUE(r.message.contains(QLatin1String(c.says))) << c.name << ": " << r.message.toStdString();
        }
    }
}
