/*
 * Builds small items and workbooks whose values can be worked out by hand, keeps them in a model
 * and compares what a store gives back with what went in. The building functions make a new object
 * on each call, so one test can put like content into several folders or models. PersistTest ties
 * a temporary folder, a window directory and a model together; its addFigure() needs a current
 * folder, which the constructor chooses through show(). The expectSame functions take the original
 * first and the object read back second, and the order matters because some checks look at the
 * second one only.
 */
#pragma once
// Shared pieces of the persistence tests: measurement items and workbooks with every
// part a store must keep, a stand-in figure window, a model fixture and comparisons.
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "../utils/vlmbase/testwindows.h"

#include "frame/column.h"
#include "h5/h5.h"
#include "testutil.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>

namespace velmora::test {

// The fixed 0.25 offset and the null lowpassfilter put a fraction and a missing value beside the
// texts, so a store that drops a null or turns it into text is caught by the record comparison.
inline Record channelinfo(const QString &name, const QString &unit, double fs)
{
    return Record{{QStringLiteral("channelname"), name},
                  {QStringLiteral("unit"), unit},
                  {QStringLiteral("offset"), 0.25},
                  {QStringLiteral("fs"), fs},
                  {QStringLiteral("lowpassfilter"), Value()}};
}

// Counts up by one from start in the element type itself: ramp<float>(3, 0.5f) holds 0.5, 1.5,
// 2.5. A long int16 ramp therefore wraps: starting at 7, index 32760 holds 32767 and index 32761
// holds -32768.
template <class T>
NdArray ramp(size_t n, T start = T(0))
{
    std::vector<T> v(n);
    std::iota(v.begin(), v.end(), start);
    return NdArray::fromVector(std::move(v));
}

// A sampled-signal item whose sweeps and channels are listed out of name order, with
// channels of three element types.
inline std::shared_ptr<VlmSamData> samdata(const QString &filename, size_t n = 16)
{
    auto item = std::make_shared<VlmSamData>();
    for (const char *sweepname : {"sweep1", "sweep0"}) {
        ChannelMap channels;
        channels.insert(QStringLiteral("Voltage"), VlmChannel(ramp<float>(n, 0.5f), channelinfo("Voltage", "mV", 5e4)));
        channels.insert(QStringLiteral("Current"), VlmChannel(ramp<double>(n, -3.0), channelinfo("Current", "pA", 5e4)));
        channels.insert(QStringLiteral("Trigger"), VlmChannel(ramp<std::int16_t>(n, 7), channelinfo("Trigger", "", 5e4)));
        // The sweep name is given twice, as the key in the item and as the sweep's own name;
        // expectSameItem checks that both still agree after reading.
        item->insert(QString::fromLatin1(sweepname), VlmDataSweep(std::move(channels), QString::fromLatin1(sweepname)));
    }
    item->setFileinfo(Record{{QStringLiteral("filename"), filename},
                             {QStringLiteral("format"), QStringLiteral("tdms")},
                             {QStringLiteral("samples"), qint64(n)},
                             {QStringLiteral("notes"), QString::fromUtf8("µ-Messung ✓")}});
    return item;
}

// A single-sweep item of one or more float32 channels for the merges.
inline std::shared_ptr<VlmSamData> onesweep(const std::vector<std::pair<QString, size_t>> &channels, double fs,
                                            int sweeps = 1)
{
    auto item = std::make_shared<VlmSamData>();
    // Each sweep gets the same samples, because start goes back to 0 for every sweep; only the
    // sweep name tells them apart.
    for (int s = 0; s < sweeps; ++s) {
        ChannelMap map;
        float start = 0.0f;
        for (const auto &[name, n] : channels) {
            map.insert(name, VlmChannel(ramp<float>(n, start), channelinfo(name, QStringLiteral("pA"), fs)));
            // Shifts the next channel's ramp so that swapped channels show up: with two channels
            // the first starts at 0 and the second at 1000.
            start += 1000.0f;
        }
        const QString sweep = QStringLiteral("sweep%1").arg(s);
        item->insert(sweep, VlmDataSweep(std::move(map), sweep));
    }
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("rec.dat")}});
    return item;
}

