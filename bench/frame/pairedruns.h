#pragma once
// Paired runs against a peer on a shared, loaded machine.
//
// Both sides stay up as processes that answer one command per line with one line of
// JSON (`Server`): the data are loaded once, and every round times one run of ours and
// one run of the peer back to back, the order alternating from round to round. Each
// round gives one ratio (peer time / our time), measured under the same load; the
// summary keeps the best and the median of those ratios, the best and median times of
// either side, and the range of the load average over the rounds; printRounds() gives
// every round.
#include "../benchsupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace velmora::bench {

inline double medianOf(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A process that reads commands from its standard input and prints one JSON line for
// each. A Python peer's script defines `handlers` (name -> function of the command's
// words returning a dict) and ends with `serve(handlers)` from kPythonServe.
class Server {
public:
    Server() = default;
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    ~Server() { stop(); }

    bool start(const QString &program, const QStringList &args)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, args);
        return process_.waitForStarted(60000);
    }

    // The answer to one command; an empty object when the process failed.
    QJsonObject ask(const QString &command, int timeoutMs = 1800000)
    {
        if (process_.state() != QProcess::Running) return {};
        process_.write(command.toUtf8() + '\n');
        process_.waitForBytesWritten(timeoutMs);
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(timeoutMs)) {
                std::fprintf(stderr, "no answer to \"%s\"\n", qPrintable(command));
                return {};
            }
        }
        return QJsonDocument::fromJson(process_.readLine()).object();
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

private:
    QProcess process_;
};

// The loop of a Python peer: `serve(handlers)` answers each line "name word ..." with
// json.dumps(handlers[name](words)); "quit" ends it. `timed(f)` runs f once and gives
// (seconds, result).
inline const char *kPythonServe = R"(
import json, sys, time
def timed(f):
    t0 = time.perf_counter(); r = f(); return time.perf_counter() - t0, r
def serve(handlers):
    for line in sys.stdin:
        words = line.split()
        if not words or words[0] == "quit":
            break
        print(json.dumps(handlers[words[0]](words[1:])), flush=True)
)";

// The rounds of one measurement.
class Pairs {
public:
    void add(double ours, double theirs)
    {
        ours_.push_back(ours);
        theirs_.push_back(theirs);
        ratios_.push_back(theirs / ours);
    }
    void noteLoad(double load)
    {
        loadLow_ = std::min(loadLow_, load);
        loadHigh_ = std::max(loadHigh_, load);
    }

    // Runs `rounds` rounds of ours() and theirs() (each returning its seconds), in
    // alternating order, noting the load before each round; each(round, ours, theirs,
    // load) is told of every round when given.
    void run(int rounds, const std::function<double()> &ours, const std::function<double()> &theirs,
             const std::function<void(int, double, double, double)> &each = {})
    {
        for (int r = 0; r < rounds; ++r) {
            const double load = loadAverage();
            noteLoad(load);
            loads_.push_back(load);
            double o = 0, t = 0;
            if (r % 2 == 0) {
                o = ours();
                t = theirs();
            } else {
                t = theirs();
                o = ours();
            }
            add(o, t);
            if (each)
                each(r, o, t, load);
        }
        noteLoad(loadAverage());
    }

    bool empty() const { return ratios_.empty(); }
    double bestOurs() const { return *std::min_element(ours_.begin(), ours_.end()); }
    double bestTheirs() const { return *std::min_element(theirs_.begin(), theirs_.end()); }
    double medianOurs() const { return medianOf(ours_); }
    double medianTheirs() const { return medianOf(theirs_); }
    double bestRatio() const { return *std::max_element(ratios_.begin(), ratios_.end()); }
    double medianRatio() const { return medianOf(ratios_); }
    double loadLow() const { return loadLow_; }
    double loadHigh() const { return loadHigh_; }

    static void printHeader(const char *what)
    {
        std::printf("%-34s %11s %11s %11s %11s %8s %8s %11s\n", what, "ours best", "ours med", "peer best", "peer med",
                    "ratio", "ratio", "load");
        std::printf("%-34s %11s %11s %11s %11s %8s %8s %11s\n", "", "[ms]", "[ms]", "[ms]", "[ms]", "best", "median", "");
    }
    // Every round of run(): its ratio, our time and the peer's, and the load before it.
    void printRounds() const
    {
        if (empty()) return;
        std::printf("    rounds (ratio, ours / peer ms, load):");
        for (size_t r = 0; r < ratios_.size(); ++r)
            std::printf(" %.2fx (%.3f / %.3f, %.1f)", ratios_[r], ours_[r] * 1e3, theirs_[r] * 1e3,
                        r < loads_.size() ? loads_[r] : std::nan(""));
        std::printf("\n");
        std::fflush(stdout);
    }
    void print(const QString &label) const
    {
        if (empty()) return;
        std::printf("%-34s %11.3f %11.3f %11.3f %11.3f %7.2fx %7.2fx %5.1f-%-5.1f\n", qPrintable(label), bestOurs() * 1e3,
                    medianOurs() * 1e3, bestTheirs() * 1e3, medianTheirs() * 1e3, bestRatio(), medianRatio(), loadLow_,
                    loadHigh_);
        std::fflush(stdout);
    }

private:
    std::vector<double> ours_, theirs_, ratios_, loads_;
    double loadLow_ = 1e300, loadHigh_ = 0;
};

// Seconds of one call.
inline double secondsOf(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace velmora::bench
