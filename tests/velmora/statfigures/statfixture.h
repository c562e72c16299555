#pragma once
// A statistical figure window with a stand-in builder: its "dialog" answers with the
// options given (none: the user cancels), and it draws one line of the sheet's first
// two columns on a figure of the settings' size.
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace velmora::snsfig::test {

class StandInBuilder : public Fig2DCoreSNS {
public:
    StandInBuilder() { settag(QStringLiteral("SNS_TEST"), QStringLiteral("standin")); }

    Value answer;     // what the options dialog returns; null: cancelled
    int dialogs = 0;  // how often the dialog was asked
    VlmArray data;

    void _plot(const vlmfig::BuilderData &d) override
    {
        data = std::get<VlmArray>(d).deepcopy();
        if (drawparm.isNull()) {
            ++dialogs;
            if (answer.isNull()) throw ValueError(cancelPlotText());
            drawparm = answer;
        }
        data.setColumns(data.names());
        std::unique_ptr<plot::Figure> f = createfig();
        const frame::DataFrame df = data.data();
        f->add_subplot()->plot(df.columnAt(0)->toDoubles(), df.columnAt(1)->toDoubles());
        showdrawn(std::move(f));
    }

protected:
    const VlmArray &storedsheet() const override { return data; }
};

// A sheet of two columns with long names "current" and "time".
inline VlmArray twoColumnSheet()
{
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{1, 2, 3})},
         {frame::Scalar("B"), frame::Column::float64(std::vector<double>{4, 1, 9})}})));
    s.setNames(QStringList{QStringLiteral("current"), QStringLiteral("time")});
    return s;
}

// Closes the window without asking when it goes out of scope.
struct StandInCloser {
    explicit StandInCloser(Fig2DCoreSNS *w) : w(w) {}
    ~StandInCloser()
    {
        if (w) {
            w->closewithoutconfirm = true;
            w->close();
        }
    }
    QPointer<Fig2DCoreSNS> w;
};

// Runs fill on the next modal dialog of type D once it is shown.
template <class D>
void answerNextDialog(std::function<void(D *)> fill)
{
    QTimer::singleShot(0, [fill] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) fill(d);
    });
}

// Answers the next message box with the given button.
inline void answerNextBox(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->button(button)->click();
    });
}

} // namespace velmora::snsfig::test
