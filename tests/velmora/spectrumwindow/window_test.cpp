// The spectrum window driven as a user does, inside a main window, on SPE files written
// here from the published layout: open the item, switch frames and regions, drag the
// region and its handles, switch the x unit, extract into a Table item. The expected
// spectra are NumPy's sums and means of the same pixels (reference_values.py beside
// this file).
#include "../app/apptest.h"
#include "../fileio/fixtures.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/vlmspewidget/specdatakit.h"
#include "velmora/widget/vlmspewidget/specdatapanel.h"
#include "velmora/widget/vlmspewidget/specdataviewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <limits>

namespace velmora {
namespace {

using test::settle;

// NumPy's values (reference_values.py).
const std::vector<double> kBandMeanFrame0 = {10.8, 11.5, 9.9, 10.6, 11.3, 12.0, 10.4, 11.1, 11.8, 10.2, 10.9, 11.6, 10.0, 10.7, 11.4, 12.1, 10.5, 11.2, 11.9, 10.3, 11.0, 11.7, 10.1, 10.8, 11.5, 9.9, 10.6, 11.3, 12.0, 10.4, 11.1, 11.8, 10.2, 10.9, 11.6, 10.0, 10.7, 11.4, 12.1, 10.5};
const std::vector<double> kBandSumFrame0 = {108.0, 115.0, 99.0, 106.0, 113.0, 120.0, 104.0, 111.0, 118.0, 102.0, 109.0, 116.0, 100.0, 107.0, 114.0, 121.0, 105.0, 112.0, 119.0, 103.0, 110.0, 117.0, 101.0, 108.0, 115.0, 99.0, 106.0, 113.0, 120.0, 104.0, 111.0, 118.0, 102.0, 109.0, 116.0, 100.0, 107.0, 114.0, 121.0, 105.0};
const std::vector<double> kBandSumFrame2 = {316.0, 300.0, 307.0, 314.0, 321.0, 305.0, 312.0, 319.0, 303.0, 310.0, 317.0, 301.0, 308.0, 315.0, 299.0, 306.0, 313.0, 320.0, 304.0, 311.0, 318.0, 302.0, 309.0, 316.0, 300.0, 307.0, 314.0, 321.0, 305.0, 312.0, 319.0, 303.0, 310.0, 317.0, 301.0, 308.0, 315.0, 299.0, 306.0, 313.0};
const std::vector<double> kBandMinusBackground0 = {0.8000000000000007, -1.5, 0.47142857142857153, -1.8285714285714292, -0.8428571428571416, 3.428571428571429, -1.1714285714285708, -0.18571428571428683, 0.8000000000000007, -0.5142857142857142, 0.47142857142857153, -1.8285714285714292, 0.14285714285714235, 1.1285714285714281, -1.1714285714285708, 3.0999999999999996, -1.5, -0.5142857142857142, 0.47142857142857153, -0.8428571428571416, 0.14285714285714235, 1.1285714285714281, -0.18571428571428683, 0.8000000000000007, -1.5, 0.47142857142857153, -1.8285714285714292, -0.8428571428571416, 3.428571428571429, -1.1714285714285708, -0.18571428571428683, 0.8000000000000007, -0.5142857142857142, 0.47142857142857153, -1.8285714285714292, 0.14285714285714235, 1.1285714285714281, -1.1714285714285708, 3.0999999999999996, -1.5};
const std::vector<double> kDraggedMeanFrame1 = {21.4, 22.1, 20.5, 21.2, 21.9, 20.3, 21.0, 21.7, 20.1, 20.8, 21.5, 19.9, 20.6, 21.3, 22.0, 20.4, 21.1, 21.8, 20.2, 20.9, 21.6, 20.0, 20.7, 21.4, 22.1, 20.5, 21.2, 21.9, 20.3, 21.0, 21.7, 20.1, 20.8, 21.5, 19.9, 20.6, 21.3, 22.0, 20.4, 21.1};
const std::vector<double> kCornerSumFrame0 = {59.0, 54.0, 72.0, 67.0, 62.0, 80.0, 52.0, 70.0, 65.0, 60.0, 78.0, 73.0, 68.0, 63.0, 58.0, 76.0, 48.0, 66.0, 84.0, 56.0};
const std::vector<double> kFullMeanFrame2 = {32.083333333333336, 31.25, 30.416666666666668, 31.5, 30.666666666666668, 29.833333333333332, 30.916666666666668, 32.0, 31.166666666666668, 32.25, 31.416666666666668, 30.583333333333332, 29.75, 30.833333333333332, 30.0, 31.083333333333332, 32.166666666666664, 31.333333333333332, 30.5, 31.583333333333332, 30.75, 29.916666666666668, 31.0, 32.083333333333336, 31.25, 30.416666666666668, 31.5, 30.666666666666668, 29.833333333333332, 30.916666666666668, 32.0, 31.166666666666668, 32.25, 31.416666666666668, 30.583333333333332, 29.75, 30.833333333333332, 30.0, 31.083333333333332, 32.166666666666664};
const std::vector<double> kRaman785 = {-7261.146496815288, -7221.226337134647, -7181.465221914888, -7141.862202580693, -7102.416338085128, -7063.126694835089, -7023.992346617658, -6985.0123745273195, -6946.185866894027, -6907.511919212143, -6868.989634070189, -6830.618121081431, -6792.396496815288, -6754.323884729516, -6716.399415103226, -6678.622224970626, -6640.991458055597, -6603.50626470697, -6566.1658018345925, -6528.969232846115, -6491.915727584519, -6455.004462266343, -6418.23461942065, -6381.605387828671, -6345.115962464141, -6308.7655444343345, -6272.553340921751, -6236.478565126483, -6200.540436209227, -6164.738179234948, -6129.071025117174, -6093.538210562932, -6058.1389780182935, -6022.872575614537, -5987.738257114913, -5952.7352818620175, -5917.862914725734, -5883.120426051786, -5848.507091610825, -5814.022192548126};

constexpr int kRows = 12, kCols = 40, kFrames = 3;

// The SPE 2.5 file of reference_values.py: 3 frames of 12 x 40 uint16 pixels, the
// wavelengths 500 + c nm over the 40 columns (the header's first and last wavelength
// are those of the first and the last column).
QByteArray speFile()
{
    fixtures::Spe spe;
    spe.width = kCols;
    spe.height = kRows;
    spe.frames = kFrames;
    spe.xstart = 500;
    spe.xstop = 500 + kCols - 1;
    for (int f = 0; f < kFrames; ++f)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const quint16 v = quint16((7 * r + 3 * c + 5 * f) % 23 + 10 * f);
                spe.data.append(reinterpret_cast<const char *>(&v), 2);
            }
    return spe.build();
}

std::vector<double> column(const VlmArray &sheet, int j)
{
    std::vector<double> out;
    const frame::DataFrame values = sheet.data();
    for (std::int64_t i = 0; i < values.shape().first; ++i) out.push_back(values.iat(i, j).toDouble());
    return out;
}

void expectValues(const std::vector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "at " << i;
}

std::vector<double> wavelengths()
{
    std::vector<double> out;
    for (int c = 0; c < kCols; ++c) out.push_back(500 + c);
    return out;
}

Record choices(const QString &section, const QString &frames, int xunit = 0, double laser = 785,
               const QString &method = QStringLiteral("mean"), bool removerf = false)
{
    const char *units[] = {"wavelength / nm", "Raman shift / cm^{-1}", "Wavenumber / cm^{-1}"};
    Record r;
    r.insert(QStringLiteral("sectionrange"), section);
    r.insert(QStringLiteral("framerange"), frames);
    r.insert(QStringLiteral("xunit"), List{Value(qint64(xunit)), Value(QString::fromLatin1(units[xunit]))});
    r.insert(QStringLiteral("laser"), laser);
    r.insert(QStringLiteral("method"), method);
    r.insert(QStringLiteral("removerf"), removerf);
    return r;
}

class SpectrumWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = test::writeFile(dir, QStringLiteral("cell.spe"), speFile());
        open(SpeFile(path).read());
    }

    void open(std::shared_ptr<VlmSpeData> item, const QString &name = QStringLiteral("cell"))
    {
        test::selectTree(*win, QStringLiteral("Folder1"), QStringLiteral("Data"));
        win->vlmmodel->addDataItem(std::move(item), name);
        path = ItemPath{QStringLiteral("Folder1"), QStringLiteral("Data"), name, std::nullopt};
        win->window()->resize(1200, 900);
        win->window()->show();
        ASSERT_TRUE(win->openItemWindow(path));
        viewer = dynamic_cast<SpecDataViewer *>(win->windows().widgetOf(win->windows().window(path)));
        if (!viewer) return;
        viewer->warn = [this](const QString &, const QString &text) { warnings << text; };
        win->windows().subWindowOf(viewer)->resize(1000, 800);
        settle();
        viewer->imv->imageplot->replot();
        viewer->imv->linechart->replot();
    }

    // The workbook the next extraction files, with the dialog answered by record.
    const VlmArray *extract(const Record &answer)
    {
        viewer->askChoices = [answer](QWidget *) { return std::optional<Record>(answer); };
        const int before = int(test::items(*win, QStringLiteral("Folder1"), QStringLiteral("Table")).size());
        viewer->actioncontainer.at(QStringLiteral("actionreset"))->trigger();
        const QStringList tables = test::items(*win, QStringLiteral("Folder1"), QStringLiteral("Table"));
        if (tables.size() != before + 1) return nullptr;
        const ProjectItem item =
            win->vlmmodel->item(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), tables.back(), std::nullopt});
        book = std::get<std::shared_ptr<VlmTbModel>>(item);
        return &(*book)[QStringLiteral("result")];
    }

    std::vector<double> profile() const
    {
        std::vector<double> out;
        for (auto it = viewer->imv->lineDataitem->data()->constBegin(); it != viewer->imv->lineDataitem->data()->constEnd(); ++it)
            out.push_back(it->value);
        return out;
    }

    // Drags in the image plot from one image point to another.
    void drag(QPointF from, QPointF to)
    {
        ImagePlot *plot = viewer->imv->imageplot;
        const QPoint a = plot->toPixel(from).toPoint(), b = plot->toPixel(to).toPoint();
        QTest::mousePress(plot, Qt::LeftButton, {}, a);
        QTest::mouseMove(plot, (a + b) / 2);
        QTest::mouseMove(plot, b);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, b);
        settle();
    }

    test::TempDir dir;
    test::Window win;
    ItemPath path;
    SpecDataViewer *viewer = nullptr;
    QStringList warnings;
    std::shared_ptr<VlmTbModel> book;
};

