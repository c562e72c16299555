// The clustering window through its widgets: the form's fields, ranges and readers,
// the column choice and its figure, Fit on every method page with its log, Record and
// Apply, rows with missing values, refusals, Break and Cancel, and the cluster-parameter
// dialog.
#include "core/errors.h"
#include "velmora/apps/clustering/classifierparamset.h"
#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/apps/visualization/vlmfig/base/figwidget.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

// Two groups of points, the second far from the first, and a text column.
VlmArray sheet(int rows = 60, const std::vector<int> &holes = {})
{
    // The fixed seed gives the same points on each call. Draws are taken row by row, x before y,
    // so a shorter sheet is a prefix of a longer one: sheet(3) holds the first three rows of
    // sheet(60).
    LegacyRandom random(3);
    std::vector<double> x, y;
    QStringList tags;
    for (int i = 0; i < rows; ++i) {
        // A row's group is its parity: even rows near, odd rows far. The check that compares the
        // label of row i with that of row i % 2 depends on this.
        const bool far = i % 2;
        // The near group centres on x 0 and y 100, the far one on x 8 and y 300. With spreads of
        // 0.5 and 20 the centres lie 16 spreads apart in x and 10 in y, so a method with fitting
        // settings can separate them cleanly.
        x.push_back((far ? 8.0 : 0.0) + 0.5 * random.gauss());
        y.push_back((far ? 300.0 : 100.0) + 20 * random.gauss());
        tags << QStringLiteral("t%1").arg(i);
    }
    // Holes are punched after the random draws, so the other rows keep the values they have
    // without holes. Only y is touched, and each index must lie within the rows, as nothing checks
    // it here.
    for (int h : holes) y[std::size_t(h)] = std::nan("");
    // A, B and C are the column letters the window lists, while setNames gives the names a
    // recorded sheet carries. The first name has 23 characters, longer than the 20 that Record
    // keeps.
    VlmArray s(frame::DataFrame::fromColumns({{"A", x}, {"B", y}, {"C", tags}}));
    s.setNames(QStringList{"dwell time of the event", "depth", "tag"});
    s.setUnits(QStringList{"ms", "pA", ""});
    return s;
}

// The first three values joined by underscores make the data-source line "F1_Table_T1". The same
// record must come back unchanged as the first argument of applysignal.
const Record kInfo{{"rootitem", "F1"}, {"childitem", "Table"}, {"itemname", "T1"}, {"sheetname", "Sheet1"}};

// Warnings come through the window's warn hook and notes through inform, kept apart so a test can
// require one kind and exclude the other.
struct Boxes {
    QStringList warnings, notes;
};

// A window whose boxes are recorded.
struct Tool {
    // The hooks are set once the window is built, so a message raised during its construction
    // would not land in boxes. They capture this, so a Tool has to stay where it was made and must
    // not be copied or moved.
    explicit Tool(const VlmArray &data = sheet()) : w(new Clustering(nullptr, data, kInfo))
    {
        w->warn = [this](QWidget *, const QString &, const QString &text) { boxes.warnings << text; };
        w->inform = [this](QWidget *, const QString &, const QString &text) { boxes.notes << text; };
        // A fixed number makes the name of the recorded sheet predictable: a first fit with kmeans
        // is recorded as "cluster_kmeans_7".
        w->drawNumber = [] { return 7; };
        w->show();
    }
    // A window that deleted itself on closing leaves the QPointer null, and deleting null does
    // nothing. The members are destroyed after this body, so a hook called during the deletion
    // still finds boxes.
    ~Tool() { delete w.data(); }
    Clustering *operator->() const { return w.data(); }
    // Empty lines are dropped, so a log without text gives an empty list. A test that takes
    // first() or last() needs at least one line to have been written.
    QStringList log() const { return w->textBrowser->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    // Clicks Fit and waits for the fit to end.
    bool fit()
    {
        // The spy has to exist before the click, because a fit may end while the click is still
        // being handled; count() catches that case, where wait() would sit through its 20 seconds
        // for another signal. A fit that fails also counts as ended, so true does not mean that it
        // succeeded.
        QSignalSpy ended(w.data(), &Clustering::fitEnded);
        QTest::mouseClick(w->pbt_fit, Qt::LeftButton);
        return ended.count() || ended.wait(20000);
    }
    // A name missing from the list gives index -1, which leaves the list without a current item,
    // so the name must match an item's text.
    void choose(const QString &method) { w->comboBox_model->setCurrentIndex(w->comboBox_model->findText(method)); }
    // Before a fit the axes hold one series, "sc0"; after it they hold one per label, named like
    // "label_0". Tests read from this whether labels are on display.
    QStringList series() const { return w->figwidget->setupio().ax_artistlist(QStringLiteral("ax0")); }
    // A QPointer, because closing can delete the window during a test; isNull() then shows that it
    // has gone.
    QPointer<Clustering> w;
    Boxes boxes;
};

} // namespace

