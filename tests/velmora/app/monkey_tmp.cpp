// Throw-away random-action run over the whole program (not kept in the project).
#include "apptest.h"
#include "tableroad.h"
#include "velmora/utils/vlmbase/documentwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace velmora;

namespace {

// The one source of randomness, drawn on through pick() and seeded once at the start of the test.
// The timer's answers draw from it as well as the main loop, so the sequence a step sees also
// depends on when the timer fires.
std::mt19937 rng;

// Gives 0 to n-1: a draw of 10 with n = 4 gives 2. For n of zero or less it gives 0, which is no
// valid index into an empty list, so callers test for emptiness first.
int pick(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }

bool skipped(const QAction *a)
{
    // Name and text are joined and lowercased, so a match in either is enough, and part of a
    // longer word counts too: "actionUpdateView" is skipped for "update".
    const QString t = (a->objectName() + u' ' + a->text()).toLower();
    for (const char *word : {"exit", "quit", "restart", "about qt", "update", "help", "manual", "website", "github",
                             "document", "contact", "feedback", "homepage", "tutorial", "official"})
        if (t.contains(QLatin1String(word))) return true;
    return false;
}

// Answers whatever modal window is up: a random button of a box, accept or reject of a
// dialog after poking a field or two; popups are closed.
void answerModal(int depth = 0)
{
    if (depth > 20) return;
    QWidget *popup = QApplication::activePopupWidget();
    // A popup is handled before any modal window, and one call answers only one of them.
    if (popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        QList<QAction *> acts;
        if (menu)
            for (QAction *a : menu->actions())
                if (a->isEnabled() && !a->isSeparator() && !a->menu() && !skipped(a)) acts << a;
        popup->close();
        if (!acts.isEmpty() && pick(4) != 0) {
            QAction *a = acts[pick(int(acts.size()))];
            std::printf("    menu item %s \"%s\"\n", qPrintable(a->objectName()), qPrintable(a->text()));
            std::fflush(stdout);
            // Queued, so this call returns before the action runs, and a dialog the action opens
            // is met by a later call.
            QMetaObject::invokeMethod(a, "trigger", Qt::QueuedConnection);
        }
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) return;
    // Tested before QDialog, because a message box is a QDialog too and would match that branch.
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        const auto buttons = box->buttons();
        if (!buttons.isEmpty()) {
            std::printf("    box \"%s\"\n", qPrintable(box->text().left(80).replace(u'\n', u' ')));
            QAbstractButton *b = buttons[pick(int(buttons.size()))];
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        } else {
            box->reject();
        }
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        std::printf("    dialog %s \"%s\"\n", dialog->metaObject()->className(), qPrintable(dialog->windowTitle()));
        // Poke a field.
        const auto spins = dialog->findChildren<QSpinBox *>();
        if (!spins.isEmpty() && pick(3) == 0) {
            QSpinBox *s = spins[pick(int(spins.size()))];
            // Stays within the spin box's range and at most 99 above its minimum: for 5 to 10 the
            // width is 6, so the value is 5 plus 0 to 5.
            s->setValue(s->minimum() + pick(std::max(1, std::min(100, s->maximum() - s->minimum() + 1))));
        }
        const auto combos = dialog->findChildren<QComboBox *>();
        if (!combos.isEmpty() && pick(3) == 0) {
            QComboBox *c = combos[pick(int(combos.size()))];
            if (c->count() > 0) c->setCurrentIndex(pick(c->count()));
        }
        // Queued, so that a box the answer raises is answered in its turn.
        const bool accept = pick(3) == 0 && !qobject_cast<QFileDialog *>(dialog);
        // A file dialog is always rejected; other dialogs are accepted about one time in three.
        QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject", Qt::QueuedConnection);
        return;
    }
    modal->close();
}

