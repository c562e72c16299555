// The Levenberg-Marquardt driver against MINPACK's own lmdif (cminpack, the C version
// of the routine SciPy calls): on each problem of the table both stop with the same
// info code after the same evaluations, at the same point to rounding. The table
// reaches what ordinary fits do not: the evaluation limit, a singular Jacobian, a
// column of zeros (a parameter that changes nothing, as at a bound of lmfit's
// transform), an exact fit, and long data factored in row blocks side by side.
#include "fit/leastsq.h"
#include "fit/lmdif.h"

#include <cminpack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace velmora::fit;

namespace {

using Residuals = std::function<void(const double *x, double *f)>;

struct Case {
    std::string name;
    std::size_t m;
    std::vector<double> start;
    Residuals f;
    long maxfev = 2000;
    // Where the Jacobian is singular the point along its null space is rounding's
    // choice: only the sum of squares is compared.
    bool determined = true;
    // Where every step leaves only rounding's residue (a fit that goes to 0), the
    // steps and their number are rounding's: the fit must end in success at the same
    // point, whichever test stops it.
    bool sameSteps = true;
};

class Counted final : public LmProblem {
public:
    explicit Counted(const Residuals &f) : f_(f) {}
    bool residuals(const double *x, double *f) override
    {
        f_(x, f);
        return true;
    }

private:
    const Residuals &f_;
};

int viaMinpack(void *p, int, int, const double *x, double *fvec, int)
{
    (*static_cast<const Residuals *>(p))(x, fvec);
    return 0;
}

struct Stop {
    int info;
    long nfev;
    std::vector<double> x;
    double chisqr;
};

double chisqrAt(const Case &c, const std::vector<double> &x)
{
    std::vector<double> f(c.m);
    c.f(x.data(), f.data());
    double s = 0;
    for (double v : f)
        s += v * v;
    return s;
}

Stop minpack(const Case &c)
{
    const int m = int(c.m), n = int(c.start.size());
    std::vector<double> x = c.start, fvec(c.m), diag(n), fjac(c.m * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(c.m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    const int info = lmdif(viaMinpack, const_cast<Residuals *>(&c.f), m, n, x.data(), fvec.data(), 1.49012e-08,
                           1.49012e-08, 0.0, int(c.maxfev), 0.0, diag.data(), 1, 100.0, 0, &nfev, fjac.data(), m,
                           ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    return {info, nfev, x, chisqrAt(c, x)};
}

Stop ours(const Case &c)
{
    Counted problem(c.f);
    std::vector<double> x = c.start;
    LmControl control;
    control.maxfev = c.maxfev;
    Lmdif solver;
    const Lmdif::Outcome out = solver.solve(problem, c.m, x.size(), x.data(), control);
    return {out.info, out.nfev, x, chisqrAt(c, x)};
}

// y = a exp(-(t - c)² / (2 s²)) + b t + d at m points of [-5, 5], with a ripple.
Residuals gaussianOnLine(std::size_t m)
{
    return [m](const double *x, double *f) {
        for (std::size_t i = 0; i < m; ++i) {
            const double t = -5 + 10.0 * double(i) / double(m - 1);
            const double y = 3 * std::exp(-(t - 0.5) * (t - 0.5) / 1.28) + 0.05 * t + 0.2 + 0.02 * std::sin(12.3 * double(i));
            const double u = (t - x[1]) / x[2];
            f[i] = x[0] * std::exp(-0.5 * u * u) + x[3] * t + x[4] - y;
        }
    };
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    out.push_back({"Rosenbrock", 2, {-1.2, 1.0}, [](const double *x, double *f) {
                       f[0] = 10 * (x[1] - x[0] * x[0]);
                       f[1] = 1 - x[0];
                   }});
    out.push_back({"Box three-dimensional", 10, {0.0, 10.0, 20.0}, [](const double *x, double *f) {
                       for (int i = 0; i < 10; ++i) {
                           const double t = 0.1 * (i + 1);
                           f[i] = std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(-10 * t));
                       }
                   }});
    out.push_back({"Freudenstein-Roth, a local minimum", 2, {0.5, -2.0}, [](const double *x, double *f) {
                       f[0] = -13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1];
                       f[1] = -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1];
                   }});
    out.push_back({"evaluation limit", 2, {-1.2, 1.0},
                   [](const double *x, double *f) {
                       f[0] = 10 * (x[1] - x[0] * x[0]);
                       f[1] = 1 - x[0];
                   },
                   12});
    out.push_back({"singular Jacobian: only the sum counts", 20, {1.0, 2.0, 0.5}, [](const double *x, double *f) {
                       for (int i = 0; i < 20; ++i)
                           f[i] = (x[0] + x[1]) * i + x[2] * x[2] - (3.5 * i + 1 + 0.1 * std::cos(i));
                   },
                   2000, false});
    out.push_back({"a column of zeros: one value changes nothing", 15, {2.0, 7.0, 0.3},
                   [](const double *x, double *f) {
                       for (int i = 0; i < 15; ++i)
                           f[i] = x[0] * std::exp(-x[2] * i) - (1.5 * std::exp(-0.2 * i) + 0.01 * std::sin(i));
                   }});
    out.push_back({"exact fit at the start", 8, {2.0, -1.0}, [](const double *x, double *f) {
                       for (int i = 0; i < 8; ++i)
                           f[i] = x[0] * i + x[1] - (2.0 * i - 1.0);
                   }});
    // Fits that reach values near 0: their forward steps fall below 1 / DBL_MAX, where
    // a reciprocal of the step is inf.
    for (const double level : {0.0, 1e-310}) {
        const std::string at = level == 0 ? " of zeros" : " of 1e-310";
        out.push_back({"a constant" + at, 21, {1.0},
                       [level](const double *x, double *f) {
                           for (int i = 0; i < 21; ++i)
                               f[i] = x[0] - level;
                       },
                       2000, true, false});
        out.push_back({"a line" + at, 21, {1.0, 1.0},
                       [level](const double *x, double *f) {
                           for (int i = 0; i < 21; ++i)
                               f[i] = x[0] * (0.5 * i) + x[1] - level;
                       },
                       2000, true, false});
    }
    out.push_back({"Gaussian on a line, short", 1000, {2.5, 0.3, 1.0, 0.0, 0.1}, gaussianOnLine(1000)});
    out.push_back({"Gaussian on a line, in row blocks", 9000, {2.5, 0.3, 1.0, 0.0, 0.1}, gaussianOnLine(9000)});
    out.push_back({"Gaussian on a line, blocks side by side", 120000, {2.5, 0.3, 1.0, 0.0, 0.1}, gaussianOnLine(120000)});
    return out;
}

}  // namespace

