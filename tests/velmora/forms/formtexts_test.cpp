// The figure editors' forms name their list items through the translator, so a Chinese
// interface shows them in Chinese (the clustering and baseline forms' value lists too,
// whose Chinese is the value itself); the axes forms their arrows and page titles; the
// editor forms build their widgets in their own order; the number fields of the spectral
// set-up dialogs and the violin editor get their start values the same way, and the
// dialogs still read those values as numbers; and the raw-data export form
// builds its selection buttons in the order the dialog relies on.
#include "ui_axiseditor.h"
#include "ui_axmargineditor.h"
#include "ui_bareditor.h"
#include "ui_baselineadjust.h"
#include "ui_clusterlayout.h"
#include "ui_barpatcheditor.h"
#include "ui_exportrawdataform.h"
#include "ui_figcanvas.h"
#include "ui_figureparam.h"
#include "ui_histoeditor.h"
#include "ui_pcmeditor.h"
#include "ui_qcseditor.h"
#include "ui_scatterHstgeditor.h"
#include "ui_sckdeeditor.h"
#include "ui_statdispeditor.h"
#include "ui_statviolineditor.h"
#include "ui_statpaireditor.h"
#include "ui_twoaxiseditor.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Answers every text with "context|text", so a text that went through the translator
// shows where it came from.
class MarkingTranslator : public QTranslator {
public:
    // Ignores the disambiguation and the plural number and never returns an empty string, so no
    // text falls back to its source. translate("pcmedit", "top") gives "pcmedit|top"; a text that
    // a form sets without asking the translator stays a bare "top" and fails the comparison.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    }
    // The base class counts a translator without a loaded catalogue as empty, and
    // installTranslator() then returns false and sends no LanguageChange event. This one answers
    // from code, so it has to say that it is not empty.
    bool isEmpty() const override { return false; }
};

// One list of one form. The context has to be spelled as the form's own code passes it to the
// translator, because it is both the prefix expected from MarkingTranslator and the key for the
// catalogue lookup.
struct ComboCase {
    const char *form;                            // translation context
    // The list returned belongs to the dialog passed in, so the pointer may be used only while
    // that dialog lives.
    std::function<QComboBox *(QDialog *)> build; // builds the form on the dialog, returns the list
    QStringList items;                           // English item texts in order
};

// Turns a pointer to a member into a builder: the form class is deduced from the member, so a
// table row names only the list it wants. Each call of the builder sets up a whole new form on the
// dialog it is given.
template <class Ui>
std::function<QComboBox *(QDialog *)> on(QComboBox *Ui::*box)
{
    return [box](QDialog *top) {
        auto *ui = new Ui;   // the form object only refers to the widgets; kept with the top widget
        // The form object is no QObject and has no parent to delete it, so it is tied to the
        // dialog's destroyed signal. Deleting it frees only the holder of the pointers; the
        // widgets go with the dialog.
        QObject::connect(top, &QObject::destroyed, [ui] { delete ui; });
        ui->setupUi(top);
        // The member is read only after setupUi() has filled it in; before that it points to no
        // widget.
        return ui->*box;
    };
}

