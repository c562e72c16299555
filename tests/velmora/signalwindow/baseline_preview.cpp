// Renders the baseline fit dialog on several of its method pages, for looking at it:
// velmora_baseline_preview <out-prefix> [--chinese]
// writes <out-prefix>-<family>-<method>.png.
#include "previewstart.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTranslator>

using namespace velmora;

// Returns 2 when no prefix is given, before a dialog is built, and 0 once the pictures have been
// tried.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator trans;
    const QString prefix = test::startPreview(trans);
    if (prefix.isEmpty())
        return 2;
    const std::pair<const char *, const char *> pages[] = {
        {"poly", "poly"},           {"poly", "imodpoly"},           {"poly", "penalized_poly"},
        {"whittaker", "derpsalsa"}, {"morphological", "mpls"},     {"morphological", "mpspline"},
        {"morphological", "jbcd"},  {"spline", "pspline_derpsalsa"}, {"smooth", "ria"},
        {"classification", "dietrich"}, {"classification", "cwt_br"},
    };
    BaselineAdjust d;
    // The dialog lives on the stack, so Qt must not delete it when it closes.
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    d.show();
    for (const auto &[family, method] : pages) {
        // The family is chosen before the method: a combo box that is not editable ignores a text
        // its list does not hold.
        d.comboBox->setCurrentText(QString::fromLatin1(family));
        d.comboBox_2->setCurrentText(QString::fromLatin1(method));
        if (QString::fromLatin1(method) == u"cwt_br") {
            d.lineEdit_segment->clear();
            d.apply();   // an empty segment length: the message line shows
        }
        // Pending layout and paint events run first, so the picture shows the page just chosen and
        // not the one before it.
        QCoreApplication::processEvents();
        d.grab().save(QStringLiteral("%1-%2-%3.png").arg(prefix, QString::fromLatin1(family), QString::fromLatin1(method)));
    }
    return 0;
}
