// The ".vlmmd" model file of a long analysed recording:
//   bench_modelfile [samples] [folder]
// A float32 trace with a fit trace and one signal every 10^4 samples, each with a
// two-row result table, is saved (current layout) and read back; best of three each,
// with the file's size. The file is removed afterwards.
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

using namespace velmora;
using namespace velmora::nanoporestore;

// Builds one synthetic model in memory, then saves it and reads it back three times through the
// same path, keeping the fastest save and the fastest read separately. The exit code also serves
// as a check: it is 0 only if the last read returns as many signals as were put in.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 100'000'000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const QString path = QDir(folder).filePath(QStringLiteral("bench_modelfile.vlmmd"));

    SignalModel m;
    m.setFs(100000.0);
    std::vector<float> x(static_cast<size_t>(n));
    // A ramp from 100.00 to 100.96 that repeats every 97 samples.
    for (qint64 i = 0; i < n; ++i)
        x[size_t(i)] = float(100 + (i % 97) * 0.01);
    m.setRawdata(NdArray::fromVector(std::move(x)));
    m.resetfitdata();
    qint64 count = 0;
    // The margin of 1000 keeps each 300-sample signal inside the trace. With 10^8 samples the last
    // start is 99,995,000, which makes 10,000 signals; with 6000 samples or fewer there are none.
    for (qint64 s = 5000; s + 1000 < n; s += 10000, ++count) {
        auto rec = std::make_shared<SignalRecord>();
        rec->startindex = s;
        rec->stopindex = s + 300;
        rec->name = count;
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (const QString &name : head())
            cols.emplace_back(frame::Scalar(name),
                              frame::ColumnInput(std::vector<double>{name == u"signalLabel" ? double(count) : 1.0,
                                                                     name == u"signalLabel" ? double(count) : 2.0}));
        rec->signal = frame::DataFrame::fromColumns(cols);
        // The running number makes each key unique: signal0, signal1 and so on.
        m.set(QStringLiteral("signal%1").arg(count), SignalArray(rec));
    }

    double save = 1e300, read = 1e300;
    qint64 readSignals = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        m.savemodelv2(path);
        save = std::min(save, t.nsecsElapsed() / 1e9);
        t.restart();
        // Declared inside the loop, so one round's result is released before the next save starts.
        const ModelFileResult r = readModelFile(path);
        read = std::min(read, t.nsecsElapsed() / 1e9);
        if (!r.model) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        readSignals = r.model->size();
    }
    // The size has to be taken before the file is removed; a megabyte here is 10^6 bytes.
    const double mb = double(QFileInfo(path).size()) / 1e6;
    QFile::remove(path);
    std::printf("model file: %lld float32 samples, %lld signals, %.0f MB\n", (long long)n, (long long)count, mb);
    std::printf("save  %.3f s (%.0f MB/s)\n", save, mb / save);
    std::printf("read  %.3f s (%.0f MB/s), %lld signals back\n", read, mb / read, (long long)readSignals);
    return readSignals == count ? 0 : 1;
}
