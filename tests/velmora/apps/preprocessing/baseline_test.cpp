/*
 * Drives the baseline estimator from outside: it is built from spans over x and y plus a shared
 * parameter record, run() is called, and resultsignal answers with a list of a success flag
 * followed by the baseline or an error text. ProbeEstimator adds a family of fake methods whose
 * calls are logged in the list behind calls(), so the tests can see how a trace was cut and what
 * was passed on. That log is shared by the whole program, so a test that counts calls has to clear
 * it first. The spans are views, so a trace must outlive its estimator. The catalogue tests read
 * the method tables without running a fit.
 */
#include "velmora/apps/preprocessing/baseline.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace velmora;

namespace {

// A method that records how it was called and answers 2 y.
struct Call {
    // Length of the y span received, which tells a segment from the whole trace.
    size_t size;
    // True when x_data was passed at all, even if it was passed as nothing; given without values
    // is therefore a state of its own.
    bool xGiven;
    bool xHasValues;
    // The first x value, or -1.0 when x carries no values. The ramps start at 0 and rise, so -1.0
    // cannot be mistaken for a sample.
    double firstX;
    // What is left of the record once the estimator has taken its own entries out.
    Record kwargs;
};
// The static is built on first use and lives until the program ends, so entries from one test or
// case are still there in the next.
std::vector<Call> &calls()
{
    static std::vector<Call> c;
    return c;
}

// Doubling makes the joined result easy to check: however the trace was cut, sample i must come
// back as 2 y[i], so a lost, repeated or misplaced segment shows up.
baseline::Result probe(std::span<const double> y, const baseline::XArg &x, const Record &kw)
{
    // hasValues() is asked before values()[0] is read, so a call without x is recorded and not
    // indexed.
    calls().push_back({y.size(), x.given(), x.hasValues(), x.hasValues() ? x.values()[0] : -1.0, kw});
    baseline::Result r;
    for (double v : y) r.baseline.push_back(2.0 * v);
    return r;
}

// Answers half as many values as it was given, 50 for 100 samples, which the estimator has to turn
// into a failure.
baseline::Result shortResult(std::span<const double> y, const baseline::XArg &, const Record &)
{
    baseline::Result r;
    r.baseline.assign(y.size() / 2, 0.0);
    return r;
}

// The estimator with a test family "test" next to the catalogue.
class ProbeEstimator : public Vlmbaseline {
public:
    using Vlmbaseline::Vlmbaseline;
    // Extends the table of the base class, so the real families stay reachable through the same
    // estimator. The probes are found because the lookup goes through this virtual method.
    BaselineCatalogue fitfunc() const override
    {
        BaselineCatalogue c = Vlmbaseline::fitfunc();
        BaselineTable t;
        // The list holds the parameters a method declares. "withx" and "nox" share one function
        // and differ in x_data alone, so a difference in what the probe records comes from the
        // declaration.
        t.insert("withx", baseline::Method{"withx", &probe, {"x_data", "lam"}});
        t.insert("nox", baseline::Method{"nox", &probe, {"lam"}});
        t.insert("short", baseline::Method{"short", &shortResult, {"x_data"}});
        c.insert("test", t);
        return c;
    }
};

struct Trace {
    NumArray x, y;
};

// y[i] = i makes a sample's value its own index; x rises from 0 in steps of 0.001.
Trace ramp(size_t n)
{
    Trace t;
    for (size_t i = 0; i < n; ++i) {
        t.x.push_back(0.001 * double(i));
        t.y.push_back(double(i));
    }
    return t;
}

// The three fixed entries choose segment length, family and method; extra is merged in and ends up
// as the method's keywords. The record is shared so that a test can look at it after run() has
// taken entries out.
std::shared_ptr<Record> record(qint64 segment, const QString &family, const QString &func, Record extra = {})
{
    auto r = std::make_shared<Record>(Record{{"segment", segment}, {"method", family}, {"func", func}});
    r->update(extra);
    return r;
}

List runOnce(Vlmbaseline &est)
{
    // The spy has to exist before run(). The call is direct and the signal is recorded by the time
    // it returns, so no event loop is needed.
    QSignalSpy spy(&est, &Vlmbaseline::resultsignal);
    est.run();
    EXPECT_EQ(spy.count(), 1);
    // EXPECT_EQ does not leave the function, so the count is tested again before the first
    // emission is read.
    if (spy.count() != 1) return {};
    return spy.at(0).at(0).value<List>();
}

} // namespace

