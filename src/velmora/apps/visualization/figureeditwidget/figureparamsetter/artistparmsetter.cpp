#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace velmora::figureeditwidget {

ArtistParmSetter::ArtistParmSetter(const Record &settingparm, const QString &artype, QWidget *parent)
    : ArtistParmSetter(std::make_shared<Record>(settingparm), artype, parent)
{
}

ArtistParmSetter::ArtistParmSetter(std::shared_ptr<Record> settingparm, const QString &artype, QWidget *parent)
    : ParmSetterDialog(parent), settingparm_(settingparm ? std::move(settingparm) : std::make_shared<Record>())
{
    // A kind without an editor fails here, and no dialog is left behind.
    setwidget = artristparamEditer().make(artype, settingparm_, this);
    host(setwidget);
}

void ArtistParmSetter::showEvent(QShowEvent *event)
{
    // The form opens at a fixed height, shorter than a long editor wants: the box
    // editor's nineteen rows left its face-colour list one row high behind a scroll
    // bar. The first showing grows the dialog to the height its editor asks for, as
    // far as the screen has room; the width and a shorter editor's size stay.
    if (!fitted_) {
        fitted_ = true;
        int want = sizeHint().height();
        if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
            want = std::min(want, s->availableGeometry().height() - (frameGeometry().height() - height()));
        if (want > height()) resize(width(), want);
    }
    ParmSetterDialog::showEvent(event);
}

void ArtistParmSetter::writesetting() { setwidget->writesetting(); }

Record ArtistParmSetter::readsetting() const { return setwidget->readsetting(); }

bool ArtistParmSetter::emitRead(bool flag)
{
    return handOver([this] { return readsetting(); },
                    [this, flag](const Record &r) {
                        // A colour-bar tick count of 0 is said in words, the edits kept.
                        if (const QString why = colourBarTickCountRefusal(r); !why.isEmpty()) {
                            refuse(why);
                            return;
                        }
                        emit parmSignal(r, flag);
                    });
}

void ArtistParmSetter::accept()
{
    if (emitRead(true)) QDialog::accept();
}

void ArtistParmSetter::apply() { emitRead(false); }

void ArtistParmSetter::reject() { QDialog::reject(); }

} // namespace velmora::figureeditwidget