// The table is built on the first call and shared by both list tests. Item order counts, since the
// tests compare whole lists: "right, top, bottom, left" does not match the same four words in
// another order. A form with several lists has a row for each and is built anew for each.
const std::vector<ComboCase> &cases()
{
    static const std::vector<ComboCase> c{
        {"barEditorForm", on(&Ui_barEditorForm::bltype), {"edge", "center"}},
        {"barpatchEditorForm", on(&Ui_barpatchEditorForm::bltype), {"edge", "center"}},
        {"pcmedit", on(&Ui_pcmedit::barpos), {"right", "top", "bottom", "left"}},
        {"pcmedit", on(&Ui_pcmedit::barlabelpos), {"top", "center", "bottom"}},
        {"sckdeedit", on(&Ui_sckdeedit::barpos), {"right", "top", "bottom", "left"}},
        {"sckdeedit", on(&Ui_sckdeedit::barlabelpos), {"top", "center", "bottom"}},
        {"qcsedit", on(&Ui_qcsedit::barpos), {"right", "top", "bottom", "left"}},
        {"qcsedit", on(&Ui_qcsedit::barlabelpos), {"top", "center", "bottom"}},
        {"ScatterhstgEditorForm", on(&Ui_ScatterhstgEditorForm::histxtype), {"bar", "barstacked", "step", "stepfilled"}},
        {"ScatterhstgEditorForm", on(&Ui_ScatterhstgEditorForm::comboBox_histyfs), {"vertical", "horizontal"}},
        {"ScatterhstgEditorForm",
         on(&Ui_ScatterhstgEditorForm::histybinstg),
         {"auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"}},
        {"snspairedit", on(&Ui_snspairedit::combox_kind), {"scatter", "kde", "hist", "reg"}},
        {"snspairedit", on(&Ui_snspairedit::combox_diagkind), {"auto", "hist", "kde", "None"}},
        {"HistoEditorForm",
         on(&Ui_HistoEditorForm::binstg),
         {"auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"}},
        {"HistoEditorForm", on(&Ui_HistoEditorForm::histtype), {"bar", "barstacked", "step", "stepfilled"}},
        {"HistoEditorForm", on(&Ui_HistoEditorForm::comboBox_fs), {"vertical", "horizontal"}},
        {"snsdispedit", on(&Ui_snsdispedit::combox_kind), {"hist", "kde", "ecdf"}},
        {"snsdispedit",
         on(&Ui_snsdispedit::combox_histstate),
         {"count", "frequency", "probability", "percent", "density"}},
        {"snsdispedit", on(&Ui_snsdispedit::combox_multiple_kde), {"layer", "dodge", "stack", "fill"}},
        {"snsdispedit", on(&Ui_snsdispedit::combox_state_ecdf), {"count", "proportion"}},
        {"snsviolinedit", on(&Ui_snsviolinedit::combox_bw), {"scott", "silverman"}},
        {"snsviolinedit", on(&Ui_snsviolinedit::combox_scale), {"area", "count", "width"}},
        // Value lists whose catalogue entries are the values themselves.
        {"ClusterLayout",
         on(&Ui_ClusterLayout::HDBSCAN_algm),
         {"best", "generic", "prims_kdtree", "prims_balltree", "boruvka_kdtree", "boruvka_balltree"}},
        {"ClusterLayout", on(&Ui_ClusterLayout::GMM_covariance_type), {"full", "tied", "diag", "spherical"}},
        {"DialogBaseline",
         on(&Ui_DialogBaseline::comboBox_goldindec_costfunction),
         {"asymmetric_indec", "asymmetric_truncated_quadratic", "asymmetric_huber"}},
        {"DialogBaseline", on(&Ui_DialogBaseline::comboBox_snip_filter_order), {"2", "4", "6", "8"}},
        {"DialogBaseline", on(&Ui_DialogBaseline::comboBox_ria_side), {"both", "left", "right"}},
    };
    return c;
}

// Collects the texts in index order, so a missing, extra or misplaced item shows up in a single
// comparison of lists. An empty box gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
    return l;
}

TEST(FormTexts, ListItemsAreNamedByTheTranslator)
{
    MarkingTranslator marking;
    // Has to be installed before the forms are built, because setupUi() fetches the texts while it
    // runs. The first row then expects "barEditorForm|edge" and "barEditorForm|center".
    QCoreApplication::installTranslator(&marking);
    for (const ComboCase &c : cases()) {
        // A new dialog for each row keeps the forms apart; at the end of the pass it takes its
        // widgets and the form object with it.
        QDialog top;
        const QComboBox *box = c.build(&top);
        QStringList want;
        for (const QString &s : c.items) want << QString::fromLatin1(c.form) + u'|' + s;
        EXPECT_EQ(itemsOf(box), want) << c.form << ' ' << box->objectName().toStdString();
    }
    // Installed translators act on the whole application, so the marks would otherwise reach texts
    // fetched later. The expectations in the loop do not leave the test when they fail, so this
    // line is still reached.
    QCoreApplication::removeTranslator(&marking);
}