TEST_F(SpectrumWindowTest, OpensOnTheFirstRegionOfTheFirstFrame)
{
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->widgettype(), QStringLiteral("SpeDataFigure"));
    EXPECT_EQ(viewer->itemPath(), path);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("cell"));
    ASSERT_EQ(viewer->framelistview->count(), kFrames);
    EXPECT_EQ(viewer->framelistview->item(2)->text(), QStringLiteral("frame2"));
    EXPECT_EQ(viewer->framelistview->currentRow(), 0);
    ASSERT_EQ(viewer->roicheckview->checklist.size(), 1u);
    EXPECT_TRUE(viewer->roicheckview->checklist[0].second->isChecked());
    EXPECT_EQ(viewer->imageRedraws(), 1);
    EXPECT_EQ(viewer->statusbar->currentMessage(), QStringLiteral("idle"));
    EXPECT_EQ(viewer->imv->levels().lower, 0);
    EXPECT_EQ(viewer->imv->levels().upper, 22);
    EXPECT_EQ(viewer->imv->xLimits(), (std::pair<double, double>{-4, 44}));
    EXPECT_EQ(viewer->imv->roi->state(), (RoiState{QPointF(0, 0), QSizeF(40, 10), 0}));
    expectValues(profile(), kBandMeanFrame0);
    // The toolbar: "Extract Spectrum" without an icon, "autoscale" with one.
    ASSERT_EQ(viewer->toolBar->actions().size(), 2);
    EXPECT_EQ(viewer->toolBar->actions()[0]->text(), QStringLiteral("Extract Spectrum"));
    EXPECT_TRUE(viewer->toolBar->actions()[0]->icon().isNull());
    EXPECT_FALSE(viewer->toolBar->actions()[1]->icon().isNull());
    // Asking again raises the same window.
    EXPECT_TRUE(win->openItemWindow(path));
    EXPECT_EQ(win->windows().windows().size(), 1u);
}

// A level line dragged past the other takes the other's place as the other end of the
// levels, which stays where it is; it jumped to the mouse's last place at every move, so
// the two lines ran after the mouse and the levels closed up.
TEST_F(SpectrumWindowTest, ALevelLineDraggedPastTheOtherLeavesTheOtherInPlace)
{
    ASSERT_NE(viewer, nullptr);
    LevelPanel *panel = viewer->imv->histochart;
    auto at = [panel](double level) { return QPoint(panel->width() / 2, int(std::lround(panel->yAxis->coordToPixel(level)))); };
    auto level = [panel](QPoint p) { return panel->yAxis->pixelToCoord(p.y()); };
    ASSERT_EQ(panel->levels(), QCPRange(0, 22));
    // The low line up past the high one, and on.
    QTest::mousePress(panel, Qt::LeftButton, {}, at(0));
    const QPoint past = at(22) - QPoint(0, 20), further = at(22) - QPoint(0, 40);
    QTest::mouseMove(panel, at(10));
    QTest::mouseMove(panel, past);
    QTest::mouseMove(panel, further);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, further);
    EXPECT_NEAR(panel->levels().lower, 22, 1e-9);
    EXPECT_NEAR(panel->levels().upper, level(further), 1e-9);
    // The high line (now at the mouse's last place) down past the low one at 22.
    const double top = panel->levels().upper;
    QTest::mousePress(panel, Qt::LeftButton, {}, at(top));
    QTest::mouseMove(panel, at(5));
    QTest::mouseMove(panel, at(3));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, at(3));
    EXPECT_NEAR(panel->levels().lower, level(at(3)), 1e-9);
    EXPECT_NEAR(panel->levels().upper, 22, 1e-9);
}

TEST_F(SpectrumWindowTest, FramesRegionsAndTheCrosshair)
{
    ASSERT_NE(viewer, nullptr);
    viewer->framelistview->setCurrentRow(2);
    EXPECT_EQ(viewer->imageRedraws(), 2);
    EXPECT_EQ(viewer->model->currentviewframe, QStringLiteral("frame2"));
    std::vector<double> mean2;
    for (double s : kBandSumFrame2) mean2.push_back(s / 10);
    expectValues(profile(), mean2);
    // The crosshair over column 30.2 goes to column 30 and reports its wavelength.
    viewer->framelistview->setCurrentRow(0);
    settle();
    QCustomPlot *chart = viewer->imv->linechart;
    chart->replot();
    viewer->imv->update_crosshair(QPointF(chart->xAxis->coordToPixel(30.2), 40));
    EXPECT_EQ(viewer->imv->crosshairLabel->text(), QStringLiteral("x=530.0,y=11.1"));
    EXPECT_DOUBLE_EQ(viewer->imv->vertical_line->point1->coords().x(), 30);
    // The line region on the same band reads the same pixels.
    QTest::mouseClick(viewer->imv->rbt_lineroi, Qt::LeftButton);
    EXPECT_EQ(viewer->imv->roi->kind(), RegionOfInterest::Kind::Line);
    expectValues(profile(), kBandMeanFrame0);
}

TEST_F(SpectrumWindowTest, DragTheRegionAndItsCorner)
{
    ASSERT_NE(viewer, nullptr);
    viewer->framelistview->setCurrentRow(1);
    drag({20, 5}, {20, 7});   // the body, two rows down
    EXPECT_EQ(viewer->imv->roi->state(), (RoiState{QPointF(0, 2), QSizeF(40, 10), 0}));
    expectValues(profile(), kDraggedMeanFrame1);
    const VlmArray *sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("current")));
    ASSERT_NE(sheet, nullptr);
    expectValues(column(*sheet, 0), wavelengths());
    expectValues(column(*sheet, 1), kDraggedMeanFrame1);

    // Back up and pull the bottom-right corner to (20, 6): columns 0..19, rows 0..5.
    viewer->framelistview->setCurrentRow(0);
    drag({20, 7}, {20, 5});
    drag({40, 10}, {20, 6});
    EXPECT_EQ(viewer->imv->roi->state(), (RoiState{QPointF(0, 0), QSizeF(20, 6), 0}));
    sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("current"), 0, 785, QStringLiteral("sum")));
    ASSERT_NE(sheet, nullptr);
    expectValues(column(*sheet, 1), kCornerSumFrame0);
    // A handle cannot leave the image.
    ImagePlot *plot = viewer->imv->imageplot;
    const QPoint corner = plot->toPixel({20, 6}).toPoint(), outside = plot->toPixel({60, 6}).toPoint();
    QTest::mousePress(plot, Qt::LeftButton, {}, corner);
    QTest::mouseMove(plot, outside);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, outside);
    EXPECT_EQ(viewer->imv->roi->state().size, QSizeF(20, 6));
}

