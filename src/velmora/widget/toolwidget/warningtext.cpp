#include "velmora/widget/toolwidget/warningtext.h"

#include "velmora/ui/stylesheet/theme.h"

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QVariant>

namespace velmora {

namespace {

const char *const kLightColour = "velmoraWarningText";
const char *const kFollows = "velmoraWarningFollows";

// Sets the label's sheet from its stored light red (none: no sheet of its own).
void applyWarningText(QLabel *label)
{
    const QString light = label->property(kLightColour).toString();
    const QString sheet = light.isEmpty() ? QString()
                                          : QStringLiteral("color: %1;").arg(vlmtheme().warningtext(light));
    // Setting the sheet sends the label a style change of its own: only a new colour
    // is set, so that one ends here.
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

class WarningTextFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            applyWarningText(static_cast<QLabel *>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void setWarningText(QLabel *label, const QString &lightColour)
{
    label->setProperty(kLightColour, lightColour);
    if (!label->property(kFollows).toBool()) {
        label->setProperty(kFollows, true);
        label->installEventFilter(new WarningTextFollower(label));
    }
    applyWarningText(label);
}

} // namespace velmora