TEST(Lmdif, StopsAsMinpackDoesWithTheSameEvaluations)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Stop want = minpack(c), got = ours(c);
        // Convergence by ftol (1), xtol (2) or both (3): a test at its threshold may
        // fall either way by rounding. Every other code is the same.
        auto kind = [&c](int info) { return info >= 1 && info <= (c.sameSteps ? 3 : 4) ? 1 : info; };
        EXPECT_EQ(kind(got.info), kind(want.info)) << got.info << " " << want.info;
        EXPECT_NEAR(got.chisqr, want.chisqr, 1e-6 * std::max(1e-12, want.chisqr));
        if (!c.determined)
            continue;
        if (c.sameSteps) {
            EXPECT_NEAR(double(got.nfev), double(want.nfev), 1.0);
        }
        // xtol bounds the last step relative to the scaled norm of the whole x.
        double xnorm = 0;
        for (double v : want.x)
            xnorm += v * v;
        const double tolerance = 1e-7 * std::max(1.0, std::sqrt(xnorm));
        for (std::size_t k = 0; k < c.start.size(); ++k)
            EXPECT_NEAR(got.x[k], want.x[k], tolerance) << k;
    }
}

TEST(Lmdif, RefusesImproperInputWithoutEvaluating)
{
    long calls = 0;
    const Residuals f = [&](const double *, double *r) {
        ++calls;
        r[0] = 0;
    };
    Counted problem(f);
    double x[2] = {1, 2};
    Lmdif solver;
    LmControl limitless;
    EXPECT_EQ(solver.solve(problem, 1, 2, x, limitless).info, 0);   // fewer points than values; no limit
    LmControl control;
    control.maxfev = 10;
    control.ftol = -1;
    EXPECT_EQ(solver.solve(problem, 2, 2, x, control).info, 0);
    EXPECT_EQ(calls, 0);
}

