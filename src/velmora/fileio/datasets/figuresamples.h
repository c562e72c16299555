#pragma once
// Ready-made sample tables for several kinds of figure and the built-in data sets, which
// the data-generation dialog offers as the data of a new sheet.
//
// Every sample function returns a new frame that the caller owns. The random ones draw
// from the process-wide generator legacyRandom(): histogram, hist2d, eventfiguresamples
// and clusterdata seed it first and so return the same frame on every call; hist2d2 and
// framehstg continue its stream.
//
// vlmfiguresamples() and vlmdatasets() are built once, on the first call of either (the
// ten figure samples first, in their order, then the data sets), and kept for the life
// of the process; callers share the stored frames. Call them from one thread at a time
// with other users of the generator.
#include "frame/dataframe.h"

#include <QString>

#include <utility>
#include <vector>

namespace velmora {

using SampleTables = std::vector<std::pair<QString, frame::DataFrame>>;

// Series samples.
frame::DataFrame barfiguresamples();   // six questions on a five-step agreement scale
frame::DataFrame errorbardata();       // x, y, yerr
frame::DataFrame fillbetween();        // x, y1, y2
frame::DataFrame histogram();          // y0..y5, 2000 normal values each
frame::DataFrame stackchart();         // year and five regions
frame::DataFrame stemchart();          // x, y of 41 points

// Grids (columns lettered A, B, ...), point clouds and series rows.
frame::DataFrame cmapdata1();   // 1024 x 1024, sin(t_i) cos(t_j)
frame::DataFrame cmapdata2();   // 160 x 240, difference of two Gaussian bumps
frame::DataFrame cmapdata3();   // 120 x 120, polynomial times Gaussian
frame::DataFrame hist2d();      // 100000 correlated normal points x, y
frame::DataFrame hist2d2();     // 1000 noisy series at 800 positions as points x, y
frame::DataFrame framehstg();   // the same 1000 series at their 100 points, one per row

// Events and clusters.
frame::DataFrame eventfiguresamples();                 // C0..C5, 50 positions in [0, 1)
// Six point sets of n_samples points side by side (circles, moons, blobs, aniso, varied,
// random; columns "<set>_x", "<set>_y"). ValueError for a negative count.
frame::DataFrame clusterdata(std::int64_t n_samples = 500);

// "clusterdata" followed by every "*.csv" file of the folder (by name), each under its
// file name less ".csv", read as comma-separated text with a header line. A file that
// cannot be read ends the reading with its message on standard output; the tables read
// before it stay. A missing folder gives "clusterdata" alone.
SampleTables makervlmdatasets(const QString &folder);
// The folder of the example tables shipped with the program (a resource folder).
QString builtinDatasetFolder();

// The ten figure samples, in the dialog's order.
const SampleTables &vlmfiguresamples();
// makervlmdatasets(builtinDatasetFolder()).
const SampleTables &vlmdatasets();

} // namespace velmora