// Checks each reader on an untouched form, then the limits of the fields, then which fields feed a
// reader. The kinds of the values count too: eps stays fractional while the cluster counts are
// whole numbers.
TEST(ClusterForm, FieldsStartAndStopWhereTheFormSaysAndTheReadersTakeThem)
{
    Tool t;
    // Readers of a fresh window, keys in order, values of their field's kind.
    const std::vector<std::pair<QString, Record>> fresh{
        {"kmeans", Record{{"n_clusters", 2}, {"init", "k-means++"}, {"max_iter", 300}, {"algorithm", "lloyd"}}},
        {"MiniBatchKMeans", Record{{"n_clusters", 2}, {"init", "k-means++"}, {"max_iter", 300}}},
        {"DBSCAN", Record{{"eps", 0.5}, {"min_samples", 5}, {"algorithm", "auto"}}},
        {"HDBSCAN", Record{{"min_cluster_size", 2}, {"min_samples", 2}, {"algorithm", "best"}}},
        {"GaussianMixture", Record{{"n_components", 2}, {"covariance_type", "full"}, {"init_params", "kmeans"}, {"max_iter", 300}}},
        {"BayesianGaussianMixture",
         Record{{"n_components", 2}, {"covariance_type", "full"}, {"init_params", "kmeans"}, {"max_iter", 300}}},
        {"OPTICS", Record{{"min_samples", 5}, {"cluster_method", "xi"}, {"xi", 0.05}, {"eps", 0.05}, {"min_cluster_size", 0.0},
                          {"algorithm", "auto"}}},
        {"SpectralClustering", Record{{"n_clusters", 2}, {"assign_labels", "kmeans"}, {"random_state", 2}}},
        {"MeanShift", Record{{"bandwidth", 2}, {"max_iter", 300}}},
    };
    // The methods are read from the list itself and compared with the keys of the table above, so
    // a method added, dropped or moved in the list fails even if its reader works.
    QStringList methods;
    for (int i = 0; i < t->comboBox_model->count(); ++i) methods << t->comboBox_model->itemText(i);
    QStringList keys;
    for (const auto &[method, want] : fresh) {
        SCOPED_TRACE(method.toStdString());
        keys << method;
        const Record got = t->getclusterparm(method);
        EXPECT_TRUE(got.identical(want)) << got.repr().toStdString();
    }
    EXPECT_EQ(methods, keys);
    // Method names are matched by case: "kmeans" has a reader, "KMeans" throws.
    EXPECT_THROW(t->getclusterparm("KMeans"), AttributeError);

    // Ranges and steps of the fields.
    struct Range {
        // The limits are doubles so that one table serves whole-number and fractional fields. The
        // field text is the widget's object name, by which it is looked up.
        const char *field;
        double minimum, maximum, step;
    };
    for (const Range &r : std::vector<Range>{{"kmeans_ncluster", 2, 100, 1}, {"kmeans_n_init", 2, 1000000000, 1},
                                             {"kmeans_max_iter", 300, 10000, 10}, {"MBK_ncluster", 2, 20, 1},
                                             {"MBK_batch_size", 256, 1024000000, 1}, {"DBSCAN_eps", 0, 99.99, 1},
                                             {"DBSCAN_min_samples", 2, 20, 1}, {"HDBSCAN_min_cluster_size", 2, 20, 1},
                                             {"GMM_max_iter", 300, 10000, 10}, {"BGM_n_components", 2, 20, 1},
                                             {"OPTICS_xi", 0, 1, 1}, {"OPTICS_min_cluster_size", 0, 99.99, 1},
                                             {"SPEC_random_state", 2, 20, 1}, {"MeanShift_bandwidth", 0, 100, 10},
                                             {"MeanShift_max_iter", 300, 10000, 10}}) {
        SCOPED_TRACE(r.field);
        // The lookup goes through the common base class because the table mixes QSpinBox and
        // QDoubleSpinBox, and the branches below tell them apart. A field added to the table must
        // be one of these two kinds.
        QAbstractSpinBox *box = t->findChild<QAbstractSpinBox *>(r.field);
        ASSERT_TRUE(box);
        if (auto *s = qobject_cast<QSpinBox *>(box)) {
            EXPECT_EQ(s->minimum(), r.minimum);
            EXPECT_EQ(s->maximum(), r.maximum);
            EXPECT_EQ(s->singleStep(), r.step);
        } else {
            auto *d = qobject_cast<QDoubleSpinBox *>(box);
            EXPECT_EQ(d->minimum(), r.minimum);
            EXPECT_EQ(d->maximum(), r.maximum);
            EXPECT_EQ(d->singleStep(), r.step);
            EXPECT_EQ(d->decimals(), 2);
        }
    }
    // One step up from the bandwidth's 2 gives 12; the fields that no reader takes
    // leave the readers as they were.
    t->MeanShift_bandwidth->stepUp();
    EXPECT_EQ(t->MeanShiftparm().at("bandwidth"), Value(12));
    t->kmeans_n_init->setValue(50);
    t->MBK_batch_size->setValue(4096);
    // fresh is indexed by position here: entry 0 must stay kmeans and entry 1 MiniBatchKMeans. The
    // 50 and 4096 set above must not show up in either record.
    EXPECT_TRUE(t->kmeansparm().identical(fresh[0].second));
    EXPECT_TRUE(t->MiniBatchKMeansparm().identical(fresh[1].second));
    // A whole-number eps still reads as a number with a fraction.
    t->DBSCAN_eps->setValue(1);
    EXPECT_TRUE(t->DBSCANparm().at("eps").isDouble());
}

// The method list is the way to change pages here, so the test drives the pages through it and
// compares the page widget each method brings up.
TEST(ClusterForm, TheMethodListSwitchesPagesWithoutATabBar)
{
    Tool t;
    EXPECT_EQ(t->windowTitle(), "Clustering Tools");
    EXPECT_EQ(t->size(), QSize(1024, 768));
    EXPECT_EQ(t->tabWidget->count(), 9);
    // The window has already been shown, so a false here cannot come merely from a window not yet
    // on screen.
    EXPECT_FALSE(t->tabWidget->tabBar()->isVisible());
    EXPECT_EQ(t->tabWidget->currentWidget(), t->Tab1);
    // kmeans comes last because its page is the one shown at the start; chosen first, it would
    // change nothing and prove nothing.
    const std::vector<std::pair<QString, QWidget *>> pages{{"DBSCAN", t->Tab2}, {"OPTICS", t->tab5}, {"MeanShift", t->tab7},
                                                           {"kmeans", t->Tab1}};
    for (const auto &[method, page] : pages) {
        t.choose(method);
        EXPECT_EQ(t->tabWidget->currentWidget(), page) << method.toStdString();
    }
    // Fixed sizes where the form fixes them.
    EXPECT_EQ(t->pbt_fit->size(), QSize(80, 30));
    EXPECT_EQ(t->comboBox_xdata->height(), 25);
    EXPECT_LE(t->widget->width(), 500);
    // An auto-default button takes Enter from the fields of a dialog, so with this property on,
    // confirming a number could start a fit.
    EXPECT_FALSE(t->pbt_fit->autoDefault());
    EXPECT_EQ(t->figwidget->info, kInfo);
    // The number in the title is not fixed for the test, so only its form is checked: the prefix
    // followed by digits to the end.
    EXPECT_TRUE(QRegularExpression("^ScatterN\\d+$").match(t->figwidget->windowTitle()).hasMatch())
        << t->figwidget->windowTitle().toStdString();
}

