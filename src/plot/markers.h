#pragma once
// Marker styles: every marker code of matplotlib with its path in marker units
// (scaled by the marker size in points when drawn), fill style and join style.
#include "core/record.h"
#include "plot/geometry.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

namespace velmora::plot {

class MarkerStyle {
public:
    // marker: a code text (".", "o", "s", "^", "$x$", "None", ...), an integer code
    // (0..11: ticks and carets) or a list of vertices. ValueError for an unknown code.
    explicit MarkerStyle(const Value &marker = Value(QStringLiteral("None")),
                         const QString &fillstyle = QStringLiteral("full"));

    // The marker as given (the code text, or the integer).
    const Value &get_marker() const { return marker_; }
    QString get_fillstyle() const { return fillstyle_; }
    bool is_filled() const { return filled_; }
    bool is_none() const { return path_.empty() && mathtext_.isEmpty(); }
    // Path and transform for a marker of size 1 (points); the alt path is the other
    // half of a half-filled marker (empty otherwise).
    const Path &get_path() const { return path_; }
    const Affine2D &get_transform() const { return transform_; }
    const Path &get_alt_path() const { return alt_path_; }
    const Affine2D &get_alt_transform() const { return alt_transform_; }
    Qt::PenJoinStyle get_joinstyle() const { return join_; }
    Qt::PenCapStyle get_capstyle() const { return cap_; }
    // Size-independent pixel marker (",").
    bool is_pixel() const { return pixel_; }
    // Math-text markers ("$...$") are drawn as text.
    const QString &mathtext() const { return mathtext_; }

    // The marker codes and their names (MarkerStyle.markers in matplotlib's order).
    static const std::vector<std::pair<Value, QString>> &markers();
    static QStringList filled_markers();
    static QStringList fillstyles();

private:
    void build();
    void half(const Path &full);

    Value marker_;
    QString fillstyle_;
    Path path_;
    Affine2D transform_;
    Path alt_path_;
    Affine2D alt_transform_;
    Qt::PenJoinStyle join_ = Qt::RoundJoin;
    Qt::PenCapStyle cap_ = Qt::FlatCap;
    bool filled_ = true;
    bool pixel_ = false;
    QString mathtext_;
};

} // namespace velmora::plot
