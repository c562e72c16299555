#pragma once
// The view model of the sampled-signal window (velmora.widget.vlmdatawidget.
// samplerecordmodel): which sweep and channel are on screen, the sample range between
// the two time cursors (the mask), and the samples, times and rate of the channel on
// screen and of that range. Every analysis of the window reads its input through it.
//
// - model is the project item itself (shared, not copied): edits made through the
//   view model change the item.
// - The mask is the half-open range [start, end) of sample positions from the first
//   cursor to the second, kept inside the channel on screen; cursors in reverse order
//   select nothing; (nullopt, nullopt) (the whole channel) until the cursors set it.
// - viewdata(), viewsweep(), fs(), maskdata(), masktime() and updatemask() raise
//   KeyError while no view is set or the names no longer match the item.
//
// GUI thread only.
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class SampleRecordModel : public QObject {
    Q_OBJECT
public:
    explicit SampleRecordModel(std::shared_ptr<VlmSamData> samdata);

    std::shared_ptr<VlmSamData> model;
    std::optional<QString> currentviewsweep;
    std::optional<QString> currentviewchannel;
    std::pair<std::optional<qint64>, std::optional<qint64>> mask;

    // The pair becomes the one on screen (names not checked); emits viewchanged(true).
    void updateview(const QString &sweep, const QString &channel);
    // mask = gettempmask(starttime, endtime).
    void updatemask(double starttime, double endtime);
    // The sample range [trunc(t × fs)] of two cursor times with the rate of the channel
    // on screen, in the order given, each kept within [0, number of samples]; changes
    // nothing.
    std::pair<qint64, qint64> gettempmask(double starttime, double endtime) const;

    VlmChannel &viewdata() const;
    VlmDataSweep &viewsweep() const;
    double fs() const;
    // The mask's samples [a, b), kept within the channel on screen.
    std::pair<qint64, qint64> maskRange() const;
    // The samples of the mask (a view sharing the channel's samples) and their times.
    NdArray maskdata() const;
    std::vector<double> masktime() const;
    // The times of samples [a, b) of a channel of n samples at `rate`, as masktime() gives
    // them (for a thread that does not read the model).
    static std::vector<double> rangeTimes(qint64 a, qint64 b, qint64 n, double rate);
    QStringList sweeps() const { return model->sweeps(); }
    const Record &fileinfo() const { return model->fileinfo(); }
    // "key : value" per entry of the file information, joined by "\n".
    QString fileinfo_totext() const;

signals:
    void viewchanged(bool changed);
};

} // namespace velmora