// The move handle in the middle of the top edge stands half a pixel off the grid on a
// rectangle of odd width; dragged, the rectangle still lands on whole pixels and reads as
// many columns as it is wide (it went to x + 0.5 and read a column more).
TEST_F(SpectrumWindowTest, TheMoveHandleKeepsARectangleOfOddWidthOnWholePixels)
{
    ASSERT_NE(viewer, nullptr);
    drag({40, 10}, {7, 10});   // the bottom-right corner: columns 0..6
    ASSERT_EQ(viewer->imv->roi->state(), (RoiState{QPointF(0, 0), QSizeF(7, 10), 0}));
    const QPointF handle = viewer->imv->roi->handlePos(4);
    ASSERT_EQ(handle, QPointF(3.5, 0));
    drag(handle, {13.6, 0.2});
    const RoiState moved = viewer->imv->roi->state();
    EXPECT_EQ(moved.pos.x(), std::round(moved.pos.x())) << moved.pos.x();
    EXPECT_EQ(moved.pos.y(), 0);
    EXPECT_EQ(moved.size, QSizeF(7, 10));
    EXPECT_EQ(viewer->imv->lineDataitem->data()->size(), 7);
    // Not beyond the image's edge either.
    drag(viewer->imv->roi->handlePos(4), {60, 0});
    EXPECT_LE(viewer->imv->roi->state().pos.x() + 7, 40);
}

TEST_F(SpectrumWindowTest, DragTheLinesEndToTiltIt)
{
    ASSERT_NE(viewer, nullptr);
    QTest::mouseClick(viewer->imv->rbt_lineroi, Qt::LeftButton);
    auto *line = static_cast<LineROI *>(viewer->imv->roi);
    drag(line->pos2(), {30, 11});
    EXPECT_NEAR(line->pos2().x(), 30, 0.2);
    EXPECT_NEAR(line->pos2().y(), 11, 0.2);
    EXPECT_NEAR(line->pos1().x(), 0, 1e-9);
    // The spectrum's x values are the wavelengths of the columns the samples lie on.
    const VlmArray *sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("current")));
    ASSERT_NE(sheet, nullptr);
    const std::vector<double> x = column(*sheet, 0);
    const double cosine = (line->pos2().x() - line->pos1().x()) / line->state().size.width();
    const double first = line->mapToImage({0, double(std::lround(line->state().size.height()) - 1) / 2}).x();
    ASSERT_EQ(x.size(), size_t(std::lround(line->state().size.width())));
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], 500 + first + cosine * double(i), 1e-6) << i;
}

TEST_F(SpectrumWindowTest, ExtractionsIntoTableItems)
{
    ASSERT_NE(viewer, nullptr);
    // Background 5 rows below the band. Ticking the box puts the reference region on the
    // image; the profile follows with the next change of the offset.
    const int redraws = viewer->imv->profileRedraws();
    viewer->imv->cbt_rfroi->setChecked(true);
    ASSERT_NE(viewer->imv->rfroi, nullptr);
    EXPECT_EQ(viewer->imv->rfroi->state().pos, QPointF(0, 5));
    EXPECT_TRUE(viewer->imv->rfoffset->isEnabled());
    EXPECT_EQ(viewer->imv->profileRedraws(), redraws);
    expectValues(profile(), kBandMeanFrame0);
    viewer->imv->rfoffset->setValue(6);
    viewer->imv->rfoffset->setValue(5);
    expectValues(profile(), kBandMinusBackground0);
    const VlmArray *sheet =
        extract(choices(QStringLiteral("roi"), QStringLiteral("current"), 0, 785, QStringLiteral("mean"), true));
    ASSERT_NE(sheet, nullptr);
    expectValues(column(*sheet, 1), kBandMinusBackground0);
    const int before = viewer->imv->profileRedraws();
    viewer->imv->cbt_rfroi->setChecked(false);
    EXPECT_EQ(viewer->imv->rfroi, nullptr);
    EXPECT_EQ(viewer->imv->profileRedraws(), before);

    // All frames, summed: x, then one spectrum per frame.
    sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("all"), 0, 785, QStringLiteral("sum")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(book->columns(), (QStringList{"A", "B", "C", "D"}));
    expectValues(column(*sheet, 1), kBandSumFrame0);
    expectValues(column(*sheet, 3), kBandSumFrame2);
    EXPECT_EQ(sheet->htinfo().iat(0, 3).str(), QStringLiteral("Intensity_frame2"));

    // The whole image of the frame shown, as wavenumbers.
    viewer->framelistview->setCurrentRow(2);
    sheet = extract(choices(QStringLiteral("full"), QStringLiteral("current"), 2));
    ASSERT_NE(sheet, nullptr);
    expectValues(column(*sheet, 1), kFullMeanFrame2);
    EXPECT_DOUBLE_EQ(column(*sheet, 0)[0], 20000);
    EXPECT_EQ(sheet->htinfo().iat(0, 0).str(), QStringLiteral("Wavenumber"));
    EXPECT_EQ(sheet->htinfo().iat(2, 0).str(), QStringLiteral("$cm^{-1}$"));

    // A laser wavelength of 0 is reported; nothing is filed.
    EXPECT_EQ(extract(choices(QStringLiteral("roi"), QStringLiteral("current"), 1, 0)), nullptr);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("laser wavelength is 0")));
    // The item shown is never changed.
    EXPECT_EQ(viewer->model->model.get(), std::get<std::shared_ptr<VlmDataItem>>(win->vlmmodel->item(path)).get());
}

TEST_F(SpectrumWindowTest, AnExtractionOfAllFramesThatCannotRunIsReported)
{
    ASSERT_NE(viewer, nullptr);
    // The background region 20 rows below the band lies off the 12-row image, for a
    // rectangle and for a line alike (the line took the image's last row for it).
    for (QRadioButton *kind : {viewer->imv->rbt_rectroi, viewer->imv->rbt_lineroi}) {
        SCOPED_TRACE(kind->objectName().toStdString());
        QTest::mouseClick(kind, Qt::LeftButton);
        viewer->imv->cbt_rfroi->setChecked(true);
        viewer->imv->rfoffset->setValue(20);
        for (const char *frames : {"current", "all"}) {
            SCOPED_TRACE(frames);
            warnings.clear();
            EXPECT_EQ(
                extract(choices(QStringLiteral("roi"), QString::fromLatin1(frames), 0, 785, QStringLiteral("mean"), true)),
                nullptr);
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].contains(QStringLiteral("background region lies outside the image")));
        }
        // The window goes on: with the background back on the image all frames are filed.
        viewer->imv->rfoffset->setValue(1);
        EXPECT_NE(extract(choices(QStringLiteral("roi"), QStringLiteral("all"), 0, 785, QStringLiteral("mean"), true)),
                  nullptr);
        viewer->imv->cbt_rfroi->setChecked(false);
    }
}

TEST_F(SpectrumWindowTest, TheDialogSetsTheRamanShift)
{
    ASSERT_NE(viewer, nullptr);
    bool laserEnabled = false;
    QTimer::singleShot(0, [&] {
        auto *tool = qobject_cast<CrossSectionTool *>(QApplication::activeModalWidget());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->windowTitle(), QStringLiteral("Extract Spectrum"));
        EXPECT_FALSE(tool->doubleSpinBox->isEnabled());
        tool->comboBox->setCurrentIndex(1);
        laserEnabled = tool->doubleSpinBox->isEnabled();
        tool->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    viewer->actioncontainer.at(QStringLiteral("actionreset"))->trigger();
    EXPECT_TRUE(laserEnabled);
    const QStringList tables = test::items(*win, QStringLiteral("Folder1"), QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 1);
    const auto filed = std::get<std::shared_ptr<VlmTbModel>>(
        win->vlmmodel->item(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt}));
    const VlmArray &sheet = (*filed)[QStringLiteral("result")];
    expectValues(column(sheet, 0), kRaman785);
    expectValues(column(sheet, 1), kBandMeanFrame0);
    EXPECT_EQ(sheet.htinfo().iat(0, 0).str(), QStringLiteral("Raman shift"));
}

TEST_F(SpectrumWindowTest, AFolderSelectedElsewhereStillGetsTheTableInTheWindowsFolder)
{
    ASSERT_NE(viewer, nullptr);
    const QString other = win->addnewFolder();
    test::selectTree(*win, other, QStringLiteral("Table"));
    ASSERT_NE(extract(choices(QStringLiteral("roi"), QStringLiteral("current"))), nullptr);
    EXPECT_TRUE(test::items(*win, other, QStringLiteral("Table")).isEmpty());
}

TEST_F(SpectrumWindowTest, ReferenceRegionFollowsTheOffsetAndTheRegionKind)
{
    ASSERT_NE(viewer, nullptr);
    Imageview *imv = viewer->imv;
    imv->cbt_rfroi->setChecked(true);
    imv->rfoffset->setValue(-3);
    EXPECT_EQ(imv->rfroi->state().pos, QPointF(0, -3));
    // Switching the kind keeps a reference region of the new kind at the offset.
    QTest::mouseClick(imv->rbt_lineroi, Qt::LeftButton);
    ASSERT_NE(imv->rfroi, nullptr);
    EXPECT_EQ(imv->rfroi->kind(), RegionOfInterest::Kind::Line);
    EXPECT_EQ(imv->rfroi->state().pos, imv->roi->state().pos + QPointF(0, -3));
    imv->cbt_rfroi->setChecked(false);
    EXPECT_EQ(imv->rfroi, nullptr);
    EXPECT_FALSE(imv->rfoffset->isEnabled());
}