// The keys are compared as ordered lists, so a method that changes its place within a family fails
// just like one that is added or removed.
TEST(BaselineCatalogue, FamiliesAndMethodsInOrder)
{
    const BaselineCatalogue c = Vlmbaseline::funcs();
    EXPECT_EQ(c.keys(), QStringList({"poly", "whittaker", "morphological", "spline", "smooth", "classification"}));
    EXPECT_EQ(c["poly"].keys(),
              QStringList({"poly", "modpoly", "imodpoly", "penalized_poly", "loess", "quant_reg", "goldindec"}));
    EXPECT_EQ(c["whittaker"].keys(),
              QStringList({"asls", "iasls", "airpls", "arpls", "drpls", "iarpls", "aspls", "psalsa", "derpsalsa"}));
    EXPECT_EQ(c["morphological"].keys(),
              QStringList({"mpls", "mor", "imor", "mormol", "amormol", "rolling_ball", "mwmv", "tophat",
                           "mpspline", "jbcd"}));
    EXPECT_EQ(c["spline"].keys(),
              QStringList({"mixture_model", "irsqr", "corner_cutting", "pspline_asls", "pspline_iasls",
                           "pspline_airpls", "pspline_arpls", "pspline_drpls", "pspline_iarpls",
                           "pspline_aspls", "pspline_psalsa", "pspline_derpsalsa"}));
    EXPECT_EQ(c["smooth"].keys(), QStringList({"noise_median", "snip", "swima", "ipsa", "ria"}));
    EXPECT_EQ(c["classification"].keys(),
              QStringList({"dietrich", "golotvin", "std_distribution", "fastchrom", "cwt_br", "fabc"}));
    // The family sizes add up to 7 + 9 + 10 + 12 + 5 + 6 = 49.
    int total = 0;
    for (const QString &f : c.keys()) {
        total += c[f].size();
        for (const QString &m : c[f].keys()) {
            // A method carries its name a second time beside the key it is stored under, and the
            // two must agree.
            EXPECT_EQ(c[f][m].name, m);
            EXPECT_TRUE(c[f][m].declares("x_data")) << m.toStdString();
        }
    }
    EXPECT_EQ(total, 49);
    // Comparing function pointers ties two of the names to the code that does the work.
    EXPECT_EQ(c["whittaker"]["asls"].function, &baseline::whittaker::asls);
    EXPECT_EQ(c["poly"]["poly"].function, &baseline::polynomial::poly);
}

TEST(BaselineCatalogue, MiscStandsOutsideAndReadsAreIndependent)
{
    Vlmbaseline est;
    const BaselineTable misc = est.misc_baseline();
    EXPECT_EQ(misc.keys(), QStringList({"beads"}));
    EXPECT_EQ(misc["beads"].function, &baseline::misc::beads);
    EXPECT_THROW(est.fitfunc()["misc"], KeyError);
    EXPECT_THROW(est.fitfunc()["whittaker"]["beads"], KeyError);

    // Removing a family, and a method inside a nested table, must not reach the next catalogue: a
    // shallow copy would leave second with 11 spline methods.
    BaselineCatalogue first = Vlmbaseline::funcs();
    first["spline"].remove("mixture_model");
    first.remove("poly");
    const BaselineCatalogue second = Vlmbaseline::funcs();
    EXPECT_EQ(second.size(), 6);
    EXPECT_EQ(second["spline"].size(), 12);
    EXPECT_EQ(second["spline"].keys().front(), "mixture_model");
}

// Segments of s samples are cut from the front and the last one takes the rest, so it holds from s
// + 1 to 2 s samples. With s = 300, 1000 samples give 300, 300, 400, and 1200 give 300, 300, 600
// and not four equal parts.
TEST(BaselineEstimator, SplitgroupSegmentRule)
{
    struct Case {
        size_t n;
        qint64 s;
        std::vector<size_t> sizes;
    };
    const std::vector<Case> cases = {
        {1000, 300, {300, 300, 400}},
        {1200, 300, {300, 300, 600}},
        {601, 300, {300, 301}},
        {2000, 500, {500, 500, 1000}},
        {1999, 500, {500, 500, 999}},
    };
    for (const Case &c : cases) {
        const Trace t = ramp(c.n);
        Vlmbaseline est(std::span<const double>(t.x), std::span<const double>(t.y));
        // splitgroup() takes the segment length from nums. A run fills it from the record; calling
        // splitgroup() alone means setting it by hand.
        est.nums = c.s;
        const auto [xs, ys] = est.splitgroup();
        // Has to stop the test on a mismatch, because the loop indexes c.sizes by segment number.
        ASSERT_EQ(ys.size(), c.sizes.size()) << c.n;
        size_t start = 0;
        for (size_t k = 0; k < ys.size(); ++k) {
            EXPECT_EQ(ys[k].size(), c.sizes[k]) << c.n << " segment " << k;
            EXPECT_EQ(xs[k].size(), c.sizes[k]);
            // views of the stored arrays, in trace order
            EXPECT_EQ(ys[k].data(), t.y.data() + start);
            EXPECT_EQ(xs[k].data(), t.x.data() + start);
            start += c.sizes[k];
        }
        // The running start ends at n when the segments cover the trace without a gap.
        EXPECT_EQ(start, c.n);
    }
    const Trace t = ramp(600);
    Vlmbaseline whole(std::span<const double>(t.x), std::span<const double>(t.y));
    whole.nums = 300;
    EXPECT_THROW(whole.splitgroup(), ValueError);   // N = 2 s: not segmented
}

