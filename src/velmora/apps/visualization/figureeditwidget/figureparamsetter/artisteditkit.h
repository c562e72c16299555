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
#include <memory>
#include <vector>

namespace velmora::figureeditwidget {

// A record held by reference: the one that was handed over (share), which every holder
// of it reads and edits alike, or a record of its own (assigned).
class SharedRecord {
public:
    SharedRecord() : r_(std::make_shared<Record>()) {}
    SharedRecord &operator=(const Record &r)
    {
        r_ = std::make_shared<Record>(r);
        return *this;
    }
    void share(std::shared_ptr<Record> r) { r_ = r ? std::move(r) : std::make_shared<Record>(); }
    const std::shared_ptr<Record> &shared() const { return r_; }
    const Record &get() const { return *r_; }
    operator const Record &() const { return *r_; }
    const Value &at(const QString &key) const { return r_->at(key); }
    Value value(const QString &key, const Value &fallback = Value()) const { return r_->value(key, fallback); }
    bool contains(const QString &key) const { return r_->contains(key); }
    int size() const { return r_->size(); }
    bool empty() const { return r_->empty(); }
    auto begin() const { return std::as_const(*r_).begin(); }
    auto end() const { return std::as_const(*r_).end(); }

private:
    std::shared_ptr<Record> r_;
};

// A record held by reference, as a shared record (Value::shared): the very record that
// a settings record holds (hold), so that every holder of it sees the same record, or
// a new one of its own (assigned). Empty until either.
class HeldRecord {
public:
    HeldRecord() : v_(Value::shared(Record())) {}
    HeldRecord(const Record &r) : v_(Value::shared(r)) {}
    HeldRecord &operator=(const Record &r)
    {
        v_ = Value::shared(r);
        return *this;
    }
    // Holds v itself when it is a shared record. A plain record cannot be shared after
    // the fact: a shared copy of it is held. TypeError for a value that is no record.
    void hold(const Value &v) { v_ = v.isShared() ? v : Value::shared(v.toRecord()); }
    // The record itself, as the Value that shares it.
    const Value &object() const { return v_; }
    const Record &get() const { return v_.toRecord(); }
    operator const Record &() const { return get(); }
    const Value &at(const QString &key) const { return get().at(key); }
    bool contains(const QString &key) const { return get().contains(key); }
    bool empty() const { return get().empty(); }
    friend bool operator==(const HeldRecord &a, const Record &b) { return a.get() == b; }

private:
    Value v_;
};

class ArtistEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Fills the controls from the record given at construction; raises (ValueError,
    // KeyError) at the first value the controls cannot show.
    virtual void writesetting() = 0;
    virtual Record readsetting() const = 0;
    // The record the editor was built on, held with whoever handed it over (the table's
    // make with a shared record, the settings dialog): what a holder changes in it is
    // what the next writesetting shows. The editor itself never writes into it.
    const Record &settingparm() const { return settingparm_; }
    const std::shared_ptr<Record> &sharedSettingparm() const { return settingparm_.shared(); }
    void shareSettingparm(std::shared_ptr<Record> r) { settingparm_.share(std::move(r)); }
    // Holds a record of its own.
    void setSettingparm(const Record &r) { settingparm_ = r; }
    // Emits applyall with readsetting(); settings it cannot read are said in a warning
    // box over the editor and nothing is emitted.
    void applytoall();

signals:
    void applyall(const QString &objname, const velmora::Record &parm);

protected:
    // An open editor follows a switch of the interface language (the forms set their
    // texts once, when they are built, and an editor stays open in its dialog while the
    // main window switches): retranslate() then shows the texts anew.
    void changeEvent(QEvent *event) override;
    // The editor's form texts (retranslateForm with the form's retranslateUi, in each
    // editor) and its lists' items; what the controls hold stays.
    virtual void retranslate();

    SharedRecord settingparm_;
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
    // The same on a record it shares with the caller (editor and caller hold one record).
    ArtistEditor *make(const QString &kind, std::shared_ptr<Record> settingparm, QWidget *parent = nullptr) const;

    // Makes an editor class known (KeyError for a class no row names).
    void addClass(const QString &editorClass, Maker maker);

private:
    std::vector<Row> rows_;
    std::map<QString, Maker> makers_;   // by editor class
};

// The words for a colour-bar record whose tick count is 0 where its locator needs at
// least one ("MaxNLocator"'s "nbins", "LogLocator"'s "numticks"), or empty. The editors'
// count box goes down to 0, and the drawing refused such a record by its key ("nbins
// must be at least 1"); the dialogs say it in words before anything is applied. So is
// a "SymmetricalLogLocator" without the linear range ("linthresh") that the colour-bar
// settings never hold.
QString colourBarTickCountRefusal(const Record &parm);

const ArtistEditorTable &artristparamEditer();
// Makes the editor class of a layer above this one known (GUI thread, at start-up),
// by its class name or by one of the kinds it edits.
void addEditorClass(const QString &editorClass, ArtistEditorTable::Maker maker);
void addArtistEditor(const QString &kind, ArtistEditorTable::Maker maker);

} // namespace velmora::figureeditwidget