TEST_F(SpectrumWindowTest, ResetShowsTheBackupAndCancelSendsNothing)
{
    ASSERT_NE(viewer, nullptr);
    viewer->framelistview->setCurrentRow(2);
    viewer->reset();
    viewer->reset();
    EXPECT_EQ(viewer->framelistview->count(), kFrames);
    EXPECT_EQ(viewer->framelistview->currentRow(), 0);
    EXPECT_NE(viewer->model->model.get(), std::get<std::shared_ptr<VlmDataItem>>(win->vlmmodel->item(path)).get());
    expectValues(profile(), kBandMeanFrame0);
    // A cancelled dialog files nothing.
    QSignalSpy sent(viewer, &SpecDataViewer::transdatasignal);
    viewer->askChoices = [](QWidget *) { return std::optional<Record>(); };
    viewer->actioncontainer.at(QStringLiteral("actionreset"))->trigger();
    EXPECT_EQ(sent.count(), 0);
    // The status bar's progress bar.
    EXPECT_TRUE(viewer->statusbar->progressbar->isHidden());
    viewer->statusbar->updateprogress(40);
    EXPECT_EQ(viewer->statusbar->progressbar->value(), 40);
}

TEST_F(SpectrumWindowTest, ClosingReportsOnceAndLeavesTheRegistry)
{
    ASSERT_NE(viewer, nullptr);
    QSignalSpy closed(viewer, &SpecDataPanel::closeSignal);
    EXPECT_TRUE(win->windows().close(path));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][1].toString(), QStringLiteral("cell"));
    settle();
    EXPECT_EQ(win->windows().window(path), nullptr);
    // Opening again makes a new window.
    EXPECT_TRUE(win->openItemWindow(path));
    EXPECT_NE(win->windows().window(path), nullptr);
}

TEST(ExtractSpectrumDialog, StartsFromItsDefaults)
{
    CrossSectionTool tool;
    const Record v = tool.values();
    EXPECT_EQ(v.at(QStringLiteral("sectionrange")).toString(), QStringLiteral("roi"));
    EXPECT_EQ(v.at(QStringLiteral("framerange")).toString(), QStringLiteral("current"));
    EXPECT_EQ(v.at(QStringLiteral("xunit")).toList().at(1).toString(), QStringLiteral("wavelength / nm"));
    EXPECT_DOUBLE_EQ(v.at(QStringLiteral("laser")).toDouble(), 785);
    EXPECT_EQ(v.at(QStringLiteral("method")).toString(), QStringLiteral("mean"));
    EXPECT_FALSE(v.at(QStringLiteral("removerf")).toBool());
    tool.comboBox->setCurrentIndex(1);
    EXPECT_TRUE(tool.doubleSpinBox->isEnabled());
    tool.comboBox->setCurrentIndex(2);
    EXPECT_FALSE(tool.doubleSpinBox->isEnabled());
    tool.radioButton->setChecked(true);
    tool.radioButton_3->setChecked(true);
    EXPECT_EQ(tool.values().at(QStringLiteral("sectionrange")).toString(), QStringLiteral("full"));
    EXPECT_EQ(tool.values().at(QStringLiteral("framerange")).toString(), QStringLiteral("all"));
    EXPECT_EQ(tool.maximumSize(), QSize(310, 250));
}

TEST(ExtractSpectrumDialog, RemoveBackgroundStandsInRowThreeButIsBuiltLast)
{
    CrossSectionTool tool;
    EXPECT_EQ(tool.formLayout->itemAt(3, QFormLayout::FieldRole)->widget(), tool.checkBox_rf);
    // Built after the button box, it comes last in the focus chain of the form.
    QWidget *w = tool.buttonBox;
    do w = w->nextInFocusChain();
    while (tool.buttonBox->isAncestorOf(w));
    EXPECT_EQ(w, tool.checkBox_rf);
}

// Items whose frames do not all hold the region in view, or that hold no frame.
std::shared_ptr<VlmSpeData> unevenItem()
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("uneven.spe")}});
    for (int f = 0; f < 2; ++f) {
        RegionMap regions;
        const QStringList names = f == 0 ? QStringList{"roi0", "roi1"} : QStringList{"roi1"};
        for (const QString &name : names) {
            std::vector<double> v(6 * 4, double(f + 1) * (name == u"roi0" ? 1 : 10));
            Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 4}, {QStringLiteral("xBinning"), 1}};
            VlmROI roi(NdArray::fromVector(v, {6, 4}), info);
            roi.setWavelength(NdArray::fromVector(std::vector<double>{600, 601, 602, 603}));
            regions.insert(name, std::move(roi));
        }
        item->insert(QStringLiteral("frame%1").arg(f), VlmSpeFrame(std::move(regions), QStringLiteral("frame%1").arg(f)));
    }
    return item;
}

TEST_F(SpectrumWindowTest, AFrameWithoutTheRegionLeavesTheWindowAsItWas)
{
    open(unevenItem(), QStringLiteral("uneven"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->roicheckview->checklist.size(), 2u);
    // A click on the second region draws once.
    const int before = viewer->imageRedraws();
    QTest::mouseClick(viewer->roicheckview->checklist[1].second, Qt::LeftButton);
    EXPECT_EQ(viewer->imageRedraws(), before + 1);
    EXPECT_EQ(viewer->model->currentviewroi, QStringLiteral("roi1"));
    // Back to roi0, which frame1 lacks.
    QTest::mouseClick(viewer->roicheckview->checklist[0].second, Qt::LeftButton);
    viewer->framelistview->setCurrentRow(1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(viewer->framelistview->currentRow(), 0);
    EXPECT_EQ(viewer->model->currentviewframe, QStringLiteral("frame0"));
    EXPECT_DOUBLE_EQ(viewer->imv->data->max(), 1);
    // All frames of roi0 cannot be extracted: the message names the frame.
    EXPECT_EQ(extract(choices(QStringLiteral("roi"), QStringLiteral("all"))), nullptr);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("frame1")));
}

