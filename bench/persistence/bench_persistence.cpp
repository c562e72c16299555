// Saves and reopens a project of 4 folders, each with a 10^7-sample float32 channel
// and a 10^5 x 10 sheet, through the project file; then the same data through
// PyTables (the channels, as create_array) and pandas' HDF5 store (the sheets, Blosc
// level 9 blosclz), one data file and one table file per folder, timed inside Python
// (Debian's /usr/bin/python3) in the same run. Prints seconds, MB/s against the raw
// size of the data and the ratio. With a number of tables, each folder holds that
// many workbooks of the sheet (many small tables: `bench_persistence 1000 4 3 75`).
//
//     bench_persistence [samples] [rows] [repetitions] [tables per folder]
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"

#include "core/errors.h"
#include "core/json.h"
#include "frame/column.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>

using namespace velmora;

namespace {

// The script gets this count as an argument, so both sides write the same number of folders.
constexpr int kFolders = 4;
// The Python script repeats this width as a literal 10, in its reshape and in its column names, so
// the two must change together.
constexpr int kColumns = 10;

// Standard output carries a single JSON object, which main parses, so nothing else may be printed
// there. Old files are cleared before each clock starts. load() returns one flat list, the channel
// of a folder followed by its tables: with 3 books per is 4, so folder 1 has its channel at index
// 4 and its tables at 5 to 7.
const char *kPython = R"PY(
import json, os, sys, time
import numpy as np, pandas as pd, tables

raw, sheet, outdir = sys.argv[1], sys.argv[2], sys.argv[3]
reps, folders, books = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
x = np.fromfile(raw, dtype=np.float32)
v = np.fromfile(sheet, dtype=np.float64).reshape(-1, 10)
df = pd.DataFrame(v, columns=[chr(65 + i) for i in range(10)])
filters = tables.Filters(complib="blosc", complevel=9)
info = {"channelname": "Current", "unit": "pA", "offset": 0.0, "fs": 250000.0, "lowpassfilter": 10000.0}

def paths(k):
    return os.path.join(outdir, "py%d.vlmdat" % k), os.path.join(outdir, "py%d.vlmtbz" % k)

def save():
    for k in range(folders):
        data, table = paths(k)
        with tables.open_file(data, "w") as h:
            h.root._v_attrs["datalist"] = ["Data1"]
            item = h.create_group("/", "Data1", filters=filters)
            item._v_attrs["vlmtype"] = "sampleData"
            sweep = h.create_group(item, "sweep0", filters=filters)
            h.create_array(sweep, "Current", x)
            sweep._v_attrs["Current"] = info
        with pd.HDFStore(table, "w", complevel=9, complib="blosc:blosclz") as st:
            for b in range(books):
                st.put("Table%d/Sheet1/df" % (b + 1), df)

def load():
    out = []
    for k in range(folders):
        data, table = paths(k)
        with tables.open_file(data, "r") as h:
            out.append(h.root.Data1.sweep0.Current.read())
        with pd.HDFStore(table, "r") as st:
            out.extend(st.get("Table%d/Sheet1/df" % (b + 1)) for b in range(books))
    return out

def clear():
    for k in range(folders):
        for p in paths(k):
            if os.path.exists(p):
                os.remove(p)

best_w = best_r = float("inf")
ok = True
for _ in range(reps):
    clear()
    t = time.perf_counter(); save(); best_w = min(best_w, time.perf_counter() - t)
    t = time.perf_counter(); back = load(); best_r = min(best_r, time.perf_counter() - t)
    per = books + 1
    ok = ok and all(np.array_equal(back[per * k], x) and all(t.equals(df) for t in back[per * k + 1:per * k + per])
                    for k in range(folders))
    del back
size = sum(os.path.getsize(p) for k in range(folders) for p in paths(k))
clear()
print(json.dumps({"save": best_w, "load": best_r, "bytes": size, "ok": bool(ok)}))
)PY";