QList<QAction *> candidates(test::Window &w)
{
    QList<QAction *> out;
    QList<QWidget *> roots;
    roots << w->window();
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && t != w->window()) roots << t;
    // A window first, then one of its actions, so the main window's many do not crowd
    // the others out; the main window's document windows count as windows of their own.
    for (QWidget *sub : w->window()->findChildren<QWidget *>())
        if (sub->isVisible() && sub->metaObject()->className() != QByteArray("QMdiSubWindow") &&
            dynamic_cast<DocumentWindow *>(sub))
            roots << sub;
    // Each root has the same chance however many actions it holds. The list may come back empty,
    // which the caller has to handle.
    QWidget *root = roots[pick(int(roots.size()))];
    for (QAction *a : root->findChildren<QAction *>())
        if (a->isEnabled() && !a->menu() && !skipped(a) && !a->isSeparator()) out << a;
    return out;
}

void clickSomewhere(test::Window &w)
{
    QList<QAbstractItemView *> views;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            for (QAbstractItemView *v : t->findChildren<QAbstractItemView *>())
                if (v->isVisible() && v->model() && v->model()->rowCount() > 0) views << v;
    (void)w;
    if (views.isEmpty()) return;
    QAbstractItemView *v = views[pick(int(views.size()))];
    // At least one column, so that pick() has a range to draw from.
    const int rows = v->model()->rowCount(), cols = std::max(1, v->model()->columnCount());
    const QModelIndex i = v->model()->index(pick(rows), pick(cols));
    const QRect r = v->visualRect(i);
    if (!r.isValid()) return;
    std::printf("  click %s (%d,%d)\n", v->metaObject()->className(), i.row(), i.column());
    std::fflush(stdout);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, pick(2) ? Qt::ShiftModifier : Qt::NoModifier, r.center());
    if (pick(3) == 0) {
        // The view's context menu, answered by the modal answerer.
        QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), v->viewport()->mapToGlobal(r.center()));
        // Sent synchronously: if the view runs its menu in a nested event loop, this returns only
        // once the timer's answer has closed the menu.
        QApplication::sendEvent(v->viewport(), &e);
    }
}

} // namespace

TEST(Monkey, RandomActions)
{
    const int seed = qEnvironmentVariableIntValue("MONKEY_SEED");
    // An unset variable reads as 0, so without settings the run takes one step with seed 0.
    const int steps = std::max(1, qEnvironmentVariableIntValue("MONKEY_STEPS"));
    rng.seed(unsigned(seed));
    test::Window w;
    w->showWindow();
    test::TempDir dir;
    QString csv = "x,y,z,label\n";
    // Sixty rows of mixed columns; row 3 is 3, about 7.83, 3, b, since the label is b where i
    // divides by 3.
    for (int i = 0; i < 60; ++i)
        csv += QStringLiteral("%1,%2,%3,%4\n").arg(i).arg(std::sin(i * 0.3) * 10).arg(i % 7).arg(i % 3 ? "a" : "b");
    test::importAndOpenTable(*w, dir, "t.csv", csv);
    w->dragloadfilewntrance(QStringList{test::writeFile(dir, "a.tdms", test::tdmsFile(4000))});
    test::settle();

    QTimer answer;
    answer.setInterval(30);
    // trigger() may block in a dialog's own event loop. The timer still fires inside that loop,
    // and its answer lets the step end.
    QObject::connect(&answer, &QTimer::timeout, [] { answerModal(); });
    answer.start();

    for (int step = 0; step < steps; ++step) {
        if (pick(4) == 0) {
            clickSomewhere(w);
        } else {
            // Gathered afresh at each step, since the previous action may have closed windows and
            // deleted their actions.
            const QList<QAction *> acts = candidates(w);
            if (acts.isEmpty()) continue;
            QAction *a = acts[pick(int(acts.size()))];
            std::printf("%d: %s \"%s\" in %s\n", step, qPrintable(a->objectName()), qPrintable(a->text()),
                        a->parent() ? a->parent()->metaObject()->className() : "-");
            // Flushed before the trigger, so that after a crash the last line printed names the
            // action.
            std::fflush(stdout);
            a->trigger();
        }
        test::settle();
        std::fflush(stdout);
    }
    answer.stop();
    // With the timer stopped, remaining modal windows are answered by hand; settle() gives the
    // queued answers a chance to run before the next check.
    while (QApplication::activeModalWidget()) {
        answerModal();
        test::settle();
    }
}
