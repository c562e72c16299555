#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include "core/errors.h"
#include "dsp/spectral.h"
#include "frame/dataframe.h"
#include "frame/ndarray.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <matio.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QString trv(const char *text) { return QCoreApplication::translate("SampleRecordViewer", text); }

// A wait cursor while the GUI thread computes.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

bool isFloat(DType t) { return t == DType::Float32 || t == DType::Float64; }

// Writes values (one value or as many as the range) into a[start, start + n).
void writeRange(NdArray &a, qint64 start, qint64 n, const NdArray &values)
{
    const bool single = values.size() == 1;
    visitDType(a.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T *p = a.template mutableData<T>() + start;
        for (qint64 i = 0; i < n; ++i)
            p[i] = static_cast<T>(values.at(single ? 0 : size_t(i)));
    });
}

} // namespace

SignalTransfer::SignalTransfer(SampleRecordPanel *window)
    : QObject(window), w_(window)
{
}

bool SignalTransfer::ready() const
{
    if (!w_->model || !w_->model->currentviewchannel)
        return false;
    if (w_->cv1 && w_->cv2)
        w_->model->updatemask(w_->cv1->value(), w_->cv2->value());
    return true;
}

void SignalTransfer::alert(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, trv("Alert"), text, QMessageBox::Ok, w_);
    box->setObjectName(QStringLiteral("transferAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString SignalTransfer::askFile(const QString &caption, const QString &proposed, const QString &filter)
{
    if (askSaveFileName)
        return askSaveFileName(caption, proposed, filter);
    return QFileDialog::getSaveFileName(w_, caption, proposed, filter);
}

// ---- expression ---------------------------------------------------------------------------

void SignalTransfer::dataeval()
{
    if (!w_->model || !w_->model->currentviewchannel)
        return;
    DataEvalDia dialog(w_, w_->windowIcon(), w_->model->viewsweep().channels());
    if (const std::optional<Record> answer = dialog.getValue())
        applyExpression(*answer);
}

void SignalTransfer::applyExpression(const Record &answer)
{
    if (!ready())
        return;
    SampleRecordModel &m = *w_->model;
    const VlmDataSweep &sweep = m.viewsweep();
    std::optional<std::pair<qint64, qint64>> range;
    if (answer.at(QStringLiteral("index")).truthy())
        range = std::pair<qint64, qint64>{m.mask.first.value_or(0), m.mask.second.value_or(m.viewdata().size())};
    if (range && range->first >= range->second) {
        w_->statusbar->showMessage(trv("The cursor range holds no sample: nothing was computed."));
        return;
    }
    EvalResult r;
    {
        BusyCursor busy;
        r = sweep.rundataeval(range, answer.at(QStringLiteral("expr")).asString());
    }
    if (!r.ok) {
        alert(r.message);
        return;
    }
    NdArray result = r.result;
    if (result.dtype() == DType::Bool)
        result = result.astype(DType::Float64);
    const qint64 n = range ? range->second - range->first : m.viewdata().size();
    if (result.size() != 1 && qint64(result.size()) != n) {
        alert(trv("The expression gives %1 values for %2 samples: nothing was written.").arg(result.size()).arg(n));
        return;
    }
    w_->prepareEdit();
    VlmChannel &ch = m.viewdata();
    if (range) {
        NdArray a = ch.data();
        // Whole-number samples that would take fractions become float64 first.
        if (!isFloat(a.dtype()) && isFloat(result.dtype()))
            a = a.astype(DType::Float64);
        writeRange(a, range->first, n, result);
        ch.setData(std::move(a));
    } else {
        NdArray whole = result.size() == 1 && n != 1
                            ? NdArray::fromVector(std::vector<double>(size_t(n), result.at(0))).astype(result.dtype())
                            : result.reshaped({size_t(n)});
        // The channel keeps samples of its own, never those of another channel.
        for (const auto &[name, other] : sweep.channelmap())
            if (whole.sharesStorageWith(other.data()))
                whole = whole.copy();
        ch.setData(std::move(whole));
    }
    w_->updateplot();
    w_->autoscale();
    emit w_->edited();
}

// ---- joining sweeps -------------------------------------------------------------------

void SignalTransfer::concatsweep()
{
    if (!w_->model || w_->model->model->sweepcounts() < 2)
        return;
    DataSelect dialog(w_);
    if (const std::optional<bool> incursor = dialog.getValue())
        joinSweeps(*incursor);
}

void SignalTransfer::joinSweeps(bool incursor)
{
    if (!ready() || w_->model->model->sweepcounts() < 2)
        return;
    std::optional<SampleRange> index;
    if (incursor) {
        const auto &mask = w_->model->mask;
        index = SampleRange{mask.first.value_or(0), mask.second.value_or(w_->model->viewdata().size())};
        if (*index->first >= *index->second) {
            w_->statusbar->showMessage(trv("The cursor range holds no sample: the sweeps were not joined."));
            return;
        }
    }
    w_->prepareEdit();
    try {
        BusyCursor busy;
        w_->model->model->concatsweep(index);
    } catch (const std::exception &e) {
        alert(QString::fromUtf8(e.what()));
        return;
    }
    w_->buildtree();
    w_->updatecurosebound();
    emit w_->edited();
}

// ---- table, MATLAB file, sound ---------------------------------------------------------

std::shared_ptr<VlmTbModel> SignalTransfer::transferWorkbook(const std::vector<double> &times, const NdArray &samples,
                                                             const QString &unit)
{
    using frame::Scalar;
    frame::FrameInput::Mapping mapping;
    mapping.emplace_back(Scalar(QStringLiteral("A")), frame::ColumnInput(std::vector<double>(times)));
    mapping.emplace_back(Scalar(QStringLiteral("B")), frame::ColumnInput(samples.toDoubleVector()));
    const frame::DataFrame values = frame::DataFrame::fromColumns(std::move(mapping));
    constexpr int width = 20;
    const std::vector<std::vector<Scalar>> header{
        {Scalar(QStringLiteral("Time")), Scalar(QStringLiteral("Current"))},
        {Scalar(QStringLiteral("X")), Scalar(QStringLiteral("Y"))},
        {Scalar(QStringLiteral("s")), Scalar(unit.left(width))},
        {Scalar(QStringLiteral("float64")), Scalar(QStringLiteral("float64"))},
    };
    VlmArray sheet(values, frame::NDArray::textRows(header, width));
    sheet.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("customized")},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("comments"), QString()},
                             {QStringLiteral("range"), 0}});
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("result"), std::move(sheet));
    return book;
}

