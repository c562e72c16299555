#pragma once
// The editors of element records and the table from element kind to editor
// (artristparamEditer). An editor is built on a record, fills its controls from it in
// writesetting(), gives a new record of the same keys from readsetting() and emits
// applyall(object name, record) when asked to apply its settings to every element of
// its kind. The table holds the kinds whose editors exist: "Line2d", "Line2d_fill"
// and "stem"; a kind it lacks is a KeyError.
#include "core/record.h"

#include <QWidget>

#include <functional>
#include <map>

namespace velmora::figureeditwidget {

class ArtistEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Fills the controls from the record given at construction; raises (ValueError,
    // KeyError) at the first value the controls cannot show.
    virtual void writesetting() = 0;
    virtual Record readsetting() const = 0;
    // The record the editor was built on.
    const Record &settingparm() const { return settingparm_; }
    void setSettingparm(const Record &r) { settingparm_ = r; }
    void applytoall();

signals:
    void applyall(const QString &objname, const velmora::Record &parm);

protected:
    Record settingparm_;
};

class ArtistEditorTable {
public:
    using Maker = std::function<ArtistEditor *(const Record &, QWidget *)>;
    bool contains(const QString &kind) const { return makers_.count(kind) > 0; }
    // A new editor for the kind on the record; KeyError for a kind not in the table.
    ArtistEditor *make(const QString &kind, const Record &settingparm, QWidget *parent = nullptr) const;
    QStringList keys() const;
    void add(const QString &kind, Maker maker) { makers_[kind] = std::move(maker); }

private:
    std::map<QString, Maker> makers_;
};

const ArtistEditorTable &artristparamEditer();
// Adds the editor of a kind of another layer to the table (GUI thread, at start-up).
void addArtistEditor(const QString &kind, ArtistEditorTable::Maker maker);

} // namespace velmora::figureeditwidget
