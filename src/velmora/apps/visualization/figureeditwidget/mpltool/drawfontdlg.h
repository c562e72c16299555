#pragma once
// The font chooser (velmora.apps.visualization.figureeditwidget.mpltool.drawfontdlg):
// four lists (families, styles, weights, standard sizes) over a font record
// {"family", "style", "weight", "size"}. Every new selection is written into the
// caller's record at once; getValue returns that record when confirmed and the
// record as it was given otherwise. FontModel is the read-only list model of one
// list. GUI thread only.
#include "core/record.h"

#include "ui_fontbase.h"

#include <QAbstractListModel>
#include <QDialog>

#include <memory>

namespace velmora::figureeditwidget {

class FontModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FontModel(List datalist) : datalist_(std::move(datalist)) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Entries are never edited.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void update(List datalist);
    const Value &getitem(int row) const { return datalist_.at(size_t(row)); }
    const List &datalist() const { return datalist_; }

private:
    List datalist_;
};

class MplFont : public QDialog, public Ui_FontBase {
    Q_OBJECT
public:
    // font: the caller's record, written by every selection. KeyError for a missing
    // key (family, style, weight, size in this order); ValueError for a style, weight
    // or size that is not in its list. A family that is not installed selects the
    // first family and stays as it is until another is picked.
    explicit MplFont(Record &font, QWidget *parent = nullptr);

    // Runs the dialog: the caller's record when confirmed, the record as given otherwise.
    Record getValue();

    Record &font;
    const Record oldFont;
    std::unique_ptr<FontModel> fontnamemodel, fontstylemodel, fontweightmodel, fontsizemodel;

    // The option lists, new on every call.
    static QStringList fontstyle();
    static QStringList fontweight();
    // The installed families: no duplicates, ordered by their lower-case forms.
    static QStringList fontname();
    // Qt's standard point sizes.
    static QList<int> fontsize();

    // Replaces a style, weight or size that is not in its list by the nearest entry
    // ("normal" for a style or weight name, the name of a numeric weight's class, the
    // nearest standard size), and a family that is no text by its first named family
    // (or "DejaVu Sans"), so the chooser can open on any record a figure holds.
    static void fitToLists(Record &font);

signals:
    void fontSignal(const velmora::Record &font);

protected:
    // An open chooser (window-modal over its row's dialog) follows a switch of the
    // interface language.
    void changeEvent(QEvent *event) override;

private:
    void _initView();
    // The selection handlers of the four lists: each writes its list's pick into the record.
    void getfontname();
    void getfontstyle();
    void getfontweight();
    void getfontsize();
    void pickedFrom(QListView *view, const QString &key, QLineEdit *edit);
};

} // namespace velmora::figureeditwidget