// A run segments when s is positive and n is greater than 2 s; otherwise the method gets the whole
// trace in one call. Either way the answer is one baseline of length n.
TEST(BaselineEstimator, SegmentedAndWholeFits)
{
    struct Case {
        size_t n;
        qint64 segment;
        std::vector<size_t> calls;
    };
    const std::vector<Case> cases = {
        {1000, 300, {300, 300, 400}},
        {1200, 300, {300, 300, 600}},
        {600, 300, {600}},      // N = 2 s exactly: whole
        {601, 300, {300, 301}},  // N = 2 s + 1: two segments
        {500, 0, {500}},
        {500, -3, {500}},
    };
    for (const Case &c : cases) {
        calls().clear();
        const Trace t = ramp(c.n);
        // The test keeps its own pointer to the record to see what the run left in it.
        auto parm = record(c.segment, "test", "withx", {{"lam", 5}});
        ProbeEstimator est(std::span<const double>(t.x), std::span<const double>(t.y), parm);
        const List result = runOnce(est);
        ASSERT_EQ(result.size(), 2u);
        ASSERT_TRUE(result[0].toBool()) << result[1].repr().toStdString();
        const NumArray &b = result[1].toArray();
        ASSERT_EQ(b.size(), c.n);
        // Exact comparison holds because doubling these small whole numbers does not round.
        for (size_t i = 0; i < c.n; ++i) ASSERT_EQ(b[i], 2.0 * t.y[i]);
        // The joined values look the same however often the method ran, so the number of calls is
        // checked separately.
        ASSERT_EQ(calls().size(), c.calls.size()) << c.n << " " << c.segment;
        size_t start = 0;
        for (size_t k = 0; k < calls().size(); ++k) {
            EXPECT_EQ(calls()[k].size, c.calls[k]);
            EXPECT_TRUE(calls()[k].xHasValues);
            // x must be cut at the same places as y: with 601 samples and s = 300 the second call
            // starts at x[300].
            EXPECT_DOUBLE_EQ(calls()[k].firstX, t.x[start]);
            // the remaining entries are the keywords, unchanged
            EXPECT_TRUE(calls()[k].kwargs.identical(Record{{"lam", 5}}));
            start += c.calls[k];
        }
        // nums keeps the number as the record gave it, -3 included; it is not raised to 0.
        EXPECT_EQ(est.nums, c.segment);
        EXPECT_TRUE(parm->identical(Record{{"lam", 5}}));   // the caller's record lost the three keys
    }
}

TEST(BaselineEstimator, XValuesOnlyForMethodsThatDeclareThem)
{
    const Trace t = ramp(50);
    calls().clear();
    // x is available here, but a method that does not declare x_data must not be handed it.
    ProbeEstimator nox(std::span<const double>(t.x), std::span<const double>(t.y), record(0, "test", "nox"));
    ASSERT_TRUE(runOnce(nox)[0].toBool());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_FALSE(calls()[0].xGiven);

    // x absent, whole trace: the method is given x_data as nothing and succeeds
    calls().clear();
    ProbeEstimator noData(std::nullopt, std::span<const double>(t.y), record(0, "test", "withx"));
    ASSERT_TRUE(runOnce(noData)[0].toBool());
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_TRUE(calls()[0].xGiven);
    EXPECT_FALSE(calls()[0].xHasValues);

    // x absent while segmenting: failure, nothing partial
    calls().clear();
    // 50 samples with s = 10 have to be split, and splitting needs x. The run fails before the
    // first segment is fitted, which the empty log shows.
    ProbeEstimator seg(std::nullopt, std::span<const double>(t.y), record(10, "test", "withx"));
    const List r = runOnce(seg);
    EXPECT_FALSE(r[0].toBool());
    EXPECT_TRUE(r[1].toString().contains("xdata")) << r[1].toString().toStdString();
    EXPECT_TRUE(calls().empty());
}