// Answers every text with "context|text", so a text that went through the translator
// shows where it came from.
class MarkingTranslator : public QTranslator {
public:
    // For the item "lloyd" of a method page the answer is "ClusterLayout|lloyd". The
    // disambiguation and the plural count are ignored.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    }
    // The base class calls a translator without a loaded catalogue empty, and Qt announces no
    // change of language for an empty one.
    bool isEmpty() const override { return false; }
};

// The option lists of the method pages: the list, the page's reader and the option it
// fills, and the option values in the order of the items.
struct OptionList {
    // Pointers to members, so a single table can be applied to any window: box and reader are both
    // resolved on the same Clustering object, which works because it is also a ClusterWidget.
    QComboBox *Clustering::*box;
    Record (ClusterWidget::*reader)() const;
    const char *option;
    QStringList values;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// An option list added to a page is covered only once it has an entry here.
const std::vector<OptionList> &optionLists()
{
    static const std::vector<OptionList> l{
        {&Clustering::kmeans_init, &ClusterWidget::kmeansparm, "init", {"k-means++", "random"}},
        {&Clustering::kmeans_algm, &ClusterWidget::kmeansparm, "algorithm", {"lloyd", "elkan"}},
        {&Clustering::MBK_init, &ClusterWidget::MiniBatchKMeansparm, "init", {"k-means++", "random"}},
        {&Clustering::DBSCAN_algm, &ClusterWidget::DBSCANparm, "algorithm", {"auto", "ball_tree", "kd_tree", "brute"}},
        {&Clustering::HDBSCAN_algm,
         &ClusterWidget::HDBSCANparm,
         "algorithm",
         {"best", "generic", "prims_kdtree", "prims_balltree", "boruvka_kdtree", "boruvka_balltree"}},
        {&Clustering::GMM_init_params, &ClusterWidget::GaussianMixtureparm, "init_params", {"kmeans", "random"}},
        {&Clustering::GMM_covariance_type,
         &ClusterWidget::GaussianMixtureparm,
         "covariance_type",
         {"full", "tied", "diag", "spherical"}},
        {&Clustering::BGM_init_params, &ClusterWidget::BayesianGaussianMixtureparm, "init_params", {"kmeans", "random"}},
        {&Clustering::BGM_covariance_type,
         &ClusterWidget::BayesianGaussianMixtureparm,
         "covariance_type",
         {"full", "tied", "diag", "spherical"}},
        {&Clustering::OPTICS_cluster_method, &ClusterWidget::OPTICSparm, "cluster_method", {"xi", "dbscan"}},
        {&Clustering::OPTICS_algm, &ClusterWidget::OPTICSparm, "algorithm", {"auto", "ball_tree", "kd_tree", "brute"}},
        {&Clustering::SPEC_assign_labels, &ClusterWidget::SpectralClusteringparm, "assign_labels", {"kmeans", "discretize"}},
    };
    return l;
}

// Gives the texts as displayed, in the language of the moment, and not the values that the readers
// return.
QStringList itemsOf(const QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
    return l;
}

// Runs the same table twice. The marking translator proves that the item texts are looked up and
// that the readers do not return the shown text; the Chinese catalogue then has to leave those
// texts as they are.
TEST(ClusterForm, OptionListsShowTheirItemsThroughTheTranslatorAndTheMethodsGetTheOptionValues)
{
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        // The window is built after the translator is installed and destroyed before it is
        // removed, so its texts come from the marked lookups throughout.
        Tool t;
        for (const OptionList &o : optionLists()) {
            QComboBox *box = t.w.data()->*o.box;
            QStringList shown;
            for (const QString &v : o.values) shown << QStringLiteral("ClusterLayout|") + v;
            EXPECT_EQ(itemsOf(box), shown) << box->objectName().toStdString();
            for (int i = 0; i < o.values.size(); ++i) {
                box->setCurrentIndex(i);
                // The item now shows "ClusterLayout|lloyd", yet the reader must give "lloyd". A
                // reader that took the current text would pass the marked text on to the method.
                EXPECT_EQ((t.w.data()->*o.reader)().at(o.option), Value(o.values[i])) << box->objectName().toStdString();
            }
        }
    }
    QCoreApplication::removeTranslator(&marking);
    // The catalogue keeps the option values as they are: they are the library's own names.
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    {
        Tool t;
        for (const OptionList &o : optionLists())
            EXPECT_EQ(itemsOf(t.w.data()->*o.box), o.values) << (t.w.data()->*o.box)->objectName().toStdString();
    }
    QCoreApplication::removeTranslator(&zh);
}