void SignalTransfer::transtotable()
{
    if (!ready())
        return;
    const SampleRecordModel &m = *w_->model;
    emit transdatasignal(w_->info.toLocator(), transferWorkbook(m.masktime(), m.maskdata(), m.viewdata().unit()));
}

void SignalTransfer::writeColumnsMat(const QString &path, const char *name, const std::vector<double> &first,
                                     const NdArray &second)
{
    if (second.size() != first.size())
        throw ValueError(QStringLiteral("the columns of %1 differ in length").arg(QString::fromLatin1(name)));
    // Column-major, as the file stores it: the first column, then the second.
    std::vector<double> columns(first.size() * 2);
    std::copy(first.begin(), first.end(), columns.begin());
    visitDType(second.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = second.template data<T>();
        double *out = columns.data() + first.size();
        for (size_t i = 0, n = second.size(); i < n; ++i)
            out[i] = double(p[i]);
    });
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    const QByteArray local = QFile::encodeName(part);
    mat_t *mat = Mat_CreateVer(local.constData(), nullptr, MAT_FT_MAT5);
    if (!mat)
        throw IOError(QStringLiteral("cannot write the MAT-file %1").arg(path));
    size_t dims[2] = {first.size(), 2};
    matvar_t *var = Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, columns.data(), MAT_F_DONT_COPY_DATA);
    const int rc = var ? Mat_VarWrite(mat, var, MAT_COMPRESSION_NONE) : 1;
    if (var)
        Mat_VarFree(var);
    Mat_Close(mat);
    QFile::remove(path);
    if (rc != 0 || !QFile::rename(part, path)) {
        QFile::remove(part);
        throw IOError(QStringLiteral("cannot write the MAT-file %1").arg(path));
    }
}

void SignalTransfer::exportdata()
{
    if (!ready())
        return;
    QString path = askFile(trv("Export data in curose"), QString(), QStringLiteral("matlab v7.0 File (*.mat)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".mat"), Qt::CaseInsensitive))
        path += QStringLiteral(".mat");
    try {
        BusyCursor busy;
        writeColumnsMat(path, "d0", w_->model->masktime(), w_->model->maskdata());
    } catch (const std::exception &e) {
        alert(trv("The MATLAB file could not be written: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    w_->statusbar->showMessage(trv("Saved %1").arg(QDir::toNativeSeparators(path)));
}

std::vector<std::int16_t> SignalTransfer::soundOf(const NdArray &samples, double fs)
{
    const size_t n = samples.size();
    if (n == 0 || !(fs > 0))
        return {};
    const double m = std::trunc(double(n) / (fs / 44100.0));
    if (!(m >= 1))
        return {};
    std::vector<double> x = samples.toDoubleVector();
    for (double &v : x)
        if (!std::isfinite(v))
            v = 0;
    const std::vector<double> r = dsp::resample(x, size_t(m));
    double peak = 0;
    for (double v : r)
        peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(r.size(), 0);
    if (!(peak > 0) || !std::isfinite(peak))
        return out;   // silence
    for (size_t i = 0; i < r.size(); ++i)
        out[i] = std::int16_t(std::trunc(r[i] / peak * 32767.0));
    return out;
}

void SignalTransfer::writeWav(const QString &path, std::span<const std::int16_t> samples, int rate)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray bytes;
    bytes.reserve(44 + int(dataBytes));
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    bytes.append("RIFF", 4);
    u32(36 + dataBytes);
    bytes.append("WAVE", 4);
    bytes.append("fmt ", 4);
    u32(16);
    u16(1);                 // PCM
    u16(1);                 // one channel
    u32(quint32(rate));
    u32(quint32(rate) * 2); // bytes per second
    u16(2);                 // bytes per frame
    u16(16);                // bits per sample
    bytes.append("data", 4);
    u32(dataBytes);
    for (std::int16_t v : samples)
        u16(quint16(v));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IOError(QStringLiteral("cannot write the sound file %1: %2").arg(path, file.errorString()));
}

void SignalTransfer::tomusic()
{
    if (!ready())
        return;
    const QString path =
        askFile(trv("Save music file"), w_->windowTitle() + QStringLiteral(".wav"), QStringLiteral("wav file(*.wav)"));
    if (path.isEmpty())
        return;
    std::vector<std::int16_t> sound;
    {
        BusyCursor busy;
        sound = soundOf(w_->model->maskdata(), w_->model->fs());
    }
    if (sound.empty()) {
        alert(trv("The cursor range is too short for a sound at 44100 Hz: place the cursors further apart."));
        return;
    }
    try {
        writeWav(path, sound);
    } catch (const std::exception &e) {
        alert(QString::fromUtf8(e.what()));
        return;
    }
    auto *player = new MusicPlayer(path, w_);
    musicplayer = player;
    player->show();
}

} // namespace velmora