TEST(Lmdif, NormIsExactWhereSquaresOverflowOrUnderflow)
{
    const struct {
        std::vector<double> v;
        double norm;
    } table[] = {
        {{3.0, 4.0}, 5.0},
        {{3e200, 4e200}, 5e200},
        {{3e-200, 4e-200}, 5e-200},
        {{1e-320, 0.0}, 1e-320},
        {{}, 0.0},
    };
    for (const auto &row : table)
        EXPECT_NEAR(Lmdif::enorm(row.v.size(), row.v.data()), row.norm, 1e-15 * row.norm);
    const double withNan[] = {1.0, std::nan("")};
    EXPECT_TRUE(std::isnan(Lmdif::enorm(2, withNan)));
}

// A parameter started on its bound has (to rounding) no slope in lmfit's transform:
// its column of the Jacobian is next to zero, the fit moves the others and leaves it.
TEST(LeastSq, StartOnABoundKeepsThatParameterAndFitsTheOthers)
{
    Parameters p;
    p.add("a", 2.0);
    p.add("k", 0.5, true, 0.5, 3.0);
    const ResidualFn f = [](std::span<const double> v, std::span<double> r) {
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = v[0] * std::exp(-v[1] * double(i) / 10.0) - 1.7 * std::exp(-0.5 * double(i) / 10.0);
    };
    const Result r = leastsq(f, p, 30);
    EXPECT_TRUE(r.success) << r.message;
    EXPECT_NEAR(r.params.value("k"), 0.5, 1e-9);
    EXPECT_NEAR(r.params.value("a"), 1.7, 1e-6);
}

// Residuals that are not finite numbers give MINPACK a NaN gradient, which its gtol test
// takes for 0: it reports convergence (info 4) at the start. The driver stops instead and
// says where: a residual at the start (-2), or the Jacobian's column of a value whose
// step leaves the residuals' domain (-3).
TEST(Lmdif, NonFiniteResidualsStopTheFitAndSayWhere)
{
    const struct {
        const char *name;
        Residuals f;
        int info;
        long badResidual;
        int badParameter;
    } table[] = {
        // a log(t - b) at b = 0.5 over t = 0, 0.5, 1, ...: not defined at the first two points
        {"start",
         [](const double *x, double *r) {
             for (int i = 0; i < 6; ++i)
                 r[i] = x[0] * std::log(0.5 * i - x[1]) - std::log(0.5 * i + 1);
         },
         -2, 0, -1},
        {"infinite start",
         [](const double *x, double *r) {
             for (int i = 0; i < 6; ++i)
                 r[i] = x[0] / (i - 3.0) + x[1];
         },
         -2, 3, -1},
        // sqrt(-b) at b = 0 is finite; the forward step of b is not
        {"Jacobian",
         [](const double *x, double *r) {
             for (int i = 0; i < 6; ++i)
                 r[i] = x[0] * i + std::sqrt(-x[1]) - 2.0 * i;
         },
         -3, -1, 1},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        Counted problem(row.f);
        double x[2] = {1.0, row.info == -3 ? 0.0 : 0.5};
        LmControl control;
        control.maxfev = 600;
        Lmdif solver;
        const Lmdif::Outcome out = solver.solve(problem, 6, 2, x, control);
        EXPECT_EQ(out.info, row.info);
        EXPECT_EQ(out.badResidual, row.badResidual);
        EXPECT_EQ(out.badParameter, row.badParameter);
        EXPECT_LE(out.nfev, 3);
        EXPECT_EQ(x[1], row.info == -3 ? 0.0 : 0.5);   // left where it was
    }
}