// Provokes a refused fit, since that yields a caption, a log line and a warning with inserted
// numbers to compare, all in one window.
TEST(ClusterForm, InChineseTheCaptionsAndMessagesAreTranslatedAndTheValuesAreNot)
{
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    {
        // Three rows are enough to open the window and too few for the five clusters asked for
        // below.
        Tool t(sheet(3));
        auto chinese = [&](const char *context, const char *text) {
            // translate() on the catalogue gives an empty text for an unknown entry. Checking for
            // that, and that the result differs from the source, keeps a comparison from passing
            // merely because nothing was translated.
            const QString z = zh.translate(context, text);
            EXPECT_FALSE(z.isEmpty()) << text;
            EXPECT_NE(z, QString::fromLatin1(text));
            return z;
        };
        EXPECT_EQ(t->windowTitle(), chinese("Clustering", "Clustering Tools"));
        EXPECT_EQ(t->pbt_fit->text(), chinese("ClusterLayout", "Fit"));
        EXPECT_EQ(t->label_2->text(), chinese("ClusterLayout", "n_clusters"));
        EXPECT_EQ(t->labelmsg->text(), chinese("ClusterLayout", "idle..."));
        // The values the methods receive stay as they are.
        EXPECT_EQ(t->kmeansparm().at("init"), Value("k-means++"));
        EXPECT_EQ(t->GaussianMixtureparm().at("covariance_type"), Value("full"));
        t->kmeans_ncluster->setValue(5);
        // The refused fit still emits fitEnded, so fit() returns true and the reason is read from
        // the warnings.
        ASSERT_TRUE(t.fit());
        ASSERT_EQ(t.boxes.warnings.size(), 1);
        EXPECT_EQ(t.boxes.warnings[0], chinese("VLMCluster", "There are %1 rows to cluster, fewer than the %2 clusters asked for.")
                                           .arg(3)
                                           .arg(5));
        // The run number and the method are inserted after the translation, so "kmeans" stands
        // unchanged in the Chinese line.
        EXPECT_EQ(t.log().first(), chinese("Clustering", "start fitting: %1; method: %2").arg(1).arg("kmeans"));
        // The engine's refusals read in Chinese too.
        chinese("VLMCluster", "OPTICS needs eps, the distance at which its ordering is cut into clusters; got None.");
    }
    QCoreApplication::removeTranslator(&zh);
}

TEST(ClusterForm, AnOpenWindowFollowsASwitchOfTheLanguage)
{
    // The window is built before the catalogue is installed, so its captions start out in English
    // and have to be replaced while it is open.
    Tool t(sheet(3));
    // Four differs from the initial 2, so a switch that reset the fields would show up in the
    // check below.
    t->kmeans_ncluster->setValue(4);
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    QCoreApplication::processEvents();   // the switch arrives as a posted event
    EXPECT_EQ(t->windowTitle(), zh.translate("Clustering", "Clustering Tools"));
    EXPECT_EQ(t->pbt_fit->text(), zh.translate("ClusterLayout", "Fit"));
    EXPECT_EQ(t->labelmsg->text(), zh.translate("ClusterLayout", "idle..."));
    // What the window holds stays: its data source, the page's values.
    EXPECT_EQ(t->lineEdit_datasource->text(), "F1_Table_T1");
    EXPECT_EQ(t->kmeans_ncluster->value(), 4);
    EXPECT_EQ(t->kmeansparm().at("init"), Value("k-means++"));
    // Removing the translator is a change of language as well; once the events have run, the
    // captions must be back to their source texts.
    QCoreApplication::removeTranslator(&zh);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->windowTitle(), "Clustering Tools");
    EXPECT_EQ(t->pbt_fit->text(), "Fit");
    EXPECT_EQ(t->lineEdit_datasource->text(), "F1_Table_T1");
}

TEST(ClusterTool, OpensOnTheSheetsFirstTwoColumns)
{
    Tool t;
    EXPECT_EQ(t->lineEdit_datasource->text(), "F1_Table_T1");
    QStringList xs;
    for (int i = 0; i < t->comboBox_xdata->count(); ++i) xs << t->comboBox_xdata->itemText(i);
    // The lists offer the column letters, not the names: "A" stands for the column named "dwell
    // time of the event".
    EXPECT_EQ(xs, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t->comboBox_xdata->currentText(), "A");
    EXPECT_EQ(t->comboBox_ydata->currentText(), "B");
    EXPECT_EQ(t.series(), QStringList{"sc0"});
    EXPECT_FALSE(t->pbt_record->isEnabled());
    EXPECT_FALSE(t->pbt_apply->isEnabled());
    EXPECT_FALSE(t->pbt_break->isEnabled());
    EXPECT_EQ(t->labelmsg->text(), "idle...");
    EXPECT_EQ(t->fitcounts, 0);
    // X and Y may be one column; a text column is refused by the figure with a message.
    t->comboBox_ydata->setCurrentIndex(0);
    EXPECT_EQ(t.series(), QStringList{"sc0"});
    // Index 2 is the text column C. The single warning expected next also shows that choosing A
    // for both axes raised none.
    t->comboBox_ydata->setCurrentIndex(2);
    ASSERT_EQ(t.boxes.warnings.size(), 1);
    EXPECT_TRUE(t.boxes.warnings[0].contains("does not hold numbers")) << t.boxes.warnings[0].toStdString();
}

