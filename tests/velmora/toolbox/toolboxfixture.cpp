/*
 * Plays the user of the toolbox window for its tests: builds traces and records to load, drives
 * the window by clicks and keys, and answers its dialogs from queues. A test queues files and
 * answers before it triggers an action, the window's dialogs take them from the front, and the
 * test then reads what was recorded. Toolbox gives its RecordingDialogs to the window and keeps a
 * plain pointer, so both sides work on the same queues.
 */
#include "toolboxfixture.h"

#include "../eventanalysis/synthetic.h"
#include "../extraction/extractionfixture.h"

namespace velmora::test {

namespace {
QString next(std::deque<QString> &files)
{
    // front() on an empty deque is undefined, so a drained queue yields a null string, which
    // stands for a cancelled dialog.
    if (files.empty())
        return QString();
    QString f = files.front();
    files.pop_front();
    return f;
}
} // namespace

QString RecordingDialogs::getOpenFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    asked << caption;
    return next(files);
}

QString RecordingDialogs::getSaveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    asked << caption;
    return next(files);
}

QString RecordingDialogs::getExistingDirectory(QWidget *, const QString &caption, const QString &)
{
    asked << caption;
    return next(files);
}

bool RecordingDialogs::question(QWidget *, const QString &title, const QString &text)
{
    // Recorded before whileAsked runs, so the callback can see its own question; the answer is
    // taken afterwards, so the callback may still queue it.
    questions.push_back({title, text});
    if (whileAsked)
        whileAsked();
    if (answers.empty())
        return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

bool RecordingDialogs::showed(const QString &text) const
{
    for (const Box &b : boxes)
        if (b.text == text)
            return true;
    return false;
}

std::vector<float> plantedSamples(int n, int spacing, std::vector<std::pair<qint64, qint64>> *events)
{
    std::vector<stepreply::test::PlantedEvent> planted;
    // With n = 10000 and spacing = 4000, events start at 2000 and 6000; 10000 fails the bound. The
    // spacing must be positive or the loop does not advance.
    for (std::int64_t s = 2000; s + 1000 < n; s += spacing)
        planted.push_back({s, 300, 40.0});
    const auto t = stepreply::test::plantEvents(n, planted, 120.0, 1.0);
    if (events) {
        events->clear();
        for (const auto &p : planted)
            events->emplace_back(p.start, p.start + p.length);
    }
    return std::vector<float>(t.samples.begin(), t.samples.end());
}

Record traceRecord(const std::vector<float> &samples, double fs, const std::vector<std::pair<qint64, qint64>> &spans,
                   const QString &filename)
{
    List pairs;
    for (const auto &[a, b] : spans)
        pairs.push_back(List{Value(a), Value(b)});
    return Record{{"rawdata", NumArray(samples.begin(), samples.end())},
                  {"fs", fs},
                  {"filename", filename},
                  {"unit", "pA"},
                  {"attrinfo", Record{{"filename", "a.tdms"}, {"comments", "a.tdms_Sweep1_Ch1_Range0.000-1.000 s"},
                                      {"Range", List{Value(0.0), Value(1.0)}}}},
                  {"signal", pairs}};
}

Toolbox::Toolbox(std::optional<Record> info)
{
    w = new DaraveveVidaZod(nullptr, std::move(info));
    auto d = std::make_unique<RecordingDialogs>();
    // Taken before the move, which leaves d null.
    dialogs = d.get();
    w->setDialogs(std::move(d));
}

// The QPointer is null if a test has already deleted the window, and deleting null does nothing.
Toolbox::~Toolbox() { delete w.data(); }

void confirmSteps(DaraveveVidaZod &w, int signal, const std::vector<int> &rows)
{
    // Selection comes first because pointdbclicked gets only a row, not the signal it belongs to.
    w.selectRow(signal);
    for (int row : rows)
        w.pointdbclicked(row);
    w.generatesteps();
}

void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    // Without a focused widget the key goes to the active window, so one must be active by then.
    if (!focus)
        focus = QApplication::activeWindow();
    QTest::keyClick(focus, key, modifiers);
    // A button's shortcut clicks it as a user would, after a short press.
    QTest::qWait(150);
}

bool activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

bool waitForBatch(DaraveveVidaZod &w, int ms)
{
    return waitFor([&w] { return !w.batchRunning() && !w.pt1; }, ms);
}

double cellOf(const frame::DataFrame &table, qint64 row, const char *column)
{
    return table.iat(row, table.columnPosition(frame::Scalar(column))).toDouble();
}

QPoint plotPoint(const ToolboxPlot &plot, double x, double y)
{
    // Rounds to the nearest pixel, as 99.7 gives 100 where a bare cast would give 99.
    return QPoint(int(std::lround(plot.xAxis->coordToPixel(x))), int(std::lround(plot.yAxis->coordToPixel(y))));
}

} // namespace velmora::test