// A problem that takes some Jacobian columns while it evaluates a trial step (as a sum
// of curve shapes takes its cheap parts' columns): the driver must hand them back as
// ready only for the point the next Jacobian is taken at, that is after the trial was
// taken, and only those that trial took; the fit must come out as the plain problem's,
// bit for bit: the same info, evaluations and point. Rosenbrock's and Box's fits
// reject trial steps. The same again with the Jacobian given by rows, which long data
// factor block by block as they come (and whose trials are then offered no columns).
TEST(Lmdif, ColumnsTakenWithATrialStepGiveTheSameFit)
{
    class TakesInTrials final : public LmProblem {
    public:
        TakesInTrials(const Residuals &f, std::size_t m, std::size_t n, bool byRows)
            : f_(f), m_(m), taken_(n), byRows_(byRows) {}
        bool residuals(const double *x, double *f) override
        {
            f_(x, f);
            ++evaluations;
            return true;
        }
        bool trialResiduals(const double *x, double *f, int k, const double *const *xs, double *const *fs,
                            const double *hs, bool *ready) override
        {
            residuals(x, f);
            ++trials_;
            for (int j = 0; j < k; ++j) {
                taken_[std::size_t(j)].clear();
                if ((j + trials_) % 2)
                    continue;   // every other column, the others at the next trial
                f_(xs[j], fs[j]);
                const double s = 1.0 / hs[j];
                for (std::size_t i = 0; i < m_; ++i)
                    fs[j][i] = (fs[j][i] - f[i]) * s;
                taken_[std::size_t(j)].assign(xs[j], xs[j] + k);
                ready[j] = true;
            }
            return true;
        }
        bool columns(int k, const double *const *xs, double *const *fs, const double *f0, const double *hs,
                     bool &taken, const bool *ready) override
        {
            for (int j = 0; j < k; ++j) {
                if (ready && ready[j]) {
                    // Taken for this very probe, by the trial step that led here.
                    EXPECT_EQ(taken_[std::size_t(j)], std::vector<double>(xs[j], xs[j] + k)) << j;
                    ++readyColumns;
                    ++evaluations;
                    continue;
                }
                residuals(xs[j], fs[j]);
                const double s = 1.0 / hs[j];
                for (std::size_t i = 0; i < m_; ++i)
                    fs[j][i] = (fs[j][i] - f0[i]) * s;
            }
            taken = true;
            return true;
        }
        // By rows: the columns worked out here and handed out a block at a time.
        bool planColumns(int k, const double *const *xs, const double *f0, const double *hs, bool &planned) override
        {
            EXPECT_EQ(planned_.size(), 0u) << "a plan that was not ended";
            planned = byRows_;
            if (!byRows_)
                return true;
            planned_.assign(std::size_t(k), {});
            for (int j = 0; j < k; ++j) {
                std::vector<double> &column = planned_[std::size_t(j)];
                column.resize(m_);
                residuals(xs[j], column.data());
                const double s = 1.0 / hs[j];
                for (std::size_t i = 0; i < m_; ++i)
                    column[i] = (column[i] - f0[i]) * s;
            }
            return true;
        }
        void rows(std::size_t begin, std::size_t end, double *const *fs) override
        {
            EXPECT_LE(end, m_);
            for (std::size_t j = 0; j < planned_.size(); ++j)
                std::copy(planned_[j].begin() + std::ptrdiff_t(begin), planned_[j].begin() + std::ptrdiff_t(end), fs[j]);
            rowsGiven += long(end - begin);
        }
        void endRows() override
        {
            planned_.clear();
            ++plansEnded;
        }
        long evaluations = 0, readyColumns = 0, plansEnded = 0;
        std::atomic<long> rowsGiven{0};   // blocks are asked for from the driver's threads
        long trials() const { return trials_; }

    private:
        const Residuals &f_;
        std::size_t m_;
        std::vector<std::vector<double>> taken_;
        int trials_ = 0;
        bool byRows_;
        std::vector<std::vector<double>> planned_;
    };
    for (const Case &c : cases()) {
        if (!c.determined)
            continue;
        const Stop want = ours(c);
        for (const bool byRows : {false, true}) {
            SCOPED_TRACE(c.name + (byRows ? ", by rows" : ""));
            TakesInTrials problem(c.f, c.m, c.start.size(), byRows);
            std::vector<double> x = c.start;
            LmControl control;
            control.maxfev = c.maxfev;
            Lmdif solver;
            const Lmdif::Outcome out = solver.solve(problem, c.m, x.size(), x.data(), control);
            EXPECT_EQ(out.info, want.info);
            EXPECT_EQ(out.nfev, want.nfev);
            EXPECT_EQ(x, want.x);
            // Rows are asked for only where the Jacobian is factored in blocks, every
            // row of every Jacobian once, and each plan is ended; a problem that gives
            // rows is offered no columns with its trials.
            const long jacobians = (out.nfev - 1 - problem.trials()) / long(c.start.size());
            if (byRows && c.m >= 2048) {
                EXPECT_EQ(problem.rowsGiven.load(), jacobians * long(c.m));
                EXPECT_EQ(problem.plansEnded, jacobians);
                EXPECT_EQ(problem.readyColumns, 0);
            } else {
                EXPECT_EQ(problem.rowsGiven.load(), 0);
                if (want.nfev > long(c.start.size()) + 2) {
                    EXPECT_GT(problem.readyColumns, 0);
                }
            }
        }
    }
}
