#pragma once
// The editor of a scatter drawn with a histogram of its x and of its y values
// (ScatterhstgEditor), on the record {scaterparm, histxparm, histyparm}: the scatter's
// seven marker keys on the "Scatter" tab, and on the "HistX" and "HistY" tabs the
// histograms' eleven keys (bins by rule or count with the bin width shown, range,
// density, type, colours, edge width, label, stacked always false, orientation and
// the gap ratio in tenths). Stands on the form ui/artistui/scatterHstgeditor.ui
// (texts under "ScatterhstgEditorForm"); its six colour pickers go into the rows 5 and
// 6 of the scatter tab and 6 and 7 of each histogram tab. The form has no apply-to-all
// button: applytoall() is the host's to call. No element kind opens it yet.
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "ui_scatterHstgeditor.h"

#include <memory>

namespace velmora::figureeditwidget {

// The controls of one histogram tab, read and written as a histogram record.
struct HistPage {
    QLineEdit *labeledit;
    QCheckBox *bincheck;
    QComboBox *binstg;
    QSpinBox *binnum;
    QDoubleSpinBox *binwidth, *binmin, *binmax, *edgewidth;
    QSlider *rwSlider;
    QCheckBox *density;
    QComboBox *type, *orientation;
    ColorLayout *egcolor = nullptr, *fccolor = nullptr;
    // The range as write filled the boxes: (what each shows, the exact end), so that an
    // end left as shown is read back exact.
    std::pair<double, double> rangeShown{0, 0}, rangeExact{0, 0};

    // Stops at the first missing key, the earlier controls filled; a text no list
    // holds leaves that list as it was.
    void write(const Record &histparm);
    Record read() const;
    // The count's width over the range; -1 for bins by a rule.
    void updatebinwidth();
};

class ScatterhstgEditor : public ArtistEditor, public Ui_ScatterhstgEditorForm {
    Q_OBJECT
public:
    explicit ScatterhstgEditor(const Record &scatterhstgconfig, QWidget *parent = nullptr);
    void writesetting() override;
    Record readsetting() const override;
    // One part each: the scatter's on the Scatter tab, the histograms' on theirs.
    void writescsetting(const Record &settingparm);
    void writehistxsetting(const Record &settingparm);
    void writehistysetting(const Record &settingparm);
    Record readscsetting() const;
    Record readhistxsetting() const;
    Record readhistysetting() const;
    // The read-only bin width of a histogram tab: the count's width over the range,
    // -1 for bins by a rule.
    void updatexbinwidth();
    void updateybinwidth();
    // The marker codes and the names the marker box shows, fresh on every call.
    static std::pair<List, QStringList> markerstyle();

    ColorLayout *eccolor = nullptr, *fccolor = nullptr;
    ColorLayout *histXegcolor = nullptr, *histXfccolor = nullptr, *histYegcolor = nullptr, *histYfccolor = nullptr;
    HistPage histx, histy;

protected:
    void retranslate() override;

private:
    std::unique_ptr<MarkerRows> scatter_;
};

} // namespace velmora::figureeditwidget