TEST_F(SpectrumWindowTest, ARegionThatCannotBeShownIsNotCalledMissing)
{
    // frame1's roi1 lacks the step of its columns: it is there but cannot be shown.
    auto item = unevenItem();
    (*item)[QStringLiteral("frame1")][QStringLiteral("roi1")].info().remove(QStringLiteral("xBinning"));
    open(item, QStringLiteral("uneven"));
    ASSERT_NE(viewer, nullptr);
    QTest::mouseClick(viewer->roicheckview->checklist[1].second, Qt::LeftButton);
    viewer->framelistview->setCurrentRow(1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Frame frame1 cannot be shown:"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("xBinning"))) << warnings[0].toStdString();
    EXPECT_EQ(viewer->model->currentviewframe, QStringLiteral("frame0"));
}

TEST_F(SpectrumWindowTest, AnExtractionFromAWindowThatShowsNothingSaysSo)
{
    // A region without pixels cannot be shown (it has no smallest value): the window
    // tells it when it opens, and an extraction then says that nothing is shown (it said
    // "None").
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("empty.spe")}});
    VlmROI roi(NdArray::fromVector(std::vector<double>{}, {0, 5}),
               Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 5}, {QStringLiteral("xBinning"), 1}});
    roi.setWavelength(NdArray::fromVector(std::vector<double>{500, 501, 502, 503, 504}));
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    QString told;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    open(item, QStringLiteral("empty"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Frame frame0 cannot be shown:"))) << told.toStdString();
    for (const char *section : {"full", "roi"}) {
        SCOPED_TRACE(section);
        warnings.clear();
        EXPECT_EQ(extract(choices(QString::fromLatin1(section), QStringLiteral("current"))), nullptr);
        EXPECT_EQ(warnings, QStringList{QStringLiteral("No frame is shown yet.")});
    }
}

TEST_F(SpectrumWindowTest, ARegionTheFrameLacksLeavesTheRegionListOnTheRegionShown)
{
    open(unevenItem(), QStringLiteral("uneven"));
    ASSERT_NE(viewer, nullptr);
    QRadioButton *roi0 = viewer->roicheckview->checklist[0].second, *roi1 = viewer->roicheckview->checklist[1].second;
    QTest::mouseClick(roi1, Qt::LeftButton);
    viewer->framelistview->setCurrentRow(1);
    ASSERT_EQ(viewer->model->currentviewframe, QStringLiteral("frame1"));
    // frame1 holds no roi0: told, and the list still marks the region on view.
    QTest::mouseClick(roi0, Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(viewer->model->currentviewroi, QStringLiteral("roi1"));
    EXPECT_TRUE(roi1->isChecked());
    EXPECT_FALSE(roi0->isChecked());
    // Back on frame0 a click on roi0 shows it.
    viewer->framelistview->setCurrentRow(0);
    QTest::mouseClick(roi0, Qt::LeftButton);
    EXPECT_EQ(viewer->model->currentviewroi, QStringLiteral("roi0"));
    EXPECT_DOUBLE_EQ(viewer->imv->data->max(), 1);
    EXPECT_EQ(warnings.size(), 1);
}

// Whether the image plot shows the region's orange outline about the image point.
bool orangeNear(Imageview &imv, QPointF point)
{
    const QImage shown = imv.imageplot->grab().toImage();
    const QPoint at = imv.imageplot->toPixel(point).toPoint();
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QPoint p = at + QPoint(dx, dy);
            if (!shown.rect().contains(p)) continue;
            const QColor c = shown.pixelColor(p);
            if (c.red() > 220 && c.green() > 130 && c.green() < 190 && c.blue() < 60) return true;
        }
    return false;
}

TEST_F(SpectrumWindowTest, AnotherRegionKindReplacesTheOldRegionOnTheImageAtOnce)
{
    ASSERT_NE(viewer, nullptr);
    Imageview *imv = viewer->imv;
    drag({40, 10}, {20, 6});   // the rectangle's corner: columns 0..19, rows 0..5
    ASSERT_EQ(imv->roi->state(), (RoiState{QPointF(0, 0), QSizeF(20, 6), 0}));
    ASSERT_TRUE(orangeNear(*imv, {20, 3}));
    QTest::mouseClick(imv->rbt_lineroi, Qt::LeftButton);
    settle();
    // The rectangle's right edge is gone; the line's band, rows 0..9 over every column, is there.
    EXPECT_FALSE(orangeNear(*imv, {20, 3}));
    EXPECT_TRUE(orangeNear(*imv, {30, 10}));
    // And back: the line, moved two rows down first, goes the same way.
    drag({30, 5}, {30, 7});
    ASSERT_TRUE(orangeNear(*imv, {30, 2}));
    QTest::mouseClick(imv->rbt_rectroi, Qt::LeftButton);
    settle();
    EXPECT_FALSE(orangeNear(*imv, {30, 2}));
    EXPECT_TRUE(orangeNear(*imv, {30, 10}));
}

// One frame of one region of 20 x 40 pixels whose columns lie 0.06 nm apart.
std::shared_ptr<VlmSpeData> fineItem()
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("fine.spe")}});
    std::vector<double> pixels(20 * 40), wl;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = double(i % 40);
    for (int c = 0; c < 40; ++c) wl.push_back(500 + 0.06 * c);
    VlmROI roi(NdArray::fromVector(pixels, {20, 40}),
               Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
    roi.setWavelength(NdArray::fromVector(wl));
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    return item;
}

TEST_F(SpectrumWindowTest, TheProfileAxisLabelsEachTickOnceAtEveryWindowSize)
{
    open(fineItem(), QStringLiteral("fine"));
    ASSERT_NE(viewer, nullptr);
    QMdiSubWindow *sub = win->windows().subWindowOf(viewer);
    for (const int width : {420, 1100}) {
        SCOPED_TRACE(width);
        sub->resize(width, 800);
        settle();
        const QCPAxis *axis = viewer->imv->linechart->xAxis;
        const QVector<QString> labels = axis->tickVectorLabels();
        // About one label per 100 pixels of axis, never two alike.
        EXPECT_GE(labels.size(), std::max(3, viewer->imv->linechart->axisRect()->width() / 100 - 2));
        for (qsizetype i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << labels[i].toStdString();
        // Each label is the wavelength of its column.
        for (qsizetype i = 0; i < labels.size(); ++i)
            EXPECT_NEAR(labels[i].toDouble(), 500 + 0.06 * axis->tickVector()[i], 0.05) << labels[i].toStdString();
    }
}

TEST_F(SpectrumWindowTest, AnOpenWindowFollowsASwitchOfTheLanguage)
{
    ASSERT_NE(viewer, nullptr);
    QTranslator zh;
    ASSERT_TRUE(zh.load(QStringLiteral(":/lang/zh-CN.qm")));
    QApplication::installTranslator(&zh);
    settle();
    EXPECT_EQ(viewer->actioncontainer.at(QStringLiteral("actionreset"))->text(), QString::fromUtf8("提取光谱"));
    EXPECT_EQ(viewer->actioncontainer.at(QStringLiteral("actionautoscale"))->toolTip(), QString::fromUtf8("自动缩放"));
    EXPECT_EQ(viewer->statusbar->currentMessage(), QString::fromUtf8("空闲"));
    EXPECT_EQ(viewer->imv->rbt_lineroi->text(), QString::fromUtf8("线形区域"));
    EXPECT_EQ(viewer->imv->linechart->xAxis->label(), QString::fromUtf8("波长/nm"));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("cell"));
    QApplication::removeTranslator(&zh);
    settle();
    EXPECT_EQ(viewer->actioncontainer.at(QStringLiteral("actionreset"))->text(), QStringLiteral("Extract Spectrum"));
    EXPECT_EQ(viewer->statusbar->currentMessage(), QStringLiteral("idle"));
    EXPECT_EQ(viewer->imv->rbt_lineroi->text(), QStringLiteral("Line ROI"));
}

TEST_F(SpectrumWindowTest, TheToolbarsIconFollowsASwitchOfTheTheme)
{
    ASSERT_NE(viewer, nullptr);
    const auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(24, 24)).toImage(); };
    const auto choose = [this](const QString &theme) {
        for (QAction *entry : win->themeGroup->actions())
            if (entry->data().toString() == theme && !entry->isChecked()) entry->trigger();
        settle();
    };
    QAction *autoscale = viewer->actioncontainer.at(QStringLiteral("actionautoscale"));
    choose(QStringLiteral("dark"));
    EXPECT_EQ(picture(autoscale->icon()), picture(QIcon(QStringLiteral(":/white/scale_white.svg"))));
    choose(QStringLiteral("lightgray"));
    EXPECT_EQ(picture(autoscale->icon()), picture(QIcon(QStringLiteral(":/gray/scale_gray.svg"))));
    choose(QStringLiteral("lightblue"));
    EXPECT_EQ(picture(autoscale->icon()), picture(QIcon(QStringLiteral(":/blue/scale_blue.svg"))));
}

TEST_F(SpectrumWindowTest, AnItemWithoutFramesOpensNoWindow)
{
    win.dialogs->clear();
    test::selectTree(*win, QStringLiteral("Folder1"), QStringLiteral("Data"));
    auto nothing = std::make_shared<VlmSpeData>();
    nothing->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("empty.spe")}});
    win->vlmmodel->addDataItem(nothing, QStringLiteral("empty"));
    const ItemPath empty{QStringLiteral("Folder1"), QStringLiteral("Data"), QStringLiteral("empty"), std::nullopt};
    win->openItemWindow(empty);
    EXPECT_EQ(win->windows().window(empty), nullptr);
    ASSERT_EQ(win.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(win.dialogs->boxes()[0].text.contains(QStringLiteral("no frame")));
    // The area holds no sub-window of its own for it either.
    EXPECT_EQ(win->windows().windows().size(), 1u);
    EXPECT_EQ(win->mdiMain->subWindowList().size(), 1);
}

// One frame of 20 x 40 pixels r * 10 + c with the given pixels replaced.
std::shared_ptr<VlmSpeData> specialItem(const std::vector<std::pair<int, double>> &special)
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("special.spe")}});
    std::vector<double> pixels(20 * 40), wl;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = double(i / 40 * 10 + i % 40);
    for (const auto &[at, v] : special) pixels[size_t(at)] = v;
    for (int c = 0; c < 40; ++c) wl.push_back(500 + c);
    VlmROI roi(NdArray::fromVector(pixels, {20, 40}),
               Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
    roi.setWavelength(NdArray::fromVector(wl));
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    return item;
}