TEST(FormTexts, InChineseTheListItemsComeFromTheCatalogue)
{
    // Comes before the load because a path starting with ":/" is looked up among the registered Qt
    // resources, not on disk.
    velmora::lang_resources::qInitResources();
    QTranslator zh;
    // Without a catalogue the rest would say nothing, so the test ends here. The translator is not
    // installed yet at this point, so there is nothing to undo.
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    for (const ComboCase &c : cases()) {
        QDialog top;
        const QComboBox *box = c.build(&top);
        QStringList want;
        for (const QString &s : c.items) {
            // Asks the catalogue directly, not through the application, so a missing entry comes
            // back empty here instead of as the English source. The UTF-8 bytes are a temporary
            // that lasts until the end of this statement, long enough for the call.
            const QString t = zh.translate(c.form, s.toUtf8().constData());
            EXPECT_FALSE(t.isEmpty()) << c.form << ' ' << s.toStdString();
            want << t;
        }
        EXPECT_EQ(itemsOf(box), want) << c.form << ' ' << box->objectName().toStdString();
    }
    // Words get Chinese; the names of the binning rules stay as they are.
    EXPECT_EQ(zh.translate("barEditorForm", "edge"), QString::fromUtf8("边缘"));
    // The loop takes its expected texts from the same catalogue that the forms use, so a wrong
    // wording would match itself there. Literals written out here are what pins the wording.
    EXPECT_EQ(zh.translate("snspairedit", "kde"), QString::fromUtf8("核密度"));
    EXPECT_EQ(zh.translate("ScatterhstgEditorForm", "sturges"), QStringLiteral("sturges"));
    QCoreApplication::removeTranslator(&zh);
}

// Even texts without words have to pass through the translator. If a form set the dots directly,
// the button would show "..." and not "snspairedit|...".
TEST(FormTexts, ButtonTextsAreNamedByTheTranslator)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    QDialog pair;
    Ui_snspairedit p;
    p.setupUi(&pair);
    EXPECT_EQ(p.norm_pbt->text(), "snspairedit|...");
    QDialog disp;
    Ui_snsdispedit d;
    d.setupUi(&disp);
    EXPECT_EQ(d.norm_pbt->text(), "snsdispedit|...");
    QWidget bar;
    Ui_barpatchEditorForm b;
    b.setupUi(&bar);
    EXPECT_EQ(b.fmt->text(), "barpatchEditorForm|%g");
    QCoreApplication::removeTranslator(&marking);
}

// A number field whose start value the form sets with its other texts, and what the
// dialog reads from it.
struct FieldCase {
    const char *form;                                // translation context
    // Opens the real dialog and not just its form, so whatever its constructor does to the field
    // is part of what is tested. The caller owns the result.
    std::function<std::unique_ptr<QDialog>()> open;  // the dialog built on the form
    const char *field;                               // object name of the field
    const char *text;                                // the start value as the form writes it
    // Has to be paired with an opener of the same dialog class, since the readers cast the pointer
    // without a check at run time.
    std::function<velmora::Value(QDialog *)> read;   // the value the dialog takes from it
    // The table gives the type as well as the number: the start text "2" of the cut field is
    // expected as the double 2.0, the "256" of nfft as a qint64.
    velmora::Value value;                            // ... for the start value
};

// For dialogs that can be built without arguments. Handing the dialog out as a QDialog pointer is
// sound because QDialog's destructor is virtual, so the whole D is destroyed.
template <class D>
std::function<std::unique_ptr<QDialog>()> openDialog()
{
    return [] { return std::unique_ptr<QDialog>(new D); };
}