double seconds(const std::function<void()> &f)
{
    // The steady clock is not moved by changes of the system time. If f throws, no time is
    // returned and the caller's best time stays as it was.
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A current trace: baseline, drift, white noise and blockade events, quantised.
std::vector<float> makeSignal(size_t n, std::uint64_t seed)
{
    std::vector<float> x(n);
    std::mt19937_64 rng(seed);
    std::normal_distribution<float> noise(0.0f, 8.0f);
    std::uniform_int_distribution<size_t> gap(2000, 40000), width(50, 2000);
    // With end at 0 and the first gap at least 2000, the trace starts on the baseline.
    size_t next = gap(rng), end = 0;
    for (size_t i = 0; i < n; ++i) {
        // end must be set before next, which counts its gap from there; events therefore never
        // overlap and i always reaches next. At i = 5000 a width of 300 gives end = 5300, and a
        // gap of 2000 then gives next = 7300; samples 5000 to 5299 lie in the event.
        if (i == next) end = i + width(rng), next = end + gap(rng);
        // The drift belongs to the baseline branch only; events sit at a flat -60. One period of
        // the sine is about 6.28 million samples, so the default channel covers about one and a
        // half.
        const float level = i < end ? -60.0f : -120.0f + 2.0f * std::sin(float(i) * 1e-6f);
        // Noise is added before rounding, so every sample is a multiple of the step: -120.01 /
        // 0.0305 is about -3934.8, which rounds to -3935 and gives about -120.02.
        x[i] = std::round((level + noise(rng)) / 0.0305f) * 0.0305f;
    }
    return x;
}

// Event-table columns: dwell times, depths, positions and the like.
std::vector<double> makeSheet(size_t rows, std::uint64_t seed)
{
    // Stored row by row; sheetFrame's indexing and the script's reshape(-1, 10) both depend on
    // this order.
    std::vector<double> v(rows * kColumns);
    std::mt19937_64 rng(seed);
    std::exponential_distribution<double> dwell(2.0);
    std::normal_distribution<double> depth(60.0, 5.0);
    // Column 0 rises by 160 per row, odd columns take dwell draws and the other even ones depth
    // draws. All share one generator, so changing the loop order changes the values.
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < kColumns; ++j)
            v[i * kColumns + j] = j == 0 ? double(i) * 160.0 : (j % 2 ? dwell(rng) : depth(rng));
    return v;
}

// Turns the row-major values into one vector per column. The names run from A to J like those of
// the pandas frame; single letters last for 26 columns.
frame::DataFrame sheetFrame(const std::vector<double> &v, size_t rows)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (size_t j = 0; j < kColumns; ++j) {
        std::vector<double> c(rows);
        for (size_t i = 0; i < rows; ++i) c[i] = v[i * kColumns + j];
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + int(j)))), frame::Column::float64(std::move(c)));
    }
    return frame::DataFrame::fromColumns(cols);
}

