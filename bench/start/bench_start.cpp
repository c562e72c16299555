// bench_start: the time from starting the program to its main window shown, in rounds.
//
//   bench_start [rounds] [cpus] [program]      (defaults 15, all, this build's velmora;
//                                              cpus as taskset takes them, "" for all)
//
// Each round starts bin/velmora on the offscreen platform (or the one QT_QPA_PLATFORM
// names) in a home folder of its own
// (its settings made by one start before the rounds), from the moment before the
// process is started to the time stamp of the log line "Velmora started", which the
// program writes once its window is shown, raised and the splash is gone; the process
// is then ended. One start more runs under the dynamic loader's statistics
// (LD_DEBUG=statistics): its time at start and the relocations it made. No peer: no
// Python program does this.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

double load()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0.0;
}

// The time stamp of the first "Velmora started" in the home's log files, in ms since 1970.
std::optional<qint64> startedAt(const QString &home)
{
    for (const QFileInfo &fi : QDir(home + "/.Velmora/log").entryInfoList({"*.log"}, QDir::Files)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.contains("Velmora started")) {
                const QDateTime t = QDateTime::fromString(QString::fromLatin1(line.left(23)), "yyyy-MM-dd HH:mm:ss,zzz");
                if (t.isValid()) return t.toMSecsSinceEpoch();
            }
    }
    return std::nullopt;
}

struct Run {
    QString program;
    QStringList arguments;
};

QString g_program = QStringLiteral(VELMORA_PROGRAM);

Run command(const QString &cpus)
{
    Run r;
    if (!cpus.isEmpty() && QFile::exists("/usr/bin/taskset")) {
        r.program = "/usr/bin/taskset";
        r.arguments = {"-c", cpus, g_program};
    } else {
        r.program = g_program;
    }
    return r;
}

// One start: ms from the process's start to its window shown (nothing when it did not
// get there within 60 s).
std::optional<double> startOnce(const QString &home, const QString &cpus, const QProcessEnvironment &base,
                                QByteArray *loaderOutput = nullptr)
{
    QDir(home + "/.Velmora/log").removeRecursively();
    QProcessEnvironment env = base;
    env.insert("HOME", home);
    // The offscreen platform unless another is asked for (QT_QPA_PLATFORM=xcb under
    // xvfb-run draws to an X server).
    if (!base.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    if (loaderOutput) env.insert("LD_DEBUG", "statistics");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const Run r = command(cpus);
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    p.start(r.program, r.arguments);
    if (!p.waitForStarted(10000)) return std::nullopt;
    std::optional<qint64> at;
    while (!(at = startedAt(home)) && QDateTime::currentMSecsSinceEpoch() - t0 < 60000 && p.state() == QProcess::Running)
        QThread::msleep(2);
    p.kill();
    p.waitForFinished(10000);
    if (loaderOutput) *loaderOutput = p.readAllStandardError();
    if (!at) return std::nullopt;
    return double(*at - t0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString cpus = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc > 3) g_program = QString::fromLocal8Bit(argv[3]);
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    std::printf("start to the main window shown: %s, %d rounds%s%s, load %.1f\n", qPrintable(g_program), rounds,
                cpus.isEmpty() ? "" : " on cpus ", qPrintable(cpus), load());
    // The first start makes the settings.
    if (!startOnce(home.path(), cpus, base)) {
        std::printf("the program did not show its window\n");
        return 2;
    }
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r)
        if (const std::optional<double> t = startOnce(home.path(), cpus, base)) ms.push_back(*t);
    if (ms.empty()) return 2;
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("  median %.0f ms, best %.0f ms, worst %.0f ms (%zu starts), load %.1f\n", median, ms.front(), ms.back(),
                ms.size(), load());
    QByteArray loader;
    startOnce(home.path(), cpus, base, &loader);
    // The program's own statistics: the last block of the output (taskset, when it
    // runs first, prints one of its own before it becomes the program).
    std::vector<QByteArray> block;
    for (const QByteArray &line : loader.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray t = colon >= 0 ? line.mid(colon + 1).trimmed() : QByteArray();
        if (t.startsWith("total startup time")) block.clear();
        if (t.startsWith("total startup time") || t.startsWith("time needed for relocation")
            || t.startsWith("number of relocations:") || t.startsWith("number of relative relocations")
            || t.startsWith("time needed to load objects"))
            block.push_back(t);
    }
    for (const QByteArray &t : block) std::printf("  loader: %s\n", t.constData());
    return 0;
}