// A spectrum item with its wavelength vector and two frames of two regions each.
inline std::shared_ptr<VlmSpeData> spedata()
{
    auto item = std::make_shared<VlmSpeData>();
    item->setWavelength(ramp<double>(8, 400.0));
    for (const char *framename : {"frame1", "frame0"}) {
        RegionMap regions;
        for (const char *roi : {"roiA", "roiB"}) {
            // Sixteen samples, all 3, shaped as 2 rows of 8; the 8 columns match the eight
            // wavelengths 400 to 407 set on the item above.
            VlmROI region(NdArray::fromVector(std::vector<std::uint16_t>(2 * 8, 3), {2, 8}),
                          Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 8}, {QStringLiteral("xBinning"), 1}});
            // Each region carries its own copy of the item's wavelength setting, and
            // expectSameItem demands that a region read back has one equal to the item's. The
            // item's wavelength must thus be set before this loop.
            region.setWavelength(item->wavelength());
            regions.insert(QString::fromLatin1(roi), std::move(region));
        }
        item->insert(QString::fromLatin1(framename), VlmSpeFrame(std::move(regions), QString::fromLatin1(framename)));
    }
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("cam.spe")}, {QStringLiteral("senserPixel"), 1024}});
    return item;
}

// A sheet of rows x 3 columns (float64, int64, text) with names, labels and units.
inline VlmArray sheetof(std::int64_t rows, double base = 0.0)
{
    // rows must not be negative, since the cast to size_t would turn it into a huge length. Zero
    // gives three empty columns.
    std::vector<double> a(static_cast<size_t>(rows));
    std::vector<std::int64_t> b(static_cast<size_t>(rows));
    QStringList c;
    for (std::int64_t i = 0; i < rows; ++i) {
        // Only this column depends on base: sheetof(2, 100.0) gives 100.0 and 100.5 here, while
        // the counts stay 0, 3 and the labels ev0, ev1. Sheets of one book can thus differ in
        // their numbers alone.
        a[size_t(i)] = base + 0.5 * double(i);
        b[size_t(i)] = i * 3;
        c << QStringLiteral("ev%1").arg(i);
    }
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(a)},
         {frame::Scalar("B"), frame::Column::int64(b)},
         {frame::Scalar("C"), frame::Column::texts(c)}})));
    sheet.setNames(QStringList{QStringLiteral("dwell"), QStringLiteral("count"), QStringLiteral("label")});
    sheet.setUnits(QStringList{QStringLiteral("ms"), QString(), QString()});
    sheet.setXylabel(QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("None")});
    return sheet;
}

// A workbook with the sheets Sheet1, Sheet2 and result (fit data and analysis
// attributes on result) and a log.
inline std::shared_ptr<VlmTbModel> resultbook(const QString &model = QStringLiteral("singleStepOriginal"),
                                              const QString &filename = QStringLiteral("rec.dat"),
                                              double start = 0, double end = 10, std::int64_t rows = 4)
{
    auto book = std::make_shared<VlmTbModel>();
    // The order of the sheets is part of what is tested. "result" goes in last, so a loaded book
    // must have it as its current sheet.
    book->addsheet(QStringLiteral("Sheet1"), sheetof(3));
    book->addsheet(QStringLiteral("Sheet2"), sheetof(2, 100.0));
    // start serves twice: as the base of the first column and, below, as the lower end of the
    // Range attribute, so events of different ranges also have different values.
    VlmArray result = sheetof(rows, start);
    result.setAttrinfo(Record{{QStringLiteral("model"), model},
                              {QStringLiteral("filename"), filename},
                              {QStringLiteral("Range"), Value(List{Value(start), Value(end)})},
                              {QStringLiteral("fs"), 250000.0},
                              {QStringLiteral("comments"), QStringLiteral("events")}});
    List fit;
    // One fit entry per row; with start 10 and two rows they are {10, -1.5, 2} and {11, -1.5, 2}.
    for (std::int64_t i = 0; i < rows; ++i) fit.emplace_back(NumArray{start + double(i), -1.5, 2.0});
    result.fitdata = Value(std::move(fit));
    // The sheet is moved into the book, so its attributes and fit data have to be complete before
    // this line.
    book->addsheet(QStringLiteral("result"), std::move(result));
    book->vlmlog = QString::fromUtf8("## Analysis\n\nthreshold 5 σ");
    return book;
}

// The result workbook of one analysis: its only sheet "result" with the analysis
// attributes and fit data, from resultbook.
inline std::shared_ptr<VlmTbModel> eventbook(const QString &model = QStringLiteral("singleStepOriginal"),
                                             const QString &filename = QStringLiteral("rec.dat"), double start = 0,
                                             double end = 10, std::int64_t rows = 4)
{
    const std::shared_ptr<VlmTbModel> full = resultbook(model, filename, start, end, rows);
    auto book = std::make_shared<VlmTbModel>();
    // A reference into the full workbook, which must stay alive until the sheet has been moved out
    // of it. The emptied workbook is dropped on return and nobody else holds it.
    VlmArray &result = full->at(QStringLiteral("result"));
    book->addsheet(QStringLiteral("result"), std::move(result));
    return book;
}

