#pragma once
// The line editor (LineEditor) of a line record "lineparm" (kind "Line2d"): label,
// width, line style, draw style, colour, and the marker's style, size, edge width,
// edge and face colour and fill style; "Applied to all Lines" emits applyall.
// readsetting() gives the eleven keys, whatever else the record held; the widths and
// sizes are held to the spin boxes' 0 to 99.99 with two decimals.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::figureeditwidget {

class ColorLayout;

// The rows 0 to 12 of the line forms, built on a form layout: the line part of the
// line editor and of the band editor. Texts are translated in the given context.
struct LineRows {
    LineRows(QWidget *top, QFormLayout *form, const char *context);
    void write(const Record &lineparm);
    Record read() const;
    void retranslate();

    const char *context;
    QLabel *label, *splinesLabel_4, *label_3, *label_2, *label_4, *label_5, *splinesLabel_5, *label_6, *label_7,
        *label_8, *label_9, *label_10, *label_11;
    QLineEdit *linelabeledit;
    QDoubleSpinBox *linewidth, *markersize, *markeredgewidth;
    QComboBox *comboBox_linestyle, *comboBox_drawstyle, *comboBox_markerstyle, *comboBox_fs;
    ColorLayout *linecolor, *eccolor, *fccolor;
};

class LineEditor : public ArtistEditor {
    Q_OBJECT
public:
    explicit LineEditor(const Record &lineconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;

    QFormLayout *formLayout = nullptr;
    LineRows *rows = nullptr;
    QPushButton *pbt_applytoall = nullptr;

private:
    std::unique_ptr<LineRows> rows_;
};

} // namespace velmora::figureeditwidget