TEST(ClusterTool, FitsOnEveryMethodPageAndLogsEachRun)
{
    Tool t;
    // Settings that give the two groups on each page where the defaults would not.
    t->OPTICS_eps->setValue(0.5);
    t->MeanShift_bandwidth->setValue(1);
    t->HDBSCAN_min_cluster_size->setValue(10);
    t->HDBSCAN_min_samples->setValue(5);
    int run = 0;
    // One window serves all the methods, so the run number in the log climbs from 1 to 9 and each
    // fit has to replace the labels of the one before.
    for (const QString &method : Clustering::clustermethods) {
        SCOPED_TRACE(method.toStdString());
        t.choose(method);
        ASSERT_TRUE(t.fit());
        ++run;
        EXPECT_TRUE(t.boxes.warnings.isEmpty()) << t.boxes.warnings.join("; ").toStdString();
        // The log keeps the earlier runs, so only its last two lines belong to this fit.
        EXPECT_EQ(t.log().mid(t.log().size() - 2),
                  (QStringList{QStringLiteral("start fitting: %1; method: %2").arg(run).arg(method), "Fitting finished!"}));
        ASSERT_TRUE(t->fitresult);
        EXPECT_EQ(t->fitresult->method, method);
        EXPECT_EQ(t->fitresult->data.values.size(), 60u);
        EXPECT_TRUE(t->pbt_record->isEnabled());
        // The two groups, every point labelled by its group.
        QStringList series = t.series();
        series.sort();
        // Exactly two labels are allowed; a further one, such as a negative label for noise, would
        // add a series and fail. The names are sorted first because their order in the figure does
        // not matter here.
        EXPECT_EQ(series, (QStringList{"label_0", "label_1"}));
        // Row 58 is compared with row 0 and row 59 with row 1. Which group is called 0 is left
        // open; the two series above ensure that the groups do not share a label.
        for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(t->fitresult->data.values[i], t->fitresult->data.values[i % 2]);
    }
    EXPECT_EQ(t->fitcounts, 9);
}

// Names and units are cut to 20 characters, a character beyond U+FFFF counted as one:
// a cut of 20 UTF-16 units kept ten of them, or half of the tenth.
TEST(ClusterTool, RecordCutsNamesToTwentyCharactersBeyondTheFirstPlaneToo)
{
    // One character that takes two UTF-16 units, so counting characters and counting units give
    // different cuts.
    const QString tau = QString::fromUcs4(U"\U0001D70F");   // MATHEMATICAL ITALIC SMALL TAU
    VlmArray data = sheet();
    // The first name has 15 characters in 30 units and must stay whole. The second has 25
    // characters and must be cut to 20, the "d" and 19 of the others.
    data.setNames(QStringList{tau.repeated(15), QStringLiteral("d") + tau.repeated(24), "tag"});
    // The second unit has 21 characters, so exactly one goes, leaving "pA" and 18 more. The first
    // has two and stays.
    data.setUnits(QStringList{tau + QStringLiteral("s"), QStringLiteral("pA") + tau.repeated(19), ""});
    Tool t(data);
    ASSERT_TRUE(t.fit());
    QTest::mouseClick(t->pbt_record, Qt::LeftButton);
    ASSERT_TRUE(t->record);
    const VlmArray &one = *t->record->sheet;
    EXPECT_EQ(one.names(), (QStringList{tau.repeated(15), QStringLiteral("d") + tau.repeated(19), "label"}));
    EXPECT_EQ(one.units(), (QStringList{tau + QStringLiteral("s"), QStringLiteral("pA") + tau.repeated(18), ""}));
}

TEST(ClusterTool, RecordsFitsSideBySideAndAppliesThemOnce)
{
    Tool t;
    // Set up before anything is applied, so the count covers both clicks on Apply.
    QSignalSpy applied(t.w.data(), &Clustering::applysignal);
    ASSERT_TRUE(t.fit());
    QTest::mouseClick(t->pbt_record, Qt::LeftButton);
    ASSERT_TRUE(t->record);
    EXPECT_EQ(t->record->name, "cluster_kmeans_7");
    const VlmArray &one = *t->record->sheet;
    // The recorded sheet gets letters of its own: A and B are the chosen X and Y, C is the labels.
    // The text column C of the source is not carried over.
    EXPECT_EQ(one.columns(), (QStringList{"A", "B", "C"}));
    // Names and units cut to 20 characters; "None" labels.
    EXPECT_EQ(one.names(), (QStringList{"dwell time of the ev", "depth", "label"}));
    EXPECT_EQ(one.xylabel(), (QStringList{"None", "None", "None"}));
    EXPECT_EQ(one.units(), (QStringList{"ms", "pA", ""}));
    // The labels stay whole numbers here because each row has one; a row without a label turns the
    // column into float64.
    EXPECT_EQ(one.dtypes(), (QStringList{"float64", "float64", "int64"}));
    EXPECT_EQ(one.attrinfo().value("range"), Value(0));
    // A fit can be recorded once, so Record goes off until the next fit, while Apply now has a
    // sheet to hand over.
    EXPECT_FALSE(t->pbt_record->isEnabled());
    EXPECT_TRUE(t->pbt_apply->isEnabled());
    // A second fit of another method joins the same sheet under the same name.
    t.choose("DBSCAN");
    t->DBSCAN_eps->setValue(1.0);
    ASSERT_TRUE(t.fit());
    QTest::mouseClick(t->pbt_record, Qt::LeftButton);
    // The name is set by the first recorded fit, so it still says kmeans although the second fit
    // is DBSCAN.
    EXPECT_EQ(t->record->name, "cluster_kmeans_7");
    // Each recorded fit adds three columns, X, Y and labels, to the right of those already there.
    EXPECT_EQ(t->record->sheet->columns(), (QStringList{"A", "B", "C", "D", "E", "F"}));
    // Recording once more records nothing new.
    t->recordresult();
    // The method was called directly, since a click on the disabled button would do nothing. Six
    // columns and not nine show that the same fit is not added twice.
    EXPECT_EQ(t->record->sheet->colcount(), 6);
    QTest::mouseClick(t->pbt_apply, Qt::LeftButton);
    // Apply stays enabled after the first click, so this one reaches the window too; it emits
    // nothing because the record left with the first.
    QTest::mouseClick(t->pbt_apply, Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied[0][0].value<Record>(), kInfo);
    EXPECT_EQ(applied[0][1].value<ClusterSheet>().sheet->colcount(), 6);
    EXPECT_FALSE(t->record);
    EXPECT_TRUE(t->pbt_apply->isEnabled());
}

