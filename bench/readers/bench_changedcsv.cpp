// bench_changedcsv: a mixed CSV that another program changes while readTextFile reads
// it, as File > Import reads it.
//
//   bench_changedcsv [rows] [tries]      (defaults 1000000, about 57 MB, and 13 tries)
//
// Columns: id (int64), value (float64, 5 % empty), name (one of 500 texts), flag
// (True/False) and note (a quoted text holding a comma). First the file is read
// unchanged three times; then, for each change, `tries` reads, the change made by this
// program (another process than the reader's) at moments spread evenly over the
// unchanged read's time (from 1/(tries + 1) of it to tries/(tries + 1)): the file cut
// to half its size, emptied, written over with other rows of the same size, written
// anew with a third of them, or extended by a tenth. Every read runs in a process of
// its own under a limit of its address space (3 GB), so a read that would take all
// the memory fails instead, and it is killed after 30 s (a hang). Each line gives how
// the reads ended (the message that the file changed, another error, a table when the
// read was done before the change, a hang, a signal), the slowest read and the most
// memory a read added to its process.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "tabular/table.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;

void writeRows(QFile &f, std::int64_t rows, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    QByteArray block;
    char num[64];
    for (std::int64_t i = 0; i < rows; ++i) {
        block.append(QByteArray::number(qlonglong(rng() % 2000001) - 1000000)).append(',');
        if (rng() % 20 != 0)
            block.append(QByteArray::number(double(std::int64_t(rng() % 2000000) - 1000000) / 7.0, 'g', 12));
        std::snprintf(num, sizeof num, ",sample_%03d,", int(rng() % 500));
        block.append(num);
        block.append(rng() % 2 ? "True," : "False,");
        std::snprintf(num, sizeof num, "\"pore %d, run %d\"\n", int(rng() % 2048), int(rng() % 1000));
        block.append(num);
        if (block.size() > (4 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

qint64 writeCsv(const QString &path, std::int64_t rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write("id,value,name,flag,note\n");
    writeRows(f, rows, 20240611);
    return f.size();
}

long long rssNow()
{
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

struct Outcome {
    enum Kind { Changed, Error, Table, Hang, Signal } kind = Hang;
    std::string text;
    double ms = 0;
    long long added = 0;   // bytes added to the reader's resident size at its peak
};

// One read of `path` in a child process; `change` is run in this process `delay`
// after the child started reading.
Outcome readInChild(const QString &path, double delayMs, const std::function<void()> &change)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    int ready[2];
    if (pipe(ready) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        close(ready[0]);
        rlimit limit{3LL << 30, 3LL << 30};
        setrlimit(RLIMIT_AS, &limit);
        const long long before = rssNow();
        std::string line;
        const char go = 'g';
        (void)!write(ready[1], &go, 1);
        const auto start = Clock::now();
        try {
            const frame::DataFrame df = tabular::readTextFile(path, {});
            line = "T rows " + std::to_string(df.rows());
        } catch (const std::exception &e) {
            const std::string what = e.what();
            line = (what.find("changed") != std::string::npos && what.find("while it was read") != std::string::npos ? "C " : "E ") + what;
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        line = std::to_string(ms) + ' ' + std::to_string(u.ru_maxrss * 1024LL - before) + ' ' + line + '\n';
        (void)!write(fds[1], line.data(), line.size());
        _exit(0);
    }
    close(fds[1]);
    close(ready[1]);
    char go;
    (void)!read(ready[0], &go, 1);
    close(ready[0]);
    if (change) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(delayMs * 1000)));
        change();
    }
    Outcome out;
    const auto started = Clock::now();
    int status = 0;
    rusage u{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &u);
        if (done == child) break;
        if (Clock::now() - started > std::chrono::seconds(30)) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &u);
            out.kind = Outcome::Hang;
            out.ms = 30000;
            out.added = u.ru_maxrss * 1024LL;
            close(fds[0]);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string line;
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
        line.append(buf, size_t(got));
    close(fds[0]);
    if (WIFSIGNALED(status) || line.empty()) {
        out.kind = Outcome::Signal;
        out.text = WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "no answer";
        out.added = u.ru_maxrss * 1024LL;
        return out;
    }
    char kind = 'E';
    double ms = 0;
    long long added = 0;
    int used = 0;
    std::sscanf(line.c_str(), "%lf %lld %c %n", &ms, &added, &kind, &used);
    out.ms = ms;
    out.added = added;
    out.text = line.substr(size_t(used));
    if (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
    out.kind = kind == 'C' ? Outcome::Changed : kind == 'T' ? Outcome::Table : Outcome::Error;
    return out;
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int tries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 13;
    QTemporaryDir dir;
    const QString pristine = dir.filePath("pristine.csv"), path = dir.filePath("changing.csv");
    const qint64 size = writeCsv(pristine, rows);
    std::printf("mixed CSV of %lld rows, %.1f MB, changed by another process while readTextFile reads it\n\n",
                static_cast<long long>(rows), double(size) / 1e6);

    std::vector<double> normal;
    long long normalAdded = 0;
    for (int k = 0; k < 3; ++k) {
        copyFile(pristine, path);
        const Outcome o = readInChild(path, 0, {});
        if (o.kind != Outcome::Table) {
            std::printf("the unchanged file did not read: %s\n", o.text.c_str());
            return 1;
        }
        normal.push_back(o.ms);
        normalAdded = std::max(normalAdded, o.added);
    }
    std::sort(normal.begin(), normal.end());
    const double normalMs = normal[1];
    std::printf("unchanged: median %.1f ms, peak added %.0f MB (%.2fx the file)\n\n", normalMs, double(normalAdded) / 1e6,
                double(normalAdded) / double(size));

    // Other rows under a header of one column, copied over the file in pieces: this
    // process holds none of them.
    QFile other(dir.filePath("other.csv"));
    if (!other.open(QIODevice::ReadWrite)) return 1;
    other.write("a\n");
    writeRows(other, rows + rows / 10, 7);
    const auto overwrite = [&](QIODevice::OpenMode mode, qint64 bytes) {
        QFile f(path);
        if (!f.open(mode)) return;
        other.seek(0);
        for (qint64 left = bytes; left > 0;) {
            const QByteArray b = other.read(std::min<qint64>(left, 4 << 20));
            if (b.isEmpty()) break;
            f.write(b);
            left -= b.size();
        }
    };
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"cut short", [&] { QFile(path).resize(size / 2); }},
        {"emptied", [&] { QFile(path).resize(0); }},
        {"written over", [&] { overwrite(QIODevice::ReadWrite, size); }},
        {"written anew, shorter", [&] { overwrite(QIODevice::WriteOnly | QIODevice::Truncate, size / 3); }},
        {"extended", [&] { overwrite(QIODevice::Append, size / 10); }},
    };
    std::printf("%-22s %6s %8s %6s %6s %5s %7s %10s %14s\n", "change", "tries", "changed", "error", "table", "hang",
                "signal", "slowest", "peak added");
    for (const auto &c : changes) {
        int counts[5] = {};
        double slowest = 0;
        long long added = 0;
        std::string errors;
        for (int k = 0; k < tries; ++k) {
            copyFile(pristine, path);
            const Outcome o = readInChild(path, normalMs * (k + 1) / (tries + 1), c.change);
            ++counts[o.kind];
            slowest = std::max(slowest, o.ms);
            added = std::max(added, o.added);
            if (o.kind == Outcome::Error || o.kind == Outcome::Signal)
                errors += "    " + o.text.substr(0, 110) + '\n';
        }
        std::printf("%-22s %6d %8d %6d %6d %5d %7d %7.0f ms %7.0f MB %.1fx\n", c.name, tries, counts[0], counts[1],
                    counts[2], counts[3], counts[4], slowest, double(added) / 1e6, double(added) / double(size));
        std::fputs(errors.c_str(), stdout);
    }
    return 0;
}