// Looks the value up in two steps: for "psdparam" and "nfft" it takes the record under the first
// name from getparm() and then the entry under the second. The lambda keeps the bare character
// pointers and is stored in a static table, so group and key have to be string literals or live as
// long.
template <class D>
std::function<velmora::Value(QDialog *)> readParm(const char *group, const char *key)
{
    return [group, key](QDialog *d) {
        return static_cast<D *>(d)->getparm().at(QString::fromLatin1(group)).toRecord().at(QString::fromLatin1(key));
    };
}

// The violin editor's settings are looked up in one step, without a group. As with readParm, the
// key has to outlive the table and the dialog has to be a StatViolinEditor.
std::function<velmora::Value(QDialog *)> readViolin(const char *key)
{
    using velmora::figureeditwidget::StatViolinEditor;
    return [key](QDialog *d) { return static_cast<StatViolinEditor *>(d)->readsetting().at(QString::fromLatin1(key)); };
}

const std::vector<FieldCase> &fieldCases()
{
    using namespace velmora::nptbdialog;
    using velmora::figureeditwidget::StatViolinEditor;
    // This editor is given arguments, which openDialog does not pass. The lambda captures nothing,
    // so the copy kept in the static table stays valid after this function returns.
    const auto violin = [] {
        const velmora::List lists{velmora::List{"current", "None"}, velmora::List{"A", velmora::Value()}};
        return std::unique_ptr<QDialog>(new StatViolinEditor(nullptr, lists));
    };
    static const std::vector<FieldCase> c{
        {"Dialog", openDialog<PsdParamEditerDialog>(), "lineEdit_nfft", "256",
         readParm<PsdParamEditerDialog>("psdparam", "nfft"), qint64(256)},
        {"DialogSTFT", openDialog<STFTparamEditerDialog>(), "lineEdit_nperseg", "256",
         readParm<STFTparamEditerDialog>("stftparm", "nperseg"), qint64(256)},
        {"Dialog_Superlets", openDialog<SuperletsparamEditerDialog>(), "lineEdit_ds", "1000",
         readParm<SuperletsparamEditerDialog>("superletsparm", "ds"), qint64(1000)},
        {"Dialog_Superlets", openDialog<SuperletsparamEditerDialog>(), "lineEdit_endfs", "1000",
         readParm<SuperletsparamEditerDialog>("superletsparm", "endfs"), qint64(1000)},
        {"snsviolinedit", violin, "lineEdit_cut", "2", readViolin("cut"), 2.0},
        {"snsviolinedit", violin, "lineEdit_gridsize", "100", readViolin("gridsize"), qint64(100)},
        {"snsviolinedit", violin, "lineEdit_width", "0.8", readViolin("width"), 0.8},
    };
    return c;
}

// The field is found by object name because the tests hold only the dialog, not its form. A name
// that matches no line edit gives a text such as "<no field lineEdit_cut>", so the comparison
// fails with a readable message instead of following a null pointer.
std::string fieldText(QDialog *d, const char *field)
{
    const auto *edit = d->findChild<QLineEdit *>(QString::fromLatin1(field));
    return edit ? edit->text().toStdString() : std::string("<no field ") + field + '>';
}

// Looks only at the text shown, for example "snsviolinedit|0.8". The dialogs are not asked for
// their values here, because a marked text is no longer a number.
TEST(FormTexts, NumberFieldStartValuesAreNamedByTheTranslator)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    for (const FieldCase &c : fieldCases()) {
        const std::unique_ptr<QDialog> d = c.open();
        EXPECT_EQ(fieldText(d.get(), c.field), std::string(c.form) + '|' + c.text)
            << c.form << ' ' << c.field;
    }
    QCoreApplication::removeTranslator(&marking);
}