// The element tree takes the fit's groups while hidden, then shows them all: shown, it
// laid out its nodes again for every group, and a fit of thousands of clusters held
// the window long after the fit itself.
TEST(ClusterTool, TheElementTreeTakesTheGroupsHiddenAndShowsThemAfter)
{
    Tool t;
    QTreeWidget *tree = t->figwidget->figtree;
    // The tree has to be on screen before the fit, or finding it hidden during the insertions
    // would prove nothing.
    ASSERT_TRUE(tree->isVisible());
    std::vector<bool> shownWhileAdded;
    // rowsInserted is emitted during the insertion itself, so the handler sees the visibility at
    // that moment and not the final state.
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, tree,
                     [&] { shownWhileAdded.push_back(tree->isVisible()); });
    t.choose("DBSCAN");
    // So small a radius with two neighbours breaks the points into many small groups, which gives
    // the tree many nodes to take.
    t->DBSCAN_eps->setValue(0.05);
    t->DBSCAN_min_samples->setValue(2);
    ASSERT_TRUE(t.fit());
    ASSERT_TRUE(t.boxes.warnings.isEmpty()) << t.boxes.warnings.join("; ").toStdString();
    const QStringList groups = t.series();
    ASSERT_GT(groups.size(), 2);
    // Without a recorded insertion the count of zero below would pass on an empty list.
    ASSERT_FALSE(shownWhileAdded.empty());
    EXPECT_EQ(std::count(shownWhileAdded.begin(), shownWhileAdded.end(), true), 0);
    EXPECT_TRUE(tree->isVisible());
    // Every group has its node.
    QStringList nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) nodes << (*it)->text(0);
    for (const QString &g : groups) EXPECT_TRUE(nodes.contains(g)) << g.toStdString();
    // A window made before it is shown keeps its tree too.
    Clustering fresh(nullptr, sheet(), kInfo);
    // Until show() runs, isVisible() is false for the tree as for the whole window, so a restore
    // that relied on that value would leave the tree hidden for good.
    fresh.show();
    EXPECT_TRUE(fresh.figwidget->figtree->isVisible());
}

TEST(ClusterTool, AnotherColumnDropsTheLabelsAndRecordWaitsForTheNextFit)
{
    Tool t;
    ASSERT_TRUE(t.fit());
    EXPECT_TRUE(t->pbt_record->isEnabled());
    // X becomes B, the column the fit had as Y, so the labels no longer belong to what the figure
    // shows.
    t->comboBox_xdata->setCurrentIndex(1);
    EXPECT_FALSE(t->pbt_record->isEnabled());
    EXPECT_EQ(t.series(), QStringList{"sc0"});
    // Going back to the fitted column does not bring the old fit back; Record needs a new one.
    t->comboBox_xdata->setCurrentIndex(0);
    EXPECT_FALSE(t->pbt_record->isEnabled());
}

TEST(ClusterTool, RowsWithAMissingValueAreLeftOutAndGetNoLabel)
{
    // Row 4 lies in the near group and row 9 in the far one, so each group loses a row.
    Tool t(sheet(60, {4, 9}));
    ASSERT_TRUE(t.fit());
    EXPECT_TRUE(t.boxes.warnings.isEmpty());
    ASSERT_TRUE(t->fitresult);
    // missing has one entry per row of the sheet, with 1 for a row left out of the fit, so its
    // indices are still those of the sheet.
    EXPECT_EQ(t->fitresult->data.missing[4], 1);
    EXPECT_EQ(t->fitresult->data.missing[9], 1);
    EXPECT_EQ(std::count(t->fitresult->data.missing.begin(), t->fitresult->data.missing.end(), 1), 2);
    // The figure's groups are named by the whole labels (not "label_1.0").
    ASSERT_FALSE(t.series().isEmpty());
    for (const QString &group : t.series())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^label_-?\\d+$")).match(group).hasMatch()) << group.toStdString();
    QTest::mouseClick(t->pbt_record, Qt::LeftButton);
    const frame::DataFrame values = t->record->sheet->data();
    // A row left out stays in the recorded sheet with an empty label. Dropping it would shift the
    // later rows against the source; row 5 still has its own label.
    EXPECT_TRUE(values.iat(4, 2).isMissing());
    EXPECT_FALSE(values.iat(5, 2).isMissing());
    // An integer column cannot hold a missing value, so two rows without a label make the whole
    // column float64.
    EXPECT_EQ(t->record->sheet->dtypes().at(2), "float64");
}

