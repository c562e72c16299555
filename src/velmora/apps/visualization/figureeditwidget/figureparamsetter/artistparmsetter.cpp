#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"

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