// A figure window stand-in: writes its name into its group, or fails when told.
class FakeFigure : public QWidget, public DocumentWindow, public VlmFigureIO {
public:
    explicit FakeFigure(QString type = QStringLiteral("Line")) : type_(std::move(type)) {}
    // May throw, to act as a writer that fails, or end the process, to act as a save that is
    // killed. While it is empty the writers do their normal work.
    std::function<void()> failWith;   // called first by every writer

    QString widgettype() const override { return QStringLiteral("figure"); }
    ItemPath itemPath() const override { return path_; }
    // The item name becomes the window title, and every writer below puts that title into its
    // output. A test can thus tell from the stored title which figure was written.
    void setItemPath(const ItemPath &path) override
    {
        path_ = path;
        setWindowTitle(path.item);
    }
    VlmFigureIO *figureWriter() override { return this; }
    void activateWindow() override {}
    void closeWindow(bool) override { close(); }

    QString figtype() const override { return type_; }
    // failWith runs before the first attribute, so a failing figure leaves the group it was given
    // untouched. The file argument is not needed, as everything goes through the group.
    void getsavefigIO(h5::File &, const h5::Group &figgroup) override
    {
        if (failWith) failWith();
        figgroup.attrs().writeText(QStringLiteral("figtype"), type_);
        figgroup.attrs().writeText(QStringLiteral("title"), windowTitle());
        figgroup.createArray(QStringLiteral("xdata"), std::vector<double>{1.0, 2.0, 3.0});
    }
    QByteArray savefigbytes() override
    {
        if (failWith) failWith();
        return ("figure " + windowTitle()).toUtf8();
    }
    void savefig(const QString &path, double dpi, bool transparent) override
    {
        if (failWith) failWith();
        writeFile(path, QStringLiteral("image %1 %2 %3").arg(windowTitle()).arg(dpi).arg(transparent));
    }
    void exportvlmfig(const QString &fname) override
    {
        if (failWith) failWith();
        writeFile(fname, QStringLiteral("vlmfig %1").arg(windowTitle()));
    }

private:
    // Opening for writing empties a file that already exists. A path that cannot be opened raises
    // IOError, and the QFile closes itself when it goes out of scope.
    static void writeFile(const QString &path, const QString &text)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) throw IOError(QStringLiteral("cannot write %1").arg(path));
        f.write(text.toUtf8());
    }
    QString type_;
    ItemPath path_;
};

// A model of version 2.4.0 with one empty folder "Folder1" made current; figure
// windows it opens live as long as the fixture.
class PersistTest : public ::testing::Test {
protected:
    // projectInit() without an argument leaves the model with Folder1, while projectInit(true),
    // used by several tests, leaves it with no folder at all. show() then makes Folder1 current so
    // that items can be added straight away.
    PersistTest() : model(QStringLiteral("2.4.0"))
    {
        model.setWindows(&directory);
        model.projectInit();
        show(QStringLiteral("Folder1"), QStringLiteral("Data"));
    }

    void show(const QString &folder, const QString &group)
    {
        model.updateviewfolder(Record{{QStringLiteral("rootitem"), folder}, {QStringLiteral("childitem"), group}});
    }

    // A figure item in the current folder; its window is kept by the fixture.
    FakeFigure *addFigure(const QString &name, const QString &type = QStringLiteral("Line"))
    {
        auto window = std::make_unique<FakeFigure>(type);
        auto record = std::make_shared<FigureItem>();
        record->figtype = type;
        record->figDM = QStringLiteral("2D");
        // The model returns the name the item has in the project, and the window's path is built
        // from that returned name, not from the requested one.
        const QString item = model.addFigureItem(record, name);
        window->setItemPath(ItemPath{*model.rootitem(), QStringLiteral("Figure"), item, std::nullopt});
        // Taken before ownership moves into windows; the object stays at its address, so the
        // pointer is valid for the caller until the fixture ends. The caller must not delete it.
        FakeFigure *raw = window.get();
        directory.add(raw, raw);
        windows.push_back(std::move(window));
        return raw;
    }

    void check(const std::vector<int> &rows)
    {
        // One flag per row of viewitem, all cleared first: with three rows, check({0, 2}) gives
        // true, false, true. A row out of range makes at() throw instead of growing the list, and
        // a negative one does too after the cast.
        model.checklist.assign(model.viewitem.size(), false);
        for (int r : rows) model.checklist.at(size_t(r)) = true;
    }

    QString file(const QString &name) const { return dir.file(name); }