// Follows each number through three stations: the catalogue, the field and the dialog's result.
// For nfft these are "256", again "256", and then qint64(256).
TEST(FormTexts, InChineseTheNumberFieldsKeepTheirNumbersAndTheDialogsReadThem)
{
    velmora::lang_resources::qInitResources();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    for (const FieldCase &c : fieldCases()) {
        // Needed besides the check of the field: if the catalogue had no entry, the field would
        // fall back to the source text and still show the right number, while this direct lookup
        // comes back empty.
        EXPECT_EQ(zh.translate(c.form, c.text), QString::fromLatin1(c.text)) << c.form << ' ' << c.field;
        const std::unique_ptr<QDialog> d = c.open();
        EXPECT_EQ(fieldText(d.get(), c.field), c.text) << c.form << ' ' << c.field;
        EXPECT_EQ(c.read(d.get()), c.value) << c.form << ' ' << c.field;
    }
    QCoreApplication::removeTranslator(&zh);
}

// The spine arrows, the reverse buttons and the titles of the locator and formatter pages
// of the axes editors' forms, in the order the form names them.
QStringList arrowsAndPageTitles(std::initializer_list<const QAbstractButton *> buttons,
                                std::initializer_list<const QTabWidget *> pages)
{
    // The buttons come first, then the pages of one tab widget after another in index order. The
    // expected lists have to be put together in the same order. With no tab widgets, as for the
    // marginal axes form, the result is just the arrows.
    QStringList l;
    for (const QAbstractButton *b : buttons) l << b->text();
    for (const QTabWidget *t : pages)
        for (int i = 0; i < t->count(); ++i) l << t->tabText(i);
    return l;
}

// These nine titles and the eight formatter titles below are joined once for each tab widget, so a
// page added to or moved in the forms has to be matched here in the same place.
const QStringList kLocators{"AutoLocator", "LinearLocator", "MultipleLocator", "MaxNLocator", "LogLocator",
                            "SymmetricalLogLocator", "NullLocator", "StrCategoryLocator", "FixedLocator"};
const QStringList kFormatters{"ScalarFormatter", "NullFormatter", "StrMethodFormatter", "EngFormatter",
                              "PercentFormatter", "StrCategoryFormatter", "LogFormatter", "FuncFormatter"};

struct AxesFormCase {
    const char *form;
    // Returns copies of the texts, so the result stays usable after the widget is gone.
    std::function<QStringList(QWidget *)> build; // builds the form, returns its arrows and titles
    QStringList texts;                           // the English texts
};

const std::vector<AxesFormCase> &axesForms()
{
    // The first form is expected to give 58 texts: 7 arrows and, three times over, 9 locator and 8
    // formatter titles. The second gives 40: 7 arrows, then formatters, formatters, locators and
    // formatters (8 + 8 + 9 + 8). The third gives 8 arrows.
    static const std::vector<AxesFormCase> c{
        {"AxesEditorForm",
         [](QWidget *top) {
             auto *f = new Ui_AxesEditorForm;
             QObject::connect(top, &QObject::destroyed, [f] { delete f; });
             f->setupUi(top);
             return arrowsAndPageTitles({f->checkBox_spBottom, f->checkBox_spRight, f->checkBox_spleft, f->checkBox_spTop,
                                         f->pbt_reverseX, f->pbt_reverseY, f->pbt_reverseZ},
                                        {f->tabWidget_2, f->tabWidget_4, f->tabWidget_3, f->tabWidget_5, f->tabWidget_6,
                                         f->tabWidget_7});
         },
         QStringList{"↓", "→", "←", "↑", "↔", "↕", "↕"} + kLocators + kFormatters + kLocators + kFormatters + kLocators +
             kFormatters},
        {"TwoAxisEditorForm",
         [](QWidget *top) {
             auto *f = new Ui_TwoAxisEditorForm;
             QObject::connect(top, &QObject::destroyed, [f] { delete f; });
             f->setupUi(top);
             return arrowsAndPageTitles({f->checkBox_spBottom, f->checkBox_spRight, f->checkBox_spleft, f->checkBox_spTop,
                                         f->pbt_reverseX, f->pbt_reverseY, f->pbt_reverseZ},
                                        {f->tabWidget_4, f->tabWidget_5, f->tabWidget_6, f->tabWidget_7});
         },
         QStringList{"↓", "→", "←", "↑", "↔", "↕", "↕"} + kFormatters + kFormatters + kLocators + kFormatters},
        {"AxesMarginalEditerForm",
         [](QWidget *top) {
             auto *f = new Ui_AxesMarginalEditerForm;
             QObject::connect(top, &QObject::destroyed, [f] { delete f; });
             f->setupUi(top);
             return arrowsAndPageTitles({f->checkBox_mxspBottom, f->checkBox_mxspRight, f->checkBox_mxspleft,
                                         f->checkBox_mxspTop, f->checkBox_myspBottom, f->checkBox_myspRight,
                                         f->checkBox_myspleft, f->checkBox_myspTop},
                                        {});
         },
         {"↓", "→", "←", "↑", "↓", "→", "←", "↑"}},
    };
    return c;
}