// Three frames of two regions: "r0" 12 x 40 from column 0, "r1" 6 x 20 from column 10
// (pixels 1000 + 100 f + 10 r + c), both over the item's 40 wavelengths 500 + c.
std::shared_ptr<VlmSpeData> twoRegionItem()
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("two.spe")}});
    std::vector<double> wl;
    for (int c = 0; c < 40; ++c) wl.push_back(500 + c);
    const NdArray wavelength = NdArray::fromVector(wl);
    item->setWavelength(wavelength);
    for (int f = 0; f < 3; ++f) {
        std::vector<double> a, b;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 40; ++c) a.push_back(double((7 * r + 3 * c + 5 * f) % 23 + 10 * f));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 20; ++c) b.push_back(1000.0 + 100 * f + 10 * r + c);
        VlmROI r0(NdArray::fromVector(a, {12, 40}),
                  Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
        VlmROI r1(NdArray::fromVector(b, {6, 20}),
                  Record{{QStringLiteral("x"), 10}, {QStringLiteral("width"), 20}, {QStringLiteral("xBinning"), 1}});
        r0.setWavelength(wavelength);
        r1.setWavelength(wavelength);
        RegionMap regions;
        regions.insert(QStringLiteral("r0"), std::move(r0));
        regions.insert(QStringLiteral("r1"), std::move(r1));
        const QString name = QStringLiteral("frame%1").arg(f);
        item->insert(name, VlmSpeFrame(std::move(regions), name));
    }
    return item;
}

TEST_F(SpectrumWindowTest, TheSecondRegionOfEveryFrameGivesItsOwnColumnsAndWavelengths)
{
    open(twoRegionItem(), QStringLiteral("two"));
    ASSERT_NE(viewer, nullptr);
    QRadioButton *second = nullptr;
    for (auto &[name, button] : viewer->roicheckview->checklist)
        if (name == u"r1") second = button;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    settle();
    ASSERT_EQ(viewer->model->currentviewroi, QStringLiteral("r1"));
    // The whole region, summed, for every frame: 6 rows of 1000 + 100 f + 10 r + c.
    const VlmArray *sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("all"), 0, 785, QStringLiteral("sum")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(book->columns(), (QStringList{"A", "B", "C", "D"}));
    std::vector<double> x, sums[3];
    for (int c = 0; c < 20; ++c) {
        x.push_back(510 + c);
        for (int f = 0; f < 3; ++f) sums[f].push_back(6150.0 + 600 * f + 6 * c);
    }
    expectValues(column(*sheet, 0), x);
    for (int f = 0; f < 3; ++f) expectValues(column(*sheet, f + 1), sums[f]);
    // The whole image of the third frame, as Raman shifts.
    viewer->framelistview->setCurrentRow(2);
    settle();
    sheet = extract(choices(QStringLiteral("full"), QStringLiteral("current"), 1, 532));
    ASSERT_NE(sheet, nullptr);
    std::vector<double> shift, means;
    for (int c = 0; c < 20; ++c) {
        shift.push_back((1 / 532.0 - 1 / (510.0 + c)) * 1e7);
        means.push_back(1225.0 + c);
    }
    expectValues(column(*sheet, 0), shift);
    expectValues(column(*sheet, 1), means);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// A frame that cannot be shown (its region holds no pixel, or has no wavelengths) is
// refused and the window keeps the frame it shows: the region's profile, drawn anew
// after a drag, is still that frame's (pixels r * 10 + c over 20 x 40).
class RefusedFrameTest : public SpectrumWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedFrameTest, LeavesTheProfileOnTheFrameShown)
{
    auto item = specialItem({});
    VlmROI odd = GetParam() == 0
                     ? VlmROI(NdArray::fromVector(std::vector<double>{}, {0, 40}),
                              Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}})
                     : VlmROI(NdArray::fromVector(std::vector<double>(20 * 40, 7.0), {20, 40}),
                              Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
    if (GetParam() == 0) odd.setWavelength((*item)[QStringLiteral("frame0")][QStringLiteral("roi0")].storedwavelength());
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(odd));
    item->insert(QStringLiteral("frame1"), VlmSpeFrame(std::move(regions), QStringLiteral("frame1")));
    open(item, QStringLiteral("refused"));
    ASSERT_NE(viewer, nullptr);
    viewer->framelistview->setCurrentRow(1);
    settle();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(viewer->framelistview->currentRow(), 0);
    drag({20, 5}, {20, 7});   // the body, two rows down: rows 2..11
    ASSERT_EQ(viewer->imv->roi->state(), (RoiState{QPointF(0, 2), QSizeF(40, 10), 0}));
    std::vector<double> want;
    for (int c = 0; c < 40; ++c) want.push_back(65.0 + c);
    expectValues(profile(), want);
    EXPECT_EQ(viewer->imv->imgitem->data()->valueSize(), 20);
}

INSTANTIATE_TEST_SUITE_P(Frames, RefusedFrameTest, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "NoPixel" : "NoWavelength"; });

// The grey the image plot shows at an image point.
int greyAt(Imageview &imv, QPointF point)
{
    return imv.imageplot->grab().toImage().pixelColor(imv.imageplot->toPixel(point).toPoint()).red();
}

TEST_F(SpectrumWindowTest, NaNAndInfinitePixelsLeaveTheOtherPixelsAndTheProfileOnView)
{
    constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        std::vector<std::pair<int, double>> special;
    } cases[] = {{"one NaN", {{5, nan}}}, {"one +inf", {{5, inf}}}, {"one -inf", {{5, -inf}}},
                 {"both infinities", {{5, inf}, {6, -inf}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("special%1").arg(&c - cases);
        open(specialItem(c.special), name);
        ASSERT_NE(viewer, nullptr);
        Imageview *imv = viewer->imv;
        // The levels span the finite pixels, 0 .. 229.
        EXPECT_EQ(imv->levels().lower, 0);
        EXPECT_EQ(imv->levels().upper, 229);
        // Dark at the top left, light at the bottom right (a NaN or infinite level showed
        // the whole image blank).
        EXPECT_LT(greyAt(*imv, {2.5, 2.5}), 60);
        EXPECT_GT(greyAt(*imv, {37.5, 18.5}), 200);
        // The profile's value axis holds its finite means (rows 0..9: 45 + c).
        const QCPRange values = imv->linechart->yAxis->range();
        EXPECT_LE(values.lower, 45.0);
        EXPECT_GE(values.upper, 84.0);
        EXPECT_LT(values.upper, 1000.0);
    }
    // No finite pixel at all: an empty image, levels 0 .. 1, nothing thrown.
    std::vector<std::pair<int, double>> all;
    for (int i = 0; i < 800; ++i) all.emplace_back(i, nan);
    open(specialItem(all), QStringLiteral("allnan"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->imv->levels().lower, 0);
    EXPECT_EQ(viewer->imv->levels().upper, 1);
}

// One frame of rows x cols pixels: 0 on the border, 1 inside, one 2 (the top level)
// at the last pixel, or the middle one of a single row or column, unless the image is a
// single pixel.
std::shared_ptr<VlmSpeData> smallItem(int rows, int cols)
{
    std::vector<double> pixels(size_t(rows * cols), 0.0), wl;
    for (int r = 1; r + 1 < rows; ++r)
        for (int c = 1; c + 1 < cols; ++c) pixels[size_t(r * cols + c)] = 1;
    if (rows * cols > 1) pixels[rows == 1 || cols == 1 ? pixels.size() / 2 : pixels.size() - 1] = 2;
    for (int c = 0; c < cols; ++c) wl.push_back(500 + c);
    VlmROI roi(NdArray::fromVector(pixels, {size_t(rows), size_t(cols)}),
               Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), cols}, {QStringLiteral("xBinning"), 1}});
    roi.setWavelength(NdArray::fromVector(wl));
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("small.spe")}});
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    return item;
}

TEST_F(SpectrumWindowTest, EveryPixelOfASmallImageShowsWholeAndInItsPlace)
{
    // A single row (a line sensor), a single column, a single pixel and a small block.
    const std::pair<int, int> shapes[] = {{1, 6}, {5, 1}, {1, 1}, {2, 3}, {4, 5}};
    for (const auto &[rows, cols] : shapes) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        open(smallItem(rows, cols), QStringLiteral("small%1x%2").arg(rows).arg(cols));
        ASSERT_NE(viewer, nullptr);
        Imageview &imv = *viewer->imv;
        imv.imageplot->replot();
        // Pixel (r, c) covers [c, c + 1) x [r, r + 1): near each corner of the image the
        // border pixel's black shows (the image lost half a pixel at each edge, and a
        // single row or column showed nothing at all).
        const double in = 0.08;
        for (const QPointF &p : {QPointF(in, in), QPointF(cols - in, in), QPointF(in, rows - in)}) {
            SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
            EXPECT_LT(greyAt(imv, p), 60);
        }
        if (rows > 2 && cols > 2) {
            const int inner = greyAt(imv, {1 + in, 1 + in});
            EXPECT_GT(inner, 90);
            EXPECT_LT(inner, 170);
        }
        // The profile of a single column shows its one value (a line through one point
        // drew nothing).
        if (cols > 1) continue;
        QCustomPlot *chart = imv.linechart;
        chart->replot();
        const QImage shown = chart->grab().toImage();
        const auto first = imv.lineDataitem->data()->constBegin();
        const QPoint at(int(chart->xAxis->coordToPixel(first->key)), int(chart->yAxis->coordToPixel(first->value)));
        int blue = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) {
                const QColor c = shown.pixelColor(at + QPoint(dx, dy));
                if (c.blue() > 180 && c.red() < 120 && c.green() < 120) ++blue;
            }
        EXPECT_GT(blue, 0);
    }
}