    // Members are destroyed in reverse order: the windows, the model, the directory, then the
    // temporary folder. The directory is declared before the model because the model was given its
    // address.
    TempDir dir;
    test::TestWindows directory;
    VLMModel model;
    std::vector<std::unique_ptr<QWidget>> windows;
};

// ---- comparisons ----

inline void expectSameRecord(const Record &a, const Record &b, const QString &what)
{
    EXPECT_TRUE(a.identical(b)) << what.toStdString() << ": " << a.repr().toStdString() << " vs "
                                << b.repr().toStdString();
}

// a is the original and b the item read back. An ASSERT inside leaves only this function, so the
// calling test goes on with its next check.
inline void expectSameItem(const VlmDataItem &a, const VlmDataItem &b, const QString &name)
{
    // The types must agree before anything else, because the reference casts below throw
    // std::bad_cast for an item of the other kind.
    ASSERT_EQ(a.vlmtype(), b.vlmtype()) << name.toStdString();
    expectSameRecord(a.fileinfo(), b.fileinfo(), name + QStringLiteral(" fileinfo"));
    if (const auto *sa = dynamic_cast<const VlmSamData *>(&a)) {
        const auto &sb = dynamic_cast<const VlmSamData &>(b);
        // The lists are compared with their order, so sweep1 before sweep0 must come back that
        // way. It has to be an ASSERT, as the loop then looks up a's names in b.
        ASSERT_EQ(sa->sweeps(), sb.sweeps()) << name.toStdString();
        for (const QString &sweep : sa->sweeps()) {
            ASSERT_EQ((*sa)[sweep].channels(), sb[sweep].channels()) << name.toStdString();
            EXPECT_EQ(sb[sweep].sweepname(), sweep);
            for (const QString &ch : (*sa)[sweep].channels()) {
                const VlmChannel &ca = (*sa)[sweep][ch], &cb = sb[sweep][ch];
                EXPECT_TRUE(ca.data().identical(cb.data())) << (name + u'/' + sweep + u'/' + ch).toStdString();
                expectSameRecord(ca.info(), cb.info(), name + u'/' + sweep + u'/' + ch);
            }
        }
    } else {
        const auto &pa = dynamic_cast<const VlmSpeData &>(a);
        const auto &pb = dynamic_cast<const VlmSpeData &>(b);
        ASSERT_TRUE(pb.wavelength().has_value());
        // Dereferenced without a check on the original's side: a must have a wavelength, as the
        // items from spedata do.
        EXPECT_TRUE(pa.wavelength()->identical(*pb.wavelength()));
        ASSERT_EQ(pa.frames(), pb.frames());
        for (const QString &frame : pa.frames()) {
            // Only the original's names get sorted. The read list has to arrive in name order by
            // itself, so roiB before roiA from the store would be an error.
            QStringList ra = pa[frame].rois(), rb = pb[frame].rois();
            ra.sort();   // regions come back in the store's (name) order
            ASSERT_EQ(ra, rb);
            for (const QString &roi : ra) {
                EXPECT_TRUE(pa[frame][roi].data().identical(pb[frame][roi].data()));
                expectSameRecord(pa[frame][roi].info(), pb[frame][roi].info(), frame + u'/' + roi);
                ASSERT_TRUE(pb[frame][roi].storedwavelength().has_value());
                EXPECT_TRUE(pb[frame][roi].storedwavelength()->identical(*pb.wavelength()));
            }
        }
    }
}

inline void expectSameBook(const VlmTbModel &a, const VlmTbModel &b, const QString &name)
{
    EXPECT_EQ(a.vlmlog, b.vlmlog) << name.toStdString();
    ASSERT_EQ(a.datalist(), b.datalist()) << name.toStdString();
    // Looks at the loaded book only: its current sheet must be the last one, "result" for a
    // resultbook, and unset for a book without sheets. What the original had selected plays no
    // part.
    EXPECT_EQ(b.currentdataindex, b.datalist().isEmpty() ? std::nullopt : std::optional<QString>(b.datalist().last()));
    for (const QString &sheet : a.datalist()) {
        const VlmArray &sa = a[sheet], &sb = b[sheet];
        EXPECT_EQ(sb.sheetname(), sheet);
        EXPECT_TRUE(sa.data().equals(sb.data())) << (name + u'/' + sheet).toStdString();
        EXPECT_EQ(sa.data().dtypes(), sb.data().dtypes());
        EXPECT_TRUE(sa.htinfo().equals(sb.htinfo())) << (name + u'/' + sheet).toStdString();
        expectSameRecord(sa.attrinfo(), sb.attrinfo(), name + u'/' + sheet);
        EXPECT_EQ(sa.fitdata, sb.fitdata) << (name + u'/' + sheet).toStdString();
    }
}

} // namespace velmora::test
