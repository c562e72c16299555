#pragma once
// Helpers of the nanopore toolbox tests: trace records with planted events, a toolbox
// window whose boxes and file dialogs are recorded and answered from a queue, answers to
// the modal tool dialogs, and waiting for a batch run.
#include "../extraction/extractionfixture.h"
#include "core/record.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::test {

struct Box {
    QString title, text;
};

// Boxes are recorded (not shown); file dialogs answer from `files` (empty: cancelled),
// questions from `answers`.
class RecordingDialogs : public ToolboxDialogs {
public:
    std::vector<Box> boxes;
    std::deque<QString> files;
    QStringList asked;   // captions of the file dialogs, in order
    std::vector<Box> questions;   // the yes/no questions asked, in order
    std::deque<bool> answers;     // their answers, in order (none left: yes)
    // Runs while a question is open, as the event loop of a real box would.
    std::function<void()> whileAsked;
    void information(QWidget *, const QString &title, const QString &text) override { boxes.push_back({title, text}); }
    bool question(QWidget *, const QString &title, const QString &text) override;
    QString getOpenFileName(QWidget *, const QString &caption, const QString &, const QString &) override;
    QString getSaveFileName(QWidget *, const QString &caption, const QString &, const QString &) override;
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &) override;
    bool showed(const QString &text) const;
    void clear() { boxes.clear(); }
};

// A trace of n samples at 120 pA with 1 pA noise and a falling event of 300 samples and
// 40 pA every `spacing` samples from sample 2000; events gets the [start, stop) of each.
std::vector<float> plantedSamples(int n, int spacing, std::vector<std::pair<qint64, qint64>> *events = nullptr);
// The record a sampled-signal window hands over.
Record traceRecord(const std::vector<float> &samples, double fs, const std::vector<std::pair<qint64, qint64>> &spans = {},
                   const QString &filename = QStringLiteral("trace1"));

// A toolbox window with recorded dialogs, deleted with the fixture.
struct Toolbox {
    explicit Toolbox(std::optional<Record> info = Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
    ~Toolbox();
    QPointer<DaraveveVidaZod> w;
    RecordingDialogs *dialogs = nullptr;
    DaraveveVidaZod *operator->() const { return w; }
};

// answerDialog<D> (the next modal dialog of type D answered): extractionfixture.h.

// Confirms steps on the signal at a row of the list from boundary points at the given
// rows of its window, as double-clicks and Confirm do.
void confirmSteps(DaraveveVidaZod &w, int signal, const std::vector<int> &rows);

// A key typed where the keyboard focus is (a shortcut of the window takes it there).
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Shows the window and makes it the active one.
bool activate(QWidget *window);

// Lets events arrive until the toolbox's batch has ended (or ms have passed).
bool waitForBatch(DaraveveVidaZod &w, int ms = 30000);

// The cell of a table by row position and column name.
double cellOf(const frame::DataFrame &table, qint64 row, const char *column);

// The widget position of a point of the plot (time, value).
QPoint plotPoint(const ToolboxPlot &plot, double x, double y);

} // namespace velmora::test