// Writes the bare values in the machine's own byte order, with no header, as np.fromfile expects
// them. A short write counts as failure.
bool writeRaw(const QString &path, const void *data, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char *>(data), bytes) == bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);   // the project model is a Qt model
    const size_t n = argc > 1 ? size_t(std::atoll(argv[1])) : size_t(10000000);
    const size_t rows = argc > 2 ? size_t(std::atoll(argv[2])) : size_t(100000);
    // atoi gives 0 for text that is no number; the lower bound of 1 makes sure that each loop runs
    // and the best times become finite.
    const int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const int books = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_persistence: no temporary folder\n");
        return 1;
    }
    // By default 4 x (40 MB of samples + 8 MB of sheet) = 192 MB. Both sides' speeds are taken
    // against this figure, whatever their files shrink to.
    const double raw = double(kFolders) * double(n * sizeof(float) + double(books) * double(rows * kColumns * sizeof(double)));
    const double mb = raw / 1e6;
    const std::vector<float> signal = makeSignal(n, 20240611);
    const std::vector<double> values = makeSheet(rows, 7);

    // Infinity lets the first repetition always replace the starting value.
    double save = std::numeric_limits<double>::infinity(), load = save;
    qint64 filebytes = 0;
    bool ok = true;
    try {
        VLMModel model(QStringLiteral("2.4.0"));
        model.projectInit(true);
        for (int k = 0; k < kFolders; ++k) {
            const QString folder = model.addfolder().second;
            // The add calls below take no folder name, so the new folder is made the view folder
            // before anything is added.
            model.updateviewfolder(Record{{QStringLiteral("rootitem"), folder}, {QStringLiteral("childitem"), Value()}});
            ChannelMap channels;
            // The record holds the same five fields as the script's info dictionary, so both sides
            // store like metadata.
            channels.insert(QStringLiteral("Current"),
                            VlmChannel(NdArray::fromVector(signal),
                                       Record{{QStringLiteral("channelname"), QStringLiteral("Current")},
                                              {QStringLiteral("unit"), QStringLiteral("pA")},
                                              {QStringLiteral("offset"), 0.0},
                                              {QStringLiteral("fs"), 250000.0},
                                              {QStringLiteral("lowpassfilter"), 10000.0}}));
            auto item = std::make_shared<VlmSamData>();
            item->insert(QStringLiteral("sweep0"), VlmDataSweep(std::move(channels), QStringLiteral("sweep0")));
            item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("trace%1.dat").arg(k)}});
            model.addDataItem(item, QStringLiteral("Data1"));
            // Table names count from 1, as in the script. The frames are built here, outside the
            // timed save.
            for (int b = 0; b < books; ++b) {
                auto book = std::make_shared<VlmTbModel>();
                book->addsheet(QStringLiteral("Sheet1"), VlmArray(frame::FrameInput(sheetFrame(values, rows))));
                model.addTableItem(book, QStringLiteral("Table%1").arg(b + 1));
            }
        }
        const QString path = dir.filePath(QStringLiteral("bench.vlm"));
        for (int r = 0; r < reps; ++r) {
            // Removed outside the clock, so that every save creates its file anew.
            QFile::remove(path);
            save = std::min(save, seconds([&] {
                // A save that reports failure becomes an exception, so its time never counts as a
                // best one.
                if (!model.saveproject(path).first) throw IOError("a member of the project failed");
            }));
            // A new model for each repetition keeps earlier loads out of the timing and the
            // comparison; setting it up is not timed.
            VLMModel back(QStringLiteral("2.4.0"));
            back.projectInit(true);
            load = std::min(load, seconds([&] { back.loadproject(path); }));
            for (const auto &[name, folder] : model.project) {
                const ProjectFolder &got = back.project[name];
                const auto a = std::dynamic_pointer_cast<VlmSamData>(folder.Data[QStringLiteral("Data1")]);
                const auto b = std::dynamic_pointer_cast<VlmSamData>(got.Data[QStringLiteral("Data1")]);
                // b is tested first because the cast gives null when the item is absent or of
                // another type. Once ok is false, the short circuit skips all later comparisons.
                ok = ok && b
                     && (*a)[QStringLiteral("sweep0")][QStringLiteral("Current")].data().identical(
                         (*b)[QStringLiteral("sweep0")][QStringLiteral("Current")].data())
                     && folder.Table.size() == got.Table.size();
                // contains comes before the lookup, so a table that was not read back counts as a
                // mismatch and is not dereferenced.
                for (const auto &[table, book] : folder.Table)
                    ok = ok && got.Table.contains(table)
                         && book->at(QStringLiteral("Sheet1")).data().equals(got.Table[table]->at(QStringLiteral("Sheet1")).data());
            }
        }
        // The size is that of the last repetition's file and has to be read before the removal.
        filebytes = QFileInfo(path).size();
        QFile::remove(path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_persistence: %s\n", e.what());
        return 1;
    }

    // Stays empty if any step of the Python run fails; the printing below then reports the row as
    // not run, and our own results still appear.
    Record ref;
    const QString rawPath = dir.filePath(QStringLiteral("signal.f32")), sheetPath = dir.filePath(QStringLiteral("sheet.f64"));
    if (!writeRaw(rawPath, signal.data(), qint64(signal.size() * sizeof(float)))
        || !writeRaw(sheetPath, values.data(), qint64(values.size() * sizeof(double)))) {
        std::fprintf(stderr, "bench_persistence: cannot write the data for Python\n");
    } else {
        QProcess py;
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                     : QStringLiteral("python3");
        // With -c, sys.argv[0] is "-c" itself, so rawPath arrives as sys.argv[1]; the order here
        // must match the script's first lines.
        py.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPython), rawPath, sheetPath, dir.path(),
                          QString::number(reps), QString::number(kFolders), QString::number(books)});
        // Waits at most 30 minutes; the wait also fails if Python could not be started.
        if (!py.waitForFinished(30 * 60 * 1000) || py.exitCode() != 0) {
            std::fprintf(stderr, "bench_persistence: Python run failed: %s\n", py.readAllStandardError().constData());
        } else {
            try {
                ref = json::readRecord(py.readAllStandardOutput());
            } catch (const Error &e) {
                std::fprintf(stderr, "bench_persistence: Python output: %s\n", e.what());
            }
        }
    }

    std::printf("Project of %d folders, each a %zu-sample float32 channel and %d workbook(s) of a %zu x %d float64 sheet\n",
                kFolders, n, books, rows, kColumns);
    std::printf("raw data %.1f MB, best of %d\n", mb, reps);
    std::printf("  %-28s %9s %9s %9s %9s %9s\n", "", "save s", "save MB/s", "open s", "open MB/s", "file MB");
    std::printf("  %-28s %9.3f %9.0f %9.3f %9.0f %9.1f%s\n", "Velmora project file", save, mb / save, load, mb / load,
                double(filebytes) / 1e6, ok ? "" : "  (MISMATCH)");
    // The key is there only when the script's output was parsed.
    if (ref.contains(QStringLiteral("save"))) {
        const double ps = ref.at(QStringLiteral("save")).toDouble(), pl = ref.at(QStringLiteral("load")).toDouble();
        std::printf("  %-28s %9.3f %9.0f %9.3f %9.0f %9.1f%s\n", "PyTables + pandas HDFStore", ps, mb / ps, pl, mb / pl,
                    ref.at(QStringLiteral("bytes")).toDouble() / 1e6, ref.at(QStringLiteral("ok")).toBool() ? "" : "  (MISMATCH)");
        // Above 1 means Velmora was faster: 1.2 s against 0.4 s prints 3.00. The empty field skips
        // the MB/s column, which puts the second ratio under "open s".
        std::printf("  %-28s %9.2f %9s %9.2f\n", "ratio Python/Velmora", ps / save, "", pl / load);
    } else {
        std::printf("  PyTables + pandas HDFStore   (not run)\n");
    }
    // The exit status reflects the check of our own file only; a Python run that is absent or
    // mismatched shows in the printout alone.
    return ok ? 0 : 1;
}