TEST(ClusterTool, AFitThatCannotRunSaysWhyAndLeavesRecordAsItWas)
{
    struct Case {
        const char *what;
        int rows;
        // Applied to a fresh window just before its fit, so a case can pick its method page as
        // well as its values.
        std::function<void(Clustering &)> set;
        const char *says;
    };
    const std::vector<Case> cases{
        {"fewer rows than clusters", 3, [](Clustering &w) { w.kmeans_ncluster->setValue(5); },
         "There are 3 rows to cluster, fewer than the 5 clusters asked for."},
        {"a bandwidth of 0", 20,
         [](Clustering &w) {
             // Index 8 is the ninth method, MeanShift; the setting below would have no effect on
             // another page.
             w.comboBox_model->setCurrentIndex(8);
             // The field itself accepts 0, its minimum, so the refusal has to come from the fit.
             w.MeanShift_bandwidth->setValue(0);
         },
         "bandwidth"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tool t(sheet(c.rows));
        c.set(*t.w);
        ASSERT_TRUE(t.fit());
        ASSERT_EQ(t.boxes.warnings.size(), 1);
        EXPECT_TRUE(t.boxes.warnings[0].contains(c.says)) << t.boxes.warnings[0].toStdString();
        EXPECT_TRUE(t.log().last().startsWith("Fitting failed: "));
        EXPECT_FALSE(t->fitresult);
        EXPECT_FALSE(t->pbt_record->isEnabled());
        EXPECT_TRUE(t->pbt_fit->isEnabled());
        // A failed run still takes a run number, since it was announced in the log as started.
        EXPECT_EQ(t->fitcounts, 1);
    }
    // Fit on a text column says so before anything runs.
    Tool t;
    t->comboBox_ydata->setCurrentIndex(2);
    // Choosing the text column has already raised the figure's own warning; clearing it leaves
    // only the one from Fit to count.
    t.boxes.warnings.clear();
    QTest::mouseClick(t->pbt_fit, Qt::LeftButton);
    ASSERT_EQ(t.boxes.warnings.size(), 1);
    EXPECT_FALSE(t->fitting());
}

TEST(ClusterTool, BreakStopsALongFitAndTheWindowStaysUsable)
{
    // Enough rows that OPTICS is still running while the checks below look at the window.
    Tool t(sheet(30000));
    t.choose("OPTICS");
    // Uses its own spy and click, since fit() would wait for the end that this test means to
    // prevent.
    QSignalSpy ended(t.w.data(), &Clustering::fitEnded);
    QTest::mouseClick(t->pbt_fit, Qt::LeftButton);
    ASSERT_TRUE(t->fitting());
    // While it runs: Fit and the column and method lists wait, the parameters do not.
    EXPECT_FALSE(t->pbt_fit->isEnabled());
    EXPECT_FALSE(t->comboBox_xdata->isEnabled());
    EXPECT_FALSE(t->comboBox_model->isEnabled());
    EXPECT_TRUE(t->pbt_break->isEnabled());
    EXPECT_EQ(t->labelmsg->text(), "fitting...");
    // A parameter can be edited during the run: one step takes min_samples from 5 to 6.
    QTest::keyClick(t->OPTICS_min_samples, Qt::Key_Up);
    EXPECT_EQ(t->OPTICS_min_samples->value(), 6);
    QTest::mouseClick(t->pbt_break, Qt::LeftButton);
    // The end is signalled within the click on Break, with no wait for the worker to finish.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(t->fitting());
    EXPECT_TRUE(t->pbt_fit->isEnabled());
    EXPECT_TRUE(t->comboBox_xdata->isEnabled());
    EXPECT_EQ(t->labelmsg->text(), "idle...");
    EXPECT_EQ(t.log().last(), "Fitting stopped.");
    EXPECT_FALSE(t->fitresult);
    // The dropped fit reports nothing later.
    QTest::qWait(300);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(t.log().last(), "Fitting stopped.");
}

TEST(ClusterTool, ASpectralFitShowsHowFarItHasComeAndBreakStopsIt)
{
    // Spectral clustering compares every pair of rows: a long run that says how far it
    // has come beside "fitting...", in the window's language.
    Tool t(sheet(8000));
    t.choose("SpectralClustering");
    // Twenty clusters, so the run lasts beyond the window's first look at its progress
    // (with eight, 8000 rows could end before it on a quiet machine).
    t->SPEC_ncluster->setValue(20);
    QSignalSpy ended(t.w.data(), &Clustering::fitEnded);
    QTest::mouseClick(t->pbt_fit, Qt::LeftButton);
    ASSERT_TRUE(t->fitting());
    // The group captures the number: "fitting... 35%" gives 35. The plain "fitting..." shown at
    // first does not match.
    const QRegularExpression shown(QStringLiteral("^fitting\\.\\.\\. (\\d+)%$"));
    // Waits for either the percentage or the end of the fit. Including the end means that a run
    // that was too quick fails at once, with its log, rather than after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(shown.match(t->labelmsg->text()).hasMatch() || !ended.isEmpty(), 20000);
    ASSERT_TRUE(ended.isEmpty()) << "the fit ended before it showed how far it had come: "
                                 << t.log().join(u'\n').toStdString() << " / " << t->labelmsg->text().toStdString();
    const int percent = shown.match(t->labelmsg->text()).captured(1).toInt();
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    QTest::mouseClick(t->pbt_break, Qt::LeftButton);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(t->labelmsg->text(), "idle...");
    EXPECT_EQ(t.log().last(), "Fitting stopped.");
}

TEST(ClusterTool, CancelClosesTheWindowAndHelpExplainsIt)
{
    Tool t;
    QTest::mouseClick(t->pushButton, Qt::LeftButton);
    ASSERT_EQ(t.boxes.notes.size(), 1);
    EXPECT_TRUE(t.boxes.notes[0].contains("Record keeps"));
    QTest::mouseClick(t->pbt_cancel, Qt::LeftButton);
    // The window is deleted by a deferred event, so that event is delivered here before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.w.isNull());
}

// Closing with a fit shown and not recorded asks first, as it asks for a sheet not
// applied: its labels were on screen only and went without a word.
TEST(ClusterTool, ClosingAsksBeforeAFitNotRecordedGoes)
{
    // One fit is always made first; before then brings the window to the state to be closed. The
    // answer matters only where a question is expected, so the cases without one use No: a stray
    // question would keep the window open.
    struct Case {
        const char *what;
        std::function<void(Tool &)> before;   // after the fit
        bool answer;
        const char *asks;   // empty: no question
        bool closes;
    };
    const std::vector<Case> cases{
        {"a fit not recorded, No", [](Tool &) {}, false, "The latest fit has not been recorded", false},
        {"a fit not recorded, Yes", [](Tool &) {}, true, "The latest fit has not been recorded", true},
        {"the fit recorded and applied", [](Tool &t) {
             QTest::mouseClick(t->pbt_record, Qt::LeftButton);
             QTest::mouseClick(t->pbt_apply, Qt::LeftButton);
         }, false, "", true},
        {"another column chosen: the labels are off the screen", [](Tool &t) { t->comboBox_xdata->setCurrentIndex(1); },
         false, "", true},
        {"a sheet pending and a newer fit not recorded", [](Tool &t) {
             // The first fit is recorded and left pending, then a second fit is left unrecorded,
             // so a single question has to name both.
             QTest::mouseClick(t->pbt_record, Qt::LeftButton);
             ASSERT_TRUE(t.fit());
         }, false, "cluster_kmeans_7 has not been applied, and the latest fit has not been recorded", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tool t;
        QStringList asked;
        t->ask = [&](QWidget *, const QString &, const QString &text) {
            asked << text;
            return c.answer;
        };
        ASSERT_TRUE(t.fit());
        c.before(t);
        // Esc asks as the window's close does, once.
        QTest::keyClick(t.w.data(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (*c.asks) {
            // Exactly one question, even when both a sheet and a fit are at stake.
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains(c.asks)) << asked[0].toStdString();
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join("; ").toStdString();
        }
        EXPECT_EQ(t.w.isNull(), c.closes);
        if (!c.closes) {
            // Kept: the labels are still shown and Record takes them.
            EXPECT_TRUE(t->isVisible());
            EXPECT_TRUE(t->pbt_record->isEnabled());
            // The first hook refers to asked, which is destroyed before the Tool. The replacement
            // refers to nothing, so it can stay until the window is deleted.
            t->ask = [](QWidget *, const QString &, const QString &) { return true; };
        }
    }
}

// Enter confirms what was typed into a field and clicks no button: HELP, the dialog's
// only auto-default button, took it and brought up the help box.
TEST(ClusterTool, EnterInAFieldClicksNoButton)
{
    // Both Return and Enter are tried, as Qt treats them as separate keys.
    struct Case {
        const char *what;
        std::function<QWidget *(Clustering &)> field;
        Qt::Key key;
    };
    const std::vector<Case> cases{
        {"a whole-number field", [](Clustering &w) -> QWidget * { return w.kmeans_ncluster; }, Qt::Key_Return},
        {"a number field", [](Clustering &w) -> QWidget * { return w.DBSCAN_eps; }, Qt::Key_Enter},
        {"the data source", [](Clustering &w) -> QWidget * { return w.lineEdit_datasource; }, Qt::Key_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tool t;
        QWidget *field = c.field(*t.w);
        field->setFocus();
        QTest::keyClick(field, c.key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(t.boxes.notes.isEmpty()) << t.boxes.notes.join("; ").toStdString();
        EXPECT_TRUE(t.boxes.warnings.isEmpty()) << t.boxes.warnings.join("; ").toStdString();
        ASSERT_FALSE(t.w.isNull());
        EXPECT_TRUE(t->isVisible());
        EXPECT_FALSE(t->fitting());
        // An empty log shows that no fit was started and finished unnoticed in the meantime.
        EXPECT_TRUE(t.log().isEmpty());
    }
}

TEST(ClusterParameterDialog, GivesTheFieldsOnOkAndTheDefaultsOtherwise)
{
    // One dialog serves the whole test, so the field values carry over from one press to the next.
    Classifierpramget d;
    EXPECT_EQ(d.windowTitle(), "Set cluster parm");
    EXPECT_EQ(d.minimumSize(), QSize(240, 240));
    EXPECT_EQ(d.maximumSize(), QSize(240, 240));
    EXPECT_TRUE(d.eps->isEnabled());
    d.comboBox_method->setCurrentIndex(1);
    EXPECT_TRUE(d.eps->isEnabled());
    // Index 1 was chosen first so that going to 0 is a real change, since a combo box signals only
    // when its index changes. Kmeans takes neither eps nor minsam, so both fields go off.
    d.comboBox_method->setCurrentIndex(0);
    EXPECT_FALSE(d.eps->isEnabled());
    EXPECT_FALSE(d.minsam->isEnabled());
    // The click is queued before getValue is called and is delivered once getValue runs its event
    // loop; clicked directly, it would come before the dialog waits for an answer.
    auto press = [&](QDialogButtonBox::StandardButton which) {
        QTimer::singleShot(0, &d, [&d, which] { d.buttonBox->button(which)->click(); });
        return d.getValue();
    };
    // eps and min_sam are still reported with their values although their fields are disabled for
    // this method.
    EXPECT_TRUE(press(QDialogButtonBox::Ok)
                    .identical(Record{{"methods", "Kmeans"}, {"n_clusters", 2}, {"eps", 0.5}, {"min_sam", 5}, {"norm", true}}));
    d.ncluster->setValue(7);
    d.checkBox_norm->setChecked(false);
    // Cancel gives the defaults and ignores the 7 and the cleared box. The fields keep them,
    // though, and the next OK returns them.
    EXPECT_TRUE(press(QDialogButtonBox::Cancel).identical(Classifierpramget::defaultRecord()));
    EXPECT_TRUE(press(QDialogButtonBox::Ok)
                    .identical(Record{{"methods", "Kmeans"}, {"n_clusters", 7}, {"eps", 0.5}, {"min_sam", 5}, {"norm", false}}));
}

TEST(ClusterParameterDialog, InChineseTheMethodListIsTranslatedAndTheMethodIsNot)
{
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QCoreApplication::installTranslator(&zh);
    {
        Classifierpramget d;
        EXPECT_EQ(d.comboBox_method->itemText(0), QString::fromUtf8("K均值"));
        auto pressOk = [&d] {
            QTimer::singleShot(0, &d, [&d] { d.buttonBox->button(QDialogButtonBox::Ok)->click(); });
            return d.getValue();
        };
        // The list shows the Chinese text, but the record must carry the English name, so the
        // method cannot be taken from the shown item.
        EXPECT_EQ(pressOk().at("methods"), Value("Kmeans"));
        d.comboBox_method->setCurrentIndex(1);
        EXPECT_EQ(pressOk().at("methods"), Value("DBSCAN"));
    }
    QCoreApplication::removeTranslator(&zh);
}

} // namespace velmora
