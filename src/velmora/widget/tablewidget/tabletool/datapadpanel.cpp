/*
 * Fills a block of cells from a series or from random draws. getValue runs the dialog and passes
 * its mode and fields to fillblock, which is static, as are fillseries and normals, so that blocks
 * can be made without a dialog. The block is stored row by row.
 */
#include "velmora/widget/tablewidget/tabletool/datapadpanel.h"

#include "frame/parallel.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace velmora {

DataPad::DataPad(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
}

DataPad::Mode DataPad::mode() const
{
    if (radioButton_line->isChecked()) return Mode::Line;
    if (radioButton_log->isChecked()) return Mode::Log;
    // Random is also the answer when neither of the other buttons is on.
    return Mode::Random;
}

std::optional<frame::NDArray> DataPad::getValue(qint64 size, int colNum)
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    return fillblock(mode(), fillstart->value(), fillstep->value(), size, colNum);
}

namespace {

// NumPy's linspace with the end point: n values from a to b, the last exactly b.
std::vector<double> linspace(double a, double b, qint64 n)
{
    std::vector<double> out(size_t(std::max<qint64>(n, 0)));
    // One value has no step; the division below would be by zero.
    if (n == 1) out[0] = a;
    if (n < 2) return out;
    const double d = (b - a) / double(n - 1);
    for (qint64 k = 0; k < n; ++k) out[size_t(k)] = double(k) * d + a;
    // Rounding in k * d + a may miss b by a last digit, so the end is written outright.
    out.back() = b;
    return out;
}

} // namespace

std::vector<double> DataPad::fillseries(Mode mode, double start, double step, qint64 size)
{
    size = std::max<qint64>(size, 0);
    // Line with start 1, step 2 and size 4 ends at 1 + 2 * 3 = 7 and gives 1, 3, 5, 7. Log with
    // start 0, step 4 and size 3 has the exponents 0, 1.5, 3 and gives 1, 8, 64.
    std::vector<double> series = mode == Mode::Line ? linspace(start, start + step * double(size - 1), size)
                                                    : linspace(start, double(size), size);
    if (mode == Mode::Log)
        for (double &v : series) v = std::pow(step, v);
    return series;
}

void DataPad::normals(double *data, qint64 n)
{
    // One engine drew every cell in turn, so the 10^8 cells of the largest new sheet held
    // the window for 3 s after OK; the ranges are drawn side by side.
    std::random_device device;
    const std::uint64_t base = (std::uint64_t(device()) << 32) | device();
    frame::detail::forEachRange(std::max<qint64>(n, 0), qint64(1) << 16, 1, [&](std::int64_t b, std::int64_t e) {
        // The range's first cell goes into the seed, so ranges sharing one base still draw
        // different numbers.
        std::seed_seq seed{std::uint32_t(base), std::uint32_t(base >> 32), std::uint32_t(b), std::uint32_t(std::uint64_t(b) >> 32)};
        std::mt19937_64 engine(seed);
        std::normal_distribution<double> normal;
        for (std::int64_t i = b; i < e; ++i) data[i] = normal(engine);
    });
}

frame::NDArray DataPad::fillblock(Mode mode, double start, double step, qint64 size, int colNum)
{
    // Negative counts become 0 before the casts to size_t, which would turn them into huge sizes.
    size = std::max<qint64>(size, 0);
    colNum = std::max(colNum, 0);
    std::vector<double> block(size_t(size) * size_t(colNum));
    if (mode == Mode::Random) {
        normals(block.data(), qint64(block.size()));
    } else {
        const std::vector<double> series = fillseries(mode, start, step, size);
        for (qint64 r = 0; r < size; ++r)
            for (int c = 0; c < colNum; ++c) block[size_t(r) * size_t(colNum) + size_t(c)] = series[size_t(r)];
    }
    return frame::NDArray::matrix(size, colNum, std::move(block));
}

} // namespace velmora