TEST(FormTexts, AxesEditorArrowsAndPageTitlesAreNamedByTheTranslator)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    for (const AxesFormCase &c : axesForms()) {
        QWidget top;
        QStringList want;
        for (const QString &s : c.texts) want << QString::fromLatin1(c.form) + u'|' + s;
        EXPECT_EQ(c.build(&top), want) << c.form;
    }
    // The marks have to go before the second half, or a text that the catalogue lacks would be
    // answered by the marking translator instead of falling back to the source.
    QCoreApplication::removeTranslator(&marking);
    // The catalogue keeps the arrows and the class names as they are.
    velmora::lang_resources::qInitResources();
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    for (const AxesFormCase &c : axesForms()) {
        QWidget top;
        EXPECT_EQ(c.build(&top), c.texts) << c.form;
        // The comparison above cannot tell an entry equal to its source from a missing one, since
        // both show the English text. Asking the catalogue itself settles that.
        for (const QString &s : c.texts)
            EXPECT_FALSE(zh.translate(c.form, s.toUtf8().constData()).isEmpty()) << c.form << ' ' << s.toStdString();
    }
    QCoreApplication::removeTranslator(&zh);
}

// The next widget in the focus chain after w that is not one of w's own parts: with no
// tab order set, the order in which the form builds its widgets.
QWidget *nextBeside(QWidget *w)
{
    // The focus chain is a ring that also holds the inner widgets of compound ones, such as the
    // line edit of a spin box. The loop steps over those and stops at the latest when it is back
    // at w.
    QWidget *n = w->nextInFocusChain();
    while (n != w && w->isAncestorOf(n)) n = n->nextInFocusChain();
    // This is w itself when the chain holds nothing but w and its parts.
    return n;
}