// One frame of 4 rows x 40 columns whose column means fall on exact ties of one decimal
// (rows 7, 7, 7 and 8 + sign: 7.25 or -7.25), at the wavelengths 500.25 + c nm.
std::shared_ptr<VlmSpeData> tiedItem(double sign)
{
    std::vector<double> pixels(4 * 40), wl;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = sign * (i / 40 == 3 ? 8 : 7);
    for (int c = 0; c < 40; ++c) wl.push_back(500.25 + c);
    VlmROI roi(NdArray::fromVector(pixels, {4, 40}),
               Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
    roi.setWavelength(NdArray::fromVector(wl));
    RegionMap regions;
    regions.insert(QStringLiteral("roi0"), std::move(roi));
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("tied.spe")}});
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    return item;
}

TEST_F(SpectrumWindowTest, TheCrosshairLabelRoundsTiesAsPythonsFormatDoes)
{
    // Python's "{:.1f}" of 530.25, 7.25 and -7.25: 530.2, 7.2 and -7.2 (ties to the even
    // digit; they read 530.3, 7.3 and -7.3).
    const struct {
        double sign;
        const char *label;
    } cases[] = {{1, "x=530.2,y=7.2"}, {-1, "x=530.2,y=-7.2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        open(tiedItem(c.sign), QStringLiteral("tied%1").arg(&c - cases));
        ASSERT_NE(viewer, nullptr);
        QCustomPlot *chart = viewer->imv->linechart;
        chart->replot();
        viewer->imv->update_crosshair(QPointF(chart->xAxis->coordToPixel(30.2), 40));
        EXPECT_EQ(viewer->imv->crosshairLabel->text(), QString::fromLatin1(c.label));
    }
}

TEST_F(SpectrumWindowTest, TheCrosshairBeyondTheWavelengthTableNamesNoWavelength)
{
    // 40 columns over a table of 30 wavelengths (500 + c): the columns past the table
    // have none, as an extraction gives them NaN; the crosshair named them all with the
    // table's last wavelength, 529 nm.
    auto item = specialItem({});
    VlmROI &roi = (*item)[QStringLiteral("frame0")][QStringLiteral("roi0")];
    std::vector<double> wl;
    for (int c = 0; c < 30; ++c) wl.push_back(500 + c);
    roi.setWavelength(NdArray::fromVector(wl));
    open(item, QStringLiteral("short"));
    ASSERT_NE(viewer, nullptr);
    QCustomPlot *chart = viewer->imv->linechart;
    chart->replot();
    // Rows 0..9 of 10 r + c: the column mean is 45 + c.
    const struct {
        double column;
        const char *label;
    } cases[] = {{10.2, "x=510.0,y=55.0"}, {29.0, "x=529.0,y=74.0"}, {30.0, "x=nan,y=75.0"}, {35.3, "x=nan,y=80.0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        viewer->imv->update_crosshair(QPointF(chart->xAxis->coordToPixel(c.column), 40));
        EXPECT_EQ(viewer->imv->crosshairLabel->text().toStdString(), c.label);
    }
}

// The stand-alone window on a file shows its first region and keeps the form's title.
TEST(SpectrumStandalone, OpensTheFileWithTheFormsTitle)
{
    test::TempDir dir;
    const QString path = test::writeFile(dir, QStringLiteral("cell.spe"), speFile());
    const std::unique_ptr<SpecDataViewer> window = standaloneViewer(path);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Spectrum Viewer"));
    EXPECT_EQ(window->framelistview->count(), kFrames);
    ASSERT_EQ(window->roicheckview->checklist.size(), 1u);
    EXPECT_EQ(window->model->currentviewroi, std::optional<QString>(window->roicheckview->checklist[0].first));
    EXPECT_THROW(standaloneViewer(dir.file(QStringLiteral("missing.spe"))), Error);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A large item's backup is copied off the GUI thread under a progress dialog with
// Cancel (every item counts as large here): a cancelled copy opens nothing, a finished
// one keeps a copy of its own.
TEST(SpectrumOpening, ALargeItemIsCopiedUnderProgressAndCancelOpensNothing)
{
    test::TempDir dir;
    const std::shared_ptr<VlmSpeData> item = SpeFile(test::writeFile(dir, QStringLiteral("cell.spe"), speFile())).read();
    // The user cancels with the button, with Escape, or lets the copy finish.
    enum End { Button, Escape, Finish };
    for (const End end : {Button, Escape, Finish}) {
        SCOPED_TRACE(int(end));
        const bool cancel = end != Finish;
        SpecDataViewer window;
        window.longCopyBytes = 0;
        QString label;
        bool seen = false;
        const auto run = window.runLong;
        window.runLong = [&](const QString &text, qint64 frames, const auto &work) {
            return run(text, frames, [&](const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) {
                // The copy waits for the user where it is to be cancelled.
                while (cancel && !stop.load()) QThread::msleep(5);
                work(stop, done);
            });
        };
        QTimer::singleShot(50, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            label = dialog->labelText();
            if (end == Button)
                for (QPushButton *b : dialog->findChildren<QPushButton *>()) QTest::mouseClick(b, Qt::LeftButton);
            if (end == Escape) QTest::keyClick(dialog, Qt::Key_Escape);
        });
        if (cancel) {
            EXPECT_THROW(window.setmodel(item), OpenCancelled);
            EXPECT_TRUE(seen);
            EXPECT_EQ(label, QStringLiteral("Opening the spectrum item..."));
            EXPECT_EQ(window.model, nullptr);
            EXPECT_EQ(window.backupdata, nullptr);
            EXPECT_EQ(window.framelistview->count(), 0);
        } else {
            window.setmodel(item);
            ASSERT_NE(window.backupdata, nullptr);
            EXPECT_EQ(window.framelistview->count(), kFrames);
            for (const QString &frame : item->frames()) {
                const VlmROI &a = (*item)[frame].regionmap().first().second;
                const VlmROI &b = (*window.backupdata)[frame].regionmap().first().second;
                EXPECT_FALSE(a.data().sharesStorageWith(b.data()));
                EXPECT_EQ(a.data().toDoubleVector(), b.data().toDoubleVector());
            }
            settle();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
}

// An item whose frame holds many regions, as a sensor of many tracks gives.
std::shared_ptr<VlmSpeData> manyRegionItem(int n)
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("tracks.spe")}});
    RegionMap regions;
    for (int k = 0; k < n; ++k) {
        Record info{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 4}, {QStringLiteral("xBinning"), 1}};
        VlmROI roi(NdArray::fromVector(std::vector<double>(6 * 4, double(k)), {6, 4}), info);
        roi.setWavelength(NdArray::fromVector(std::vector<double>{600, 601, 602, 603}));
        regions.insert(QStringLiteral("track%1").arg(k), std::move(roi));
    }
    item->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    return item;
}

