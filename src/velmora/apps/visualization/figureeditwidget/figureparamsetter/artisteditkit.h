#pragma once
// The editors of element records and the table from element kind to editor
// (artristparamEditer). An editor is built on a record, fills its controls from it in
// writesetting(), gives a new record of the same keys from readsetting() and emits
// applyall(object name, record) when asked to apply its settings to every element of
// its kind.
//
// The table has its 31 rows in a fixed order: each names an element kind (compared
// exactly, case included) and the editor class that edits its record. Several kinds
// share a class ("Line2d" and "line3d" share LineEditor). An editor class is made
// known once, by the layer that holds it (addEditorClass, or addArtistEditor with one
// of its kinds), and then serves every row that names it. A row whose class no layer
// has made known yet behaves as a kind without an editor: contains() is false and
// make() raises KeyError, so the settings dialog does not open and the figure options
// leave the element out. Kinds outside the 31 rows have no editor ever.
#include "core/record.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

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
    // The 31 rows with no editor class known yet.
    ArtistEditorTable();
    using Maker = std::function<ArtistEditor *(const Record &, QWidget *)>;
    struct Row {
        QString kind;
        QString editorClass;
    };

    // The 31 rows, in their order.
    const std::vector<Row> &rows() const { return rows_; }
    QStringList keys() const;
    // Whether the kind is a row whose editor class is known.
    bool contains(const QString &kind) const;
    // The editor class a row names; empty for a kind that is no row.
    QString editorClass(const QString &kind) const;
    // A new editor for the kind on the record; KeyError for a kind without one.
    ArtistEditor *make(const QString &kind, const Record &settingparm, QWidget *parent = nullptr) const;

    // Makes an editor class known (KeyError for a class no row names).
    void addClass(const QString &editorClass, Maker maker);

private:
    std::vector<Row> rows_;
    std::map<QString, Maker> makers_;   // by editor class
};

const ArtistEditorTable &artristparamEditer();
// Makes the editor class of a layer above this one known (GUI thread, at start-up),
// by its class name or by one of the kinds it edits.
void addEditorClass(const QString &editorClass, ArtistEditorTable::Maker maker);
void addArtistEditor(const QString &kind, ArtistEditorTable::Maker maker);

} // namespace velmora::figureeditwidget
