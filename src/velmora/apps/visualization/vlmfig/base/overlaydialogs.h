#pragma once
// The dialogs of the figure window's overlays: the text and annotation dialog, the
// infinite line dialog and the span dialog. Each returns the record its element kind
// draws (artistobj.h) when accepted, none when cancelled.
#include "core/record.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace velmora::vlmfig {

class TextDialog : public QDialog {
    Q_OBJECT
public:
    // point: the figure-fraction position the text starts at.
    explicit TextDialog(QWidget *parent = nullptr, std::pair<double, double> point = {0.5, 0.5});
    Record value() const;
    static std::optional<Record> getValue(QWidget *parent, std::pair<double, double> point);

    QRadioButton *textOption = nullptr;
    QRadioButton *annotationOption = nullptr;
    QPlainTextEdit *text = nullptr;
    QSpinBox *size = nullptr;
    QLineEdit *color = nullptr;
    QCheckBox *arrow = nullptr;
    QDoubleSpinBox *x = nullptr, *y = nullptr, *tx = nullptr, *ty = nullptr;
};

class InfLineDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfLineDialog(QWidget *parent = nullptr);
    Record value() const;
    static std::optional<Record> getValue(QWidget *parent);

    QComboBox *linetype = nullptr;
    QDoubleSpinBox *pos = nullptr, *min = nullptr, *max = nullptr, *slope = nullptr;
    QLineEdit *color = nullptr;
};

class InfSpanDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfSpanDialog(QWidget *parent = nullptr);
    Record value() const;
    static std::optional<Record> getValue(QWidget *parent);

    QRadioButton *vertical = nullptr;
    QRadioButton *horizontal = nullptr;
    QDoubleSpinBox *lo = nullptr, *hi = nullptr;
    QLineEdit *color = nullptr;
    QDoubleSpinBox *alpha = nullptr;
};

} // namespace velmora::vlmfig