TEST(FormOrder, EditorFormsBuildTheirWidgetsInTheirOwnOrder)
{
    // Pairs (a, b): the form builds b right after a, wherever the two stand.
    struct Case {
        const char *form;
        std::function<std::vector<std::pair<QWidget *, QWidget *>>(QWidget *)> build;
    };
    // Ties the form object to the top widget as the builders above do, but hands back the form, so
    // that a row can name many of its widgets.
    const auto keep = [](QWidget *top, auto *f) {
        QObject::connect(top, &QObject::destroyed, [f] { delete f; });
        f->setupUi(top);
        return f;
    };
    // Not static, unlike the other tables: the builders capture keep by reference, so they may not
    // outlive this test. Pairs can overlap to pin a longer run: (title_y, title_x) and (title_x,
    // comboBox_xha) fix three widgets in a row.
    const std::vector<Case> cases{
        {"FigureParamForm",
         [&](QWidget *top) {
             auto *f = keep(top, new Ui_FigureParamForm);
             return std::vector<std::pair<QWidget *, QWidget *>>{
                 {f->label_6, f->label_10}, {f->sub_left, f->sub_top}, {f->sub_right, f->label_9},
                 {f->label_30, f->label_22}, {f->yl_y, f->label_26}, {f->label_24, f->comboBox_titleva},
                 {f->title_y, f->title_x}, {f->title_x, f->comboBox_xha}};
         }},
        {"HistoEditorForm",
         [&](QWidget *top) {
             auto *f = keep(top, new Ui_HistoEditorForm);
             return std::vector<std::pair<QWidget *, QWidget *>>{{f->label_3, f->label_7},
                                                                 {f->label_7, f->binmax},
                                                                 {f->label_12, f->label_8},
                                                                 {f->density, f->label_15},
                                                                 {f->pbt_applytoall, f->binnum},
                                                                 {f->binwidth, f->label_5}};
         }},
        {"pcmedit",
         [&](QWidget *top) {
             auto *f = keep(top, new Ui_pcmedit);
             return std::vector<std::pair<QWidget *, QWidget *>>{
                 {f->label_9, f->label_8}, {f->label_23, f->label_10}, {f->label_11, f->label_27}};
         }},
        {"qcsedit",
         [&](QWidget *top) {
             auto *f = keep(top, new Ui_qcsedit);
             return std::vector<std::pair<QWidget *, QWidget *>>{{f->label_3, f->label_17},
                                                                 {f->label_17, f->checkBox_clabelexist}};
         }},
        {"sckdeedit",
         [&](QWidget *top) {
             auto *f = keep(top, new Ui_sckdeedit);
             return std::vector<std::pair<QWidget *, QWidget *>>{{f->pbt_applytoall, f->label_9},
                                                                 {f->label_9, f->barspacing}};
         }},
    };
    for (const Case &c : cases) {
        // Has to outlive the inner loop, because the pairs are bare pointers to widgets that it
        // owns.
        QWidget top;
        for (const auto &[a, b] : c.build(&top))
            EXPECT_EQ(nextBeside(a), b) << c.form << ' ' << a->objectName().toStdString() << " -> "
                                        << b->objectName().toStdString();
    }
}

// Equal minimum and maximum heights fix the caption at 25, while the width stays free: 0 is no
// lower limit and 16777215 is Qt's largest widget size, the default maximum.
TEST(FormSizes, DensityScatterColourMapCaptionIs25High)
{
    QWidget top;
    Ui_sckdeedit f;
    f.setupUi(&top);
    EXPECT_EQ(f.label_2->minimumSize(), QSize(0, 25));
    EXPECT_EQ(f.label_2->maximumSize(), QSize(16777215, 25));
}

// A cell is fixed in both directions when its minimum and maximum sizes agree, so each size is
// checked twice: 25 by 25, 20 by 25 and 50 by 25.
TEST(FormSizes, BarLabelRowKeepsItsFixedCells)
{
    QWidget top;
    Ui_barEditorForm f;
    f.setupUi(&top);
    EXPECT_EQ(f.label_17->minimumSize(), QSize(25, 25));
    EXPECT_EQ(f.label_17->maximumSize(), QSize(25, 25));
    EXPECT_EQ(f.label_18->minimumSize(), QSize(20, 25));
    EXPECT_EQ(f.label_18->maximumSize(), QSize(20, 25));
    EXPECT_EQ(f.blshow->minimumSize(), QSize(50, 25));
    EXPECT_EQ(f.blshow->maximumSize(), QSize(50, 25));
}