// Forty regions fit a window of ordinary height: the list scrolls, its buttons stand one
// under the other, and the last one can be reached and chosen.
TEST_F(SpectrumWindowTest, ManyRegionsScrollAndTheLastCanBeChosen)
{
    open(manyRegionItem(40), QStringLiteral("tracks"));
    ASSERT_NE(viewer, nullptr);
    win->windows().subWindowOf(viewer)->resize(1000, 600);
    settle();
    EXPECT_LE(viewer->minimumSizeHint().height(), 500);
    const auto &buttons = viewer->roicheckview->checklist;
    ASSERT_EQ(buttons.size(), 40u);
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GE(buttons[i].second->y() - buttons[i - 1].second->y(), 25) << i;
    QRadioButton *last = buttons.back().second;
    viewer->roiscroll->ensureWidgetVisible(last);
    settle();
    const QRect shown(last->mapTo(viewer->roiscroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewer->roiscroll->viewport()->rect().contains(shown)) << shown.y();
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(8, last->height() / 2));
    EXPECT_EQ(viewer->model->currentviewroi.value_or(QString()), "track39");
    // The arrow keys walk the regions, the chosen one kept in view.
    for (int k = 0; k < 20; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    EXPECT_EQ(viewer->model->currentviewroi.value_or(QString()), "track19");
    QRadioButton *chosen = buttons[19].second;
    EXPECT_TRUE(viewer->roiscroll->viewport()->rect().contains(
        QRect(chosen->mapTo(viewer->roiscroll->viewport(), QPoint(0, 0)), chosen->size())));
    EXPECT_TRUE(warnings.isEmpty());
}

// An extraction of every frame of a large stack reduces them on a thread of its own under
// a progress dialog with Cancel (every stack counts as large here): the window froze for
// as long as it took (100 frames of 2048 x 2048 pixels, half a second and more). A
// cancelled extraction files nothing and says nothing; a finished one files what an
// extraction at once does.
TEST_F(SpectrumWindowTest, ALargeExtractionRunsUnderProgressAndCancelFilesNothing)
{
    ASSERT_NE(viewer, nullptr);
    viewer->imv->cbt_rfroi->setChecked(true);
    for (const char *section : {"full", "roi"}) {
        SCOPED_TRACE(section);
        const Record answer = choices(QString::fromLatin1(section), QStringLiteral("all"), 0, 785, QStringLiteral("sum"), true);
        viewer->longExtractBytes = qint64(1) << 40;
        const VlmArray *atOnce = extract(answer);
        ASSERT_NE(atOnce, nullptr);
        std::vector<std::vector<double>> want;
        for (int j = 0; j <= kFrames; ++j) want.push_back(column(*atOnce, j));
        viewer->longExtractBytes = 0;
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(cancel);
            QString label;
            std::atomic<bool> seen = false;
            const auto run = viewer->runLong;
            viewer->runLong = [&](const QString &text, qint64 frames, const auto &work) {
                return run(text, frames, [&](const std::atomic<bool> &stop, std::atomic<std::int64_t> &done) {
                    // The work waits until the dialog was seen, and to be cancelled.
                    for (int waited = 0; waited < 5000 && (!seen.load() || (cancel && !stop.load())); waited += 5)
                        QThread::msleep(5);
                    work(stop, done);
                });
            };
            QTimer::singleShot(50, [&] {
                auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                if (!dialog) return;
                label = dialog->labelText();
                seen = true;
                if (cancel)
                    for (QPushButton *b : dialog->findChildren<QPushButton *>()) QTest::mouseClick(b, Qt::LeftButton);
            });
            const VlmArray *sheet = extract(answer);
            viewer->runLong = run;
            EXPECT_EQ(label, QStringLiteral("Extracting the spectra..."));
            if (cancel) {
                EXPECT_EQ(sheet, nullptr);
            } else {
                ASSERT_NE(sheet, nullptr);
                for (int j = 0; j <= kFrames; ++j) expectValues(column(*sheet, j), want[size_t(j)]);
            }
        }
    }
    EXPECT_TRUE(warnings.isEmpty());
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Frames of 12 x 40 pixels 100 f + c over the wavelengths 500 + c.
std::shared_ptr<VlmSpeData> stackItem(int frames)
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("stack.spe")}});
    std::vector<double> wl;
    for (int c = 0; c < 40; ++c) wl.push_back(500 + c);
    const NdArray wavelength = NdArray::fromVector(wl);
    for (int f = 0; f < frames; ++f) {
        std::vector<double> pixels;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 40; ++c) pixels.push_back(100.0 * f + c);
        VlmROI roi(NdArray::fromVector(pixels, {12, 40}),
                   Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 40}, {QStringLiteral("xBinning"), 1}});
        roi.setWavelength(wavelength);
        RegionMap regions;
        regions.insert(QStringLiteral("roi0"), std::move(roi));
        const QString name = QStringLiteral("frame%1").arg(f);
        item->insert(name, VlmSpeFrame(std::move(regions), name));
    }
    return item;
}

// The arrow keys step the frame list faster than a large frame is drawn (a frame of
// 4096 x 4096 pixels takes a quarter of a second and more): every step drew its frame,
// the steps of a held key or of quick presses piled up behind the drawing, and the
// window went on stepping long after the key was let go. The list follows every step;
// the image the frame the steps stop at.
TEST_F(SpectrumWindowTest, KeyStepsMoveTheListAndDrawOnlyTheFrameTheyStopAt)
{
    open(stackItem(30), QStringLiteral("stack"));
    ASSERT_NE(viewer, nullptr);
    QListWidget *list = viewer->framelistview;
    list->setFocus();
    auto queueKeys = [list](Qt::Key key, int n, bool held) {
        for (int i = 0; i < n; ++i)
            QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(), held));
    };
    auto expectShown = [this](int frame) {
        EXPECT_EQ(viewer->model->currentviewframe.value_or(QString()), QStringLiteral("frame%1").arg(frame));
        std::vector<double> want;
        for (int c = 0; c < 40; ++c) want.push_back(100.0 * frame + c);
        expectValues(profile(), want);
    };
    const struct {
        const char *name;
        Qt::Key key;
        int presses;
        bool held;
        int row;
    } cases[] = {{"a held Down", Qt::Key_Down, 20, true, 20},
                 {"quick presses of Up", Qt::Key_Up, 3, false, 17},
                 {"one press of Page Down", Qt::Key_PageDown, 1, false, -1},
                 {"one press of Home", Qt::Key_Home, 1, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = viewer->imageRedraws(), from = list->currentRow();
        queueKeys(c.key, c.presses, c.held);
        settle();
        if (c.row >= 0) EXPECT_EQ(list->currentRow(), c.row);
        else EXPECT_GT(list->currentRow(), from);
        EXPECT_EQ(viewer->imageRedraws(), before + 1);
        expectShown(list->currentRow());
    }
    // A click on a row draws it at once.
    const int before = viewer->imageRedraws();
    QListWidgetItem *row5 = list->item(5);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row5).center());
    EXPECT_EQ(viewer->imageRedraws(), before + 1);
    expectShown(5);
    // An extraction right after the steps takes the frame the list shows.
    queueKeys(Qt::Key_Down, 5, true);
    QCoreApplication::sendPostedEvents(list);
    EXPECT_EQ(list->currentRow(), 10);
    const VlmArray *sheet = extract(choices(QStringLiteral("roi"), QStringLiteral("current")));
    ASSERT_NE(sheet, nullptr);
    std::vector<double> want;
    for (int c = 0; c < 40; ++c) want.push_back(1000.0 + c);
    expectValues(column(*sheet, 1), want);
    settle();
    expectShown(10);
    EXPECT_TRUE(warnings.isEmpty());
}

// The arrow keys walk the region list faster than a large region is drawn: each step
// drew its region and the steps piled up behind the drawing, as in the frame list. The
// check follows every step; the image the region the steps stop at, drawn once.
TEST_F(SpectrumWindowTest, KeyStepsThroughTheRegionsDrawOnlyTheRegionTheyStopAt)
{
    open(manyRegionItem(12), QStringLiteral("tracks"));
    ASSERT_NE(viewer, nullptr);
    const auto &buttons = viewer->roicheckview->checklist;
    buttons[0].second->setFocus();
    const int before = viewer->imageRedraws();
    // Keys sent one after another with nothing drawn between them, as a held key's queue.
    for (int k = 0; k < 7; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(buttons[7].second->isChecked());
    settle();
    EXPECT_EQ(viewer->imageRedraws(), before + 1);
    EXPECT_EQ(viewer->model->currentviewroi.value_or(QString()), QStringLiteral("track7"));
    EXPECT_DOUBLE_EQ(viewer->imv->data->max(), 7);
    // A click draws at once.
    QTest::mouseClick(buttons[2].second, Qt::LeftButton, {}, QPoint(8, buttons[2].second->height() / 2));
    EXPECT_EQ(viewer->imageRedraws(), before + 2);
    EXPECT_EQ(viewer->model->currentviewroi.value_or(QString()), QStringLiteral("track2"));
    // An extraction right after the steps takes the region the list marks.
    for (int k = 0; k < 3; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    const VlmArray *sheet = extract(choices(QStringLiteral("full"), QStringLiteral("current")));
    ASSERT_NE(sheet, nullptr);
    expectValues(column(*sheet, 1), {5, 5, 5, 5});
    settle();
    EXPECT_EQ(viewer->imageRedraws(), before + 3);
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
} // namespace velmora

// A region name holding "&" shows in its button as it is: a lone "&" made the letter
// after it a keyboard shortcut and was itself not drawn ("A&B" showed "AB", underlined).
TEST(RegionList, NamesWithAmpersandsShowAsTheyAre)
{
    const QStringList names{QStringLiteral("A&B"), QStringLiteral("R&&D"), QStringLiteral("end&"), QStringLiteral("plain")};
    velmora::ROICheckview list;
    QStringList reported;
    QObject::connect(&list, &velmora::ROICheckview::updatesignal, [&](const QString &name) { reported << name; });
    list.setmodel(names);
    ASSERT_EQ(list.checklist.size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        QRadioButton *button = list.checklist[size_t(i)].second;
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(button->objectName(), names[i]);
        EXPECT_TRUE(button->shortcut().isEmpty());
        // Doubled ampersands are drawn as one: the label reads the name.
        EXPECT_EQ(QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")), names[i]);
    }
    EXPECT_EQ(reported, QStringList{QStringLiteral("A&B")});
    list.checklist[1].second->click();
    EXPECT_EQ(list.currentroi(), QStringLiteral("R&&D"));
}
