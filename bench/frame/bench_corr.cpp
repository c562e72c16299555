// bench_corr: the correlation matrices of the table window's "Corr" (frame::corr) on 8
// float64 columns of N rows (default 10^6; nothing missing), Pearson, Spearman and
// Kendall, against pandas' DataFrame.corr on the same numbers in the same run: the time
// of one call and the peak memory it adds beside the columns.
//
//     bench_corr [rows] [pearson|spearman|kendall ...] [missing]
//
// With "missing", column c lacks the value of every (7 + c)th row, so that each pair is
// ranked over its own rows. The numbers are uniform in [c, c + 1) for column c, written raw to a temporary file
// that NumPy reads, so both sides see the same values; the largest difference of the
// two matrices is printed with each row.
#include "../benchsupport.h"
#include "frame/stats.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cmath>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    QStringList methods;
    bool missing = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "missing") == 0) missing = true;
        else methods << QString::fromLatin1(argv[i]);
    }
    if (methods.isEmpty()) methods = {QStringLiteral("pearson"), QStringLiteral("spearman"), QStringLiteral("kendall")};
    constexpr int k = 8;
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    std::vector<double> all;
    all.reserve(size_t(rows) * k);
    std::uint64_t state = 1;
    for (int c = 0; c < k; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (double &x : v) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            x = double(state >> 11) / 9007199254740992.0 + c;
        }
        if (missing)
            for (size_t i = 0; i < v.size(); i += size_t(7 + c)) v[i] = std::nan("");
        all.insert(all.end(), v.begin(), v.end());
        columns.emplace_back(frame::Scalar(QString(QChar(u'A' + c))), frame::ColumnInput(std::move(v)));
    }
    const frame::DataFrame df = frame::DataFrame::fromColumns(columns);
    columns.clear();
    QTemporaryFile raw;
    raw.open();
    raw.write(reinterpret_cast<const char *>(all.data()), qint64(all.size() * sizeof(double)));
    raw.flush();
    all = {};

    std::printf("%lld rows x %d float64 columns (%.0f MiB)%s, load %.1f\n", (long long)rows, k,
                double(rows) * k * 8 / 1048576.0, missing ? ", values missing" : "", bench::loadAverage());
    std::printf("  method      ours      peak added   pandas     peak      pandas/ours  max |diff|\n");
    for (const QString &method : methods) {
        bench::resetPeakMemory();
        const double before = bench::residentMiB();
        const auto t0 = std::chrono::steady_clock::now();
        const frame::DataFrame m = frame::corr(df, frame::corrMethod(method));
        const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double added = bench::peakMiB() - before;
        const QString prelude = QStringLiteral("import time, numpy as np, pandas as pd\n");
        const QString body = QStringLiteral("a = np.fromfile('%1').reshape(%2, %3)\n"
                                            "df = pd.DataFrame({chr(65 + c): a[c] for c in range(%2)})\n"
                                            "t = time.perf_counter(); r = df.corr(method='%4'); best = time.perf_counter() - t\n"
                                            "r.values.tofile('%1.out')\n")
                                 .arg(raw.fileName())
                                 .arg(k)
                                 .arg(rows)
                                 .arg(method);
        const auto [pandas, pandasPeak] = bench::runPythonPeer(prelude, body);
        QFile out(raw.fileName() + QStringLiteral(".out"));
        double diff = std::nan("");
        if (out.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = out.readAll();
            const auto *ref = reinterpret_cast<const double *>(bytes.constData());
            if (bytes.size() == qsizetype(k * k * sizeof(double))) {
                diff = 0;
                for (int i = 0; i < k; ++i)
                    for (int j = 0; j < k; ++j) diff = std::max(diff, std::fabs(m.iat(i, j).toDouble() - ref[i * k + j]));
            }
            out.remove();
        }
        std::printf("  %-9s %8.2f s  %8.0f MiB  %8.2f s  %8.0f MiB  %8.1f     %.2g\n", qPrintable(method), ours, added, pandas,
                    pandasPeak, pandas / ours, diff);
        std::fflush(stdout);
    }
    return 0;
}
