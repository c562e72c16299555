#pragma once
// PNG encoding of pictures embedded in other files.
#include <QByteArray>
#include <QImage>

namespace velmora::plot {

// An 8-bit PNG of img (RGB when every pixel is opaque, else straight RGBA) for a
// picture embedded in a vector file: rows unfiltered, which suits pictures of few
// colours such as colour-mapped data (runs of the map's colours repeat exactly),
// and zlib's default level; no chunks beyond the picture.
QByteArray encode_png_picture(const QImage &img);

} // namespace velmora::plot