// The figure window's form: a toolbar row, a tree column 2 pixels from a frameless
// scroll area that keeps the canvas at its own size, no margin on the left and at the
// bottom, no gap under the toolbar row.
TEST(FormSizes, FigureCanvasFormFramesTheCanvasAtItsOwnSize)
{
    QWidget top;
    Ui_FigCanvas f;
    f.setupUi(&top);
    EXPECT_EQ(top.size(), QSize(708, 594));
    // The plain source text is expected, so this relies on no translator being left installed by
    // an earlier test.
    EXPECT_EQ(top.windowTitle(), "Form");
    EXPECT_EQ(f.verticalLayout_3->spacing(), 0);
    // The start values differ from the expected zeros, so margins that were not written could not
    // pass for margins of 0.
    int left = -2, topMargin = -2, right = -2, bottom = -2;
    f.verticalLayout_3->getContentsMargins(&left, &topMargin, &right, &bottom);
    // The form leaves the top and right margins to the style, whose values vary with platform and
    // theme. They are therefore compared with what the style reports for this widget, not with
    // fixed numbers.
    const int styled = top.style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &top);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(bottom, 0);
    EXPECT_EQ(topMargin, styled);
    EXPECT_EQ(right, top.style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &top));
    // itemAt() returns null past the last item, and the next lines dereference its result, so a
    // wrong count has to end the test here. The two later count checks guard their lines in the
    // same way.
    ASSERT_EQ(f.verticalLayout_3->count(), 2);
    // Comparing the pointers of the nested layouts pins the nesting as well as the order: the
    // toolbar row is item 0 and the row with tree and canvas is item 1.
    EXPECT_EQ(f.verticalLayout_3->itemAt(0)->layout(), f.verticalLayout);
    EXPECT_EQ(f.verticalLayout_3->itemAt(1)->layout(), f.horizontalLayout);
    EXPECT_EQ(f.horizontalLayout->spacing(), 2);
    ASSERT_EQ(f.horizontalLayout->count(), 2);
    EXPECT_EQ(f.horizontalLayout->itemAt(0)->layout(), f.verticalLayout_2);
    EXPECT_EQ(f.horizontalLayout->itemAt(1)->layout(), f.horizontalLayout_3);
    ASSERT_EQ(f.horizontalLayout_3->count(), 1);
    EXPECT_EQ(f.horizontalLayout_3->itemAt(0)->widget(), f.scrollArea);
    EXPECT_EQ(f.scrollArea->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(f.scrollArea->frameShadow(), QFrame::Plain);
    // With resizing on, the scroll area would fit its contents to the viewport; with it off, the
    // contents keep the size given to them, which is the 619 by 281 checked below.
    EXPECT_FALSE(f.scrollArea->widgetResizable());
    EXPECT_EQ(f.scrollArea->widget(), f.scrollAreaWidgetContents);
    EXPECT_EQ(f.scrollAreaWidgetContents->geometry(), QRect(0, 0, 619, 281));
}

TEST(ExportRawdataForm, SelectionGroupHoldsAnalyzedAllMarkedInThatOrder)
{
    QDialog d;
    velmora::exportrawdataform::Ui_DialogExportRawdata f;
    f.setupUi(&d);
    const QList<QAbstractButton *> buttons = f.buttonGroup_2->buttons();
    // Stops the test before the list is indexed if the number of buttons is wrong.
    ASSERT_EQ(buttons.size(), 3);
    // buttons() lists the buttons in the order they were added to the group, which here differs
    // from their order on screen: s2 is at index 0 of the group but in column 1 of the grid.
    EXPECT_EQ(buttons[0], f.radioButton_s2);
    EXPECT_EQ(buttons[1], f.radioButton_s1);
    EXPECT_EQ(buttons[2], f.radioButton_s3);
    // The button checked at the start is the one at index 1 of the group, not the first.
    EXPECT_TRUE(f.radioButton_s1->isChecked());
    // The grid still shows "All", "Analyzed", "Marked" from left to right, and the
    // path row the folder before its browse button.
    EXPECT_EQ(f.gridLayout_5->itemAtPosition(0, 0)->widget(), f.radioButton_s1);
    // The arguments are row, then column. These positions are checked apart from the group because
    // neither the order in the group nor the order of creation decides where a widget stands in
    // the grid.
    EXPECT_EQ(f.gridLayout_5->itemAtPosition(0, 1)->widget(), f.radioButton_s2);
    EXPECT_EQ(f.gridLayout_2->itemAtPosition(0, 1)->widget(), f.lineEdit);
    EXPECT_EQ(f.gridLayout_2->itemAtPosition(0, 2)->widget(), f.toolButton);
    // Tab order follows creation: the browse button comes before the folder field.
    EXPECT_EQ(f.toolButton->nextInFocusChain(), f.lineEdit);
}

} // namespace
