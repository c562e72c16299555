// Spectrum window timings (run under QT_QPA_PLATFORM=offscreen or a display).
//  1. Showing a 1024 x 1024 frame in the image view (setimage: image, histogram, levels,
//     regions, profile) and drawing the image plot: milliseconds, median of 20.
//  2. Re-levelling it (new levels, image plot drawn again): median of 50.
//  3. Stepping through a stack of 100 such frames (setimage and draw per frame).
//  4. Extracting every frame of the stack: the whole image and the start band, mean;
//     the target is under 0.5 s.
//     bench_spectrumwindow [frames] [side]   (frames of side x side pixels, 1024 unless given)
#include "velmora/widget/vlmspewidget/specimageview.h"
#include "velmora/widget/vlmspewidget/spectrumextract.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

double ms(const std::function<void()> &f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const size_t side = argc > 2 ? size_t(std::max(1, atoi(argv[2]))) : 1024;
    const size_t rows = side, cols = side;

    // A stack of uint16 frames sharing one wavelength vector, as the SPE reader builds it.
    NdArray all(DType::UInt16, {size_t(frames), rows, cols});
    quint16 *p = all.mutableData<quint16>();
    for (size_t i = 0; i < all.size(); ++i) p[i] = quint16((i * 2654435761u >> 20) & 0xfff);
    std::vector<double> wl(cols);
    for (size_t c = 0; c < cols; ++c) wl[c] = 500 + 0.1 * double(c);
    const NdArray wavelength = NdArray::fromVector(wl);
    VlmSpeData item;
    for (int k = 0; k < frames; ++k) {
        Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), qint64(cols)}, {QStringLiteral("xBinning"), 1}};
        VlmROI roi(all.slice(k, k + 1).reshaped({rows, cols}), info);
        roi.setWavelength(wavelength);
        RegionMap regions;
        regions.insert(QStringLiteral("roi0"), std::move(roi));
        item.insert(QStringLiteral("frame%1").arg(k), VlmSpeFrame(std::move(regions), QStringLiteral("frame%1").arg(k)));
    }
    const VlmROI &first = item[QStringLiteral("frame0")][QStringLiteral("roi0")];

    Imageview view;
    view.resize(1200, 900);
    view.show();
    QApplication::processEvents();

    std::vector<double> show, level, step;
    for (int i = 0; i < 20; ++i)
        show.push_back(ms([&] {
            view.setimage(first);
            view.imageplot->replot();
        }));
    for (int i = 0; i < 50; ++i)
        level.push_back(ms([&] {
            view.setLevels(100 + i, 3000 - i);
            view.imageplot->replot();
        }));
    for (int k = 0; k < frames; ++k)
        step.push_back(ms([&] {
            view.setimage(item[QStringLiteral("frame%1").arg(k)][QStringLiteral("roi0")]);
            view.imageplot->replot();
        }));
    std::printf("show a %zux%zu frame:          %7.1f ms (median of 20)\n", rows, cols, median(show));
    std::printf("re-level it:                  %7.1f ms (median of 50)\n", median(level));
    std::printf("step through %d frames:       %7.1f ms per frame (median)\n", frames, median(step));

    for (bool full : {true, false}) {
        ExtractionChoice choice;
        choice.allFrames = true;
        choice.fullImage = full;
        SpectrumSource source{&item, QStringLiteral("roi0"), &first, view.roi, nullptr};
        std::vector<double> times;
        for (int i = 0; i < 3; ++i)
            times.push_back(ms([&] {
                const auto spectra = extractSpectra(source, choice);
                spectraWorkbook(spectra, choice);
            }));
        std::printf("extract %d frames (%s): %7.1f ms (median of 3; target < 500)\n", frames,
                    full ? "whole image" : "start band ", median(times));
    }
    return 0;
}