TEST(BaselineEstimator, RealMethodOnWorkerThread)
{
    // exponential drift with two peaks; asls recovers the drift
    const size_t n = 4000;
    Trace t;
    NumArray truth;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (size_t i = 0; i < n; ++i) {
        const double b = 1.0 + 4.0 * std::exp(-double(i) / 1500.0);
        // Peaks at samples 1000 and 2500 with a width of 15 samples, far narrower than the drift
        // with its decay length of 1500, so a stiff fit can pass beneath them.
        const double p1 = (double(i) - 1000.0) / 15.0, p2 = (double(i) - 2500.0) / 15.0;
        truth.push_back(b);
        t.x.push_back(double(i) * 1e-4);
        t.y.push_back(b + 8.0 * std::exp(-0.5 * p1 * p1) + 8.0 * std::exp(-0.5 * p2 * p2) + noise(rng));
    }
    auto parm = record(0, "whittaker", "asls", {{"lam", 10000000}, {"p", 0.01}, {"diff_order", 2}, {"max_iter", 250}});
    QThread thread;
    auto *est = new Vlmbaseline(std::span<const double>(t.x), std::span<const double>(t.y), parm);
    // An object with a parent cannot be moved, so est has none and is deleted by hand. The started
    // signal is emitted in the new thread, where est now lives, so run() executes there.
    est->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, est, &Vlmbaseline::run);
    QObject receiver;
    List received;
    bool onGuiThread = false;
    // With receiver as context the lambda is queued to the thread receiver lives in. received is
    // thus written and read by one thread and needs no lock; without the context the lambda would
    // run in the worker.
    QObject::connect(est, &Vlmbaseline::resultsignal, &receiver, [&](const List &r) {
        received = r;
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    thread.start();
    // qWaitFor() processes events while it waits, which is what delivers the queued answer. It
    // gives up after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 20000));
    thread.quit();
    thread.wait();
    // Deleted after wait() has returned, when the worker can no longer be inside one of its
    // methods.
    delete est;
    ASSERT_EQ(received.size(), 2u);
    ASSERT_TRUE(received[0].toBool()) << received[1].repr().toStdString();
    EXPECT_TRUE(onGuiThread);
    const NumArray &b = received[1].toArray();
    ASSERT_EQ(b.size(), n);
    double worst = 0.0;
    // Judges samples 200 to 3799 and leaves out both ends. Adding to i, not subtracting from n,
    // keeps the unsigned arithmetic from wrapping.
    for (size_t i = 200; i + 200 < n; ++i) worst = std::max(worst, std::fabs(b[i] - truth[i]));
    EXPECT_LT(worst, 0.25);
}

// Whatever goes wrong in a run has to arrive as one signal with false and a text, not as an
// exception. textPart is the piece of that text which identifies the cause.
TEST(BaselineEstimator, EveryFailureIsAnswered)
{
    const Trace t = ramp(100);
    const auto ys = std::span<const double>(t.y);
    const auto xs = std::span<const double>(t.x);
    struct Case {
        const char *what;
        std::shared_ptr<Record> parm;
        const char *textPart;
    };
    // The estimator supplies x_data itself to a method that declares it, so the same key in the
    // record is a second value. "misc" and "beads" do exist, but outside the tables the lookup
    // reads.
    const std::vector<Case> cases = {
        {"unknown keyword", record(0, "whittaker", "asls", {{"foo", 1}}), "foo"},
        {"bad value", record(0, "whittaker", "asls", {{"p", 2.0}}), "p must be between 0 and 1"},
        {"x_data twice", record(0, "whittaker", "asls", {{"x_data", NumArray(100, 0.0)}}), "multiple values"},
        {"missing func", std::make_shared<Record>(Record{{"segment", 0}, {"method", "whittaker"}}), "func"},
        {"missing segment", std::make_shared<Record>(Record{{"method", "whittaker"}, {"func", "asls"}}), "segment"},
        {"unknown family", record(0, "misc", "beads"), "misc"},
        {"unknown method", record(0, "whittaker", "beads"), "beads"},
        {"absent record", nullptr, "parm"},
        {"short result", record(0, "test", "short"), "returned"},
    };
    for (const Case &c : cases) {
        ProbeEstimator est(xs, ys, c.parm);
        const List r = runOnce(est);
        ASSERT_EQ(r.size(), 2u) << c.what;
        EXPECT_FALSE(r[0].toBool()) << c.what;
        EXPECT_TRUE(r[1].toString().contains(c.textPart)) << c.what << ": " << r[1].toString().toStdString();
    }
    // ydata absent
    Vlmbaseline noY(xs, std::nullopt, record(0, "whittaker", "asls"));
    EXPECT_FALSE(runOnce(noY)[0].toBool());
}

// A run takes segment, method and func out of the record, so the same record does not serve twice:
// the next run needs one that holds the three entries again.
TEST(BaselineEstimator, SecondRunAnswersWithTheMissingKey)
{
    const Trace t = ramp(200);
    Vlmbaseline est(std::span<const double>(t.x), std::span<const double>(t.y), record(0, "poly", "poly"));
    ASSERT_TRUE(runOnce(est)[0].toBool());
    const List again = runOnce(est);
    EXPECT_FALSE(again[0].toBool());
    EXPECT_TRUE(again[1].toString().contains("segment"));
}
