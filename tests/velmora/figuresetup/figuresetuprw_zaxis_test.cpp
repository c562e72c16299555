// The z-axis records of 3-D axes: read from a drawn surface, written to JSON and
// back, applied, and compared with what the 3-D axes then draws.
#include "setupfixture.h"

#include "core/errors.h"
#include "core/json.h"
#include "plot/axes3d.h"
#include "plot/ticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velmora::vlmfig::test {
namespace {

// Passes a record through its JSON text, so that a value or type the text can't carry shows up as
// a difference from the original.
Record viaJson(const Record &r)
{
    return json::readRecord(json::write(Value(r)));
}

// A figure with one 3-D axes registered as "ax0" of kind "3d", showing a surface
// whose z runs from -1 to 1.
struct SurfaceFigure {
    SurfaceFigure()
    {
        // The canvas owner is handed over by address and the figure by plain pointer, so both must
        // outlive the model. The member order below sees to that: members are destroyed in
        // reverse, the model before the figure and the owner.
        fig = std::make_unique<plot::Figure>(Record{{QStringLiteral("figsize"), List{6.4, 4.8}}});
        model = std::make_unique<FigureSetupRw>(fig.get(), &owner);
        ax = dynamic_cast<plot::Axes3D *>(
            fig->add_subplot(1, 1, 1, Record{{QStringLiteral("projection"), QStringLiteral("3d")}}));
        std::vector<std::vector<double>> X, Y, Z;
        // Rows follow y and columns follow x, 8 by 10 points. Both run from -2 to 2: j = 9 gives
        // -2 + 4.0 * 9 / 9 = 2. The 4.0 keeps the division from truncating.
        for (int i = 0; i < 8; ++i) {
            std::vector<double> xr, yr, zr;
            for (int j = 0; j < 10; ++j) {
                const double x = -2 + 4.0 * j / 9, y = -2 + 4.0 * i / 7;
                xr.push_back(x);
                yr.push_back(y);
                zr.push_back(std::sin(x) * std::cos(y));
            }
            X.push_back(xr);
            Y.push_back(yr);
            Z.push_back(zr);
        }
        ax->plot_surface(X, Y, Z, Record{{QStringLiteral("cmap"), QStringLiteral("viridis")}});
        model->addaxs(ax, QStringLiteral("ax0"), QStringLiteral("3d"));
    }
    // Asks for the z record along with the face, x and y records. Reading also puts the record
    // into the model, where axesparm("ax0") finds it.
    Record read() { return model->get_axparm(ax, {.zaxis = true}); }
    CanvasOwner owner;
    std::unique_ptr<plot::Figure> fig;
    std::unique_ptr<FigureSetupRw> model;
    plot::Axes3D *ax = nullptr;
};

// Texts in tick order, including those of ticks just outside the limits, so the list can be longer
// than get_zticks().
QStringList zTickLabels(plot::Axes3D *ax)
{
    QStringList out;
    for (plot::Text *t : ax->get_zticklabels()) out << t->get_text();
    return out;
}

// The 31 keys of a z record without fixed ticks. The test compares lists, so the order counts as
// well: a new key has to be added here at the place where the reader writes it.
const QStringList kZKeys{
    "zlabel",         "zlabelloc",      "pad_zl",          "fontname_zl",      "fontstyle_zl",     "fontweight_zl",
    "fontsize_zl",    "fontcolor_zl",   "zlim",            "zaxisPos",         "zlocator",         "zlctvalue",
    "zmlocator",      "zmlctvalue",     "zfmt",            "zfmtvalue",        "fontname_ztl",     "fontstyle_ztl",
    "fontweight_ztl", "fontsize_ztl",   "direction_majorzt", "length_majorzt", "width_majorzt",    "color_majorzt",
    "pad_majorzt",    "direction_minorzt", "length_minorzt", "width_minorzt",  "color_minorzt",    "ztl_deg",
    "color_ztl"};

TEST(FigureSetupZAxisRecord, ReadOfASurface)
{
    SurfaceFigure s;
    const Record rec = s.read();
    EXPECT_EQ(rec.keys(), (QStringList{"type", "faceparm", "xaxisparm", "yaxisparm", "zaxisparm"}));
    EXPECT_EQ(rec.at("type"), Value("3d"));
    const Record &z = rec.at("zaxisparm").toRecord();
    EXPECT_EQ(z.keys(), kZKeys);
    EXPECT_EQ(z.at("zlocator"), Value("AutoLocator"));
    EXPECT_EQ(z.at("zlctvalue"), Value(Record{}));
    EXPECT_EQ(z.at("zfmt"), Value("ScalarFormatter"));
    EXPECT_EQ(z.at("zaxisPos"), Value("default"));
    // The limits come from autoscaling the surface, so they are asked of the axes and not written
    // out as numbers.
    const auto lim = s.ax->get_zlim();
    EXPECT_EQ(z.at("zlim"), Value(List{lim.first, lim.second}));
    // Minor ticks report the direction of the major ones.
    EXPECT_EQ(z.at("direction_minorzt"), z.at("direction_majorzt"));
    EXPECT_TRUE(s.model->get_zaxisparm(s.ax).identical(z));   // two reads agree

    // Fixed ticks put their positions and labels ahead, as on x and y.
    s.ax->set_zticks({-0.5, 0.5}, QStringList{"low", "high"});
    const Record fixed = s.model->get_zaxisparm(s.ax);
    EXPECT_EQ(fixed.keys().front(), "zticks");
    // The 31 keys of kZKeys plus "zticks".
    EXPECT_EQ(fixed.size(), 32);
    EXPECT_EQ(fixed.at("zticks"), Value(Record{{"ticks", List{-0.5, 0.5}}, {"labels", List{"low", "high"}}}));
    EXPECT_EQ(fixed.at("zlctvalue").toRecord().keys(), QStringList{"nbins"});

    // Axes without a z axis have no z record.
    GridFigure flat(1, 1);
    EXPECT_THROW(flat.model->get_zaxisparm(flat.ax(0)), TypeError);
}

// One way to change the z axis before it is read. The setup runs on the source figure alone, so
// what the target shows afterwards must have come through the record.
struct ZRoundTrip {
    const char *name;
    std::function<void(plot::Axes3D *)> setup;
};

const ZRoundTrip kZRoundTrips[] = {
    {"plain", [](plot::Axes3D *) {}},
    {"label with font and pad",
     [](plot::Axes3D *ax) {
         ax->set_zlabel("Height (nm)", Record{{"size", 14}, {"weight", "bold"}, {"style", "italic"}}, 9.0,
                        Record{{"color", "red"}});
     }},
    {"fixed ticks", [](plot::Axes3D *ax) { ax->set_zticks({-1.0, 0.0, 1.0}, QStringList{"min", "zero", "max"}); }},
    {"multiple and str method",
     [](plot::Axes3D *ax) {
         ax->zaxis->set_major_locator(std::make_unique<plot::MultipleLocator>(0.25));
         ax->zaxis->set_major_formatter(std::make_unique<plot::StrMethodFormatter>("{x:.2f}"));
     }},
    {"max n and percent",
     [](plot::Axes3D *ax) {
         ax->zaxis->set_major_locator(std::make_unique<plot::MaxNLocator>(Record{{"nbins", 3}}));
         ax->zaxis->set_major_formatter(std::make_unique<plot::PercentFormatter>(1.0, 0));
     }},
    {"ticks and limits",
     [](plot::Axes3D *ax) {
         // The limits run downwards, from 2 to -2. The record has to keep them in this order;
         // sorting them would turn the axis round.
         ax->set_zlim(2.0, -2.0);
         ax->zaxis->set_ticks_position("upper");
         ax->zaxis->set_tick_params("major", Record{{"direction", "in"}, {"length", 6}, {"labelrotation", 30},
                                                    {"labelcolor", "blue"}});
     }},
};

TEST(FigureSetupZAxisRecord, RecordsSurviveJsonAndApplication)
{
    for (const ZRoundTrip &t : kZRoundTrips) {
        SCOPED_TRACE(t.name);
        SurfaceFigure src;
        t.setup(src.ax);
        const Record first = src.read();
        const Record stored = viaJson(first);
        // Fatal on purpose: if the JSON text already changed the record, the comparisons below
        // would say nothing about applying it.
        ASSERT_TRUE(stored.identical(first));
        // setaxparm takes the axes itself, axsetter further down the registered name. Applying an
        // axes' own record must leave it reading the same.
        src.model->setaxparm(src.ax, stored);   // onto the same axes
        EXPECT_TRUE(src.read().identical(first));

        // Onto a surface drawn without the setup, as a figure file is applied again.
        SurfaceFigure dst;
        dst.model->axsetter(stored, "ax0");
        const Record again = dst.read();
        EXPECT_TRUE(again.identical(first)) << again.repr().toStdString() << "\n" << first.repr().toStdString();
        // Equal records alone would not show a setting that the reader leaves out or reports
        // wrongly, so limits, ticks and labels are also compared on the axes themselves.
        EXPECT_EQ(dst.ax->get_zlim(), src.ax->get_zlim());
        EXPECT_EQ(dst.ax->get_zticks(), src.ax->get_zticks());
        EXPECT_EQ(zTickLabels(dst.ax), zTickLabels(src.ax));
        EXPECT_EQ(dst.ax->get_zlabel(), src.ax->get_zlabel());
        EXPECT_NO_THROW(dst.fig->render_image(40));
    }
}

TEST(FigureSetupZAxisRecord, EditedRecordChangesTheDrawing)
{
    SurfaceFigure s;
    Record rec = s.read();
    // A reference into rec, so the inserts below change rec itself and no record has to be put
    // back.
    Record &z = rec["zaxisparm"].record();
    z.insert("zlabel", "Depth");
    z.insert("zlim", List{0.0, 1.0});
    // Locator and parameters belong together: a MultipleLocator is described by "base". The same
    // holds for "zfmt" and "zfmtvalue", where StrMethodFormatter takes its pattern from "fmt".
    z.insert("zlocator", "MultipleLocator");
    z.insert("zlctvalue", Record{{"base", 0.25}});
    z.insert("zfmt", "StrMethodFormatter");
    z.insert("zfmtvalue", Record{{"fmt", "{x:.2f} V"}});
    z.insert("zaxisPos", "lower");
    s.model->axsetter(rec, "ax0");

    EXPECT_EQ(s.ax->get_zlim(), std::make_pair(0.0, 1.0));
    // Steps of 0.25 from 0 to 1 give five positions. The label list starts one step earlier, at
    // -0.25, which is why "0.00 V" is at index 1 below.
    EXPECT_EQ(s.ax->get_zticks(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    // One tick beyond the view on each side, as the axis objects of 2-D axes give them.
    EXPECT_EQ(zTickLabels(s.ax).mid(1, 3), (QStringList{"0.00 V", "0.25 V", "0.50 V"}));
    EXPECT_EQ(s.ax->get_zlabel(), "Depth");
    EXPECT_EQ(s.ax->zaxis->get_ticks_position(), "lower");
    const QByteArray svg = s.fig->print_to_bytes(QStringLiteral("svg"));
    EXPECT_TRUE(svg.contains("Depth"));
    EXPECT_TRUE(svg.contains("0.75 V"));
    // The stored record is checked without a new read: axsetter keeps what it was given.
    EXPECT_TRUE(s.model->axesparm("ax0").toRecord().identical(rec));

    // A 3-D zoom changes the z limits; the stored record follows them.
    s.ax->set_zlim(-3.0, 3.0);
    // Brings the limits of the axes into the stored record without a full read.
    s.model->updateaxlim("ax0");
    EXPECT_EQ(s.model->axesparm("ax0").toRecord().at("zaxisparm").toRecord().at("zlim"), Value(List{-3.0, 3.0}));
}

TEST(FigureSetupZAxisRecord, TheRecordsFormatterWritesTheOffsetAsOnFlatAxes)
{
    // Limits of 1e7 + 1 .. 1e7 + 5 with each formatter the record can name: the z axis
    // of 3-D axes shows the offset of its labels as the y axis of flat axes does.
    struct Case {
        const char *fmt;
        Record value;
        QString offset;
    };
    // An empty offset means that none is shown. Only ScalarFormatter splits one off: it can label
    // the ticks near 1 to 5 and write "+1e7" once, while "{x:.0f}" writes numbers such as 10000001
    // in full.
    const Case cases[] = {
        {"ScalarFormatter", {}, QStringLiteral("+1e7")},
        {"StrMethodFormatter", Record{{"fmt", "{x:.0f}"}}, QString()},
        {"EngFormatter", {}, QString()},
        {"FuncFormatter", Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", 2}}}}, QString()},
    };
    const List lim{1e7 + 1, 1e7 + 5};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fmt);
        SurfaceFigure s;
        Record rec = s.read();
        Record &z = rec["zaxisparm"].record();
        z.insert("zlim", lim);
        z.insert("zfmt", c.fmt);
        z.insert("zfmtvalue", c.value);
        s.model->axsetter(rec, "ax0");

        // The same limits and formatter on a flat y axis serve as the yardstick for the z axis.
        GridFigure flat(1, 1);
        Record frec = flat.model->get_axparm(flat.ax(0));
        Record &y = frec["yaxisparm"].record();
        y.insert("ylim", lim);
        y.insert("yfmt", c.fmt);
        y.insert("yfmtvalue", c.value);
        flat.model->axsetter(frec, "ax0");

        // Both figures are drawn before their offset texts are read, so the checks see the text as
        // it stands after a draw.
        const QByteArray svg = s.fig->print_to_bytes(QStringLiteral("svg"));
        const QByteArray flatSvg = flat.fig->print_to_bytes(QStringLiteral("svg"));
        EXPECT_EQ(flat.ax(0)->yaxis->get_offset_text()->get_text(), c.offset);
        EXPECT_EQ(s.ax->zaxis->get_offset_text()->get_text(), c.offset);
        // Works both ways: "+1e7" must be in the drawing for ScalarFormatter and must be absent
        // for the others.
        EXPECT_EQ(flatSvg.contains("+1e7"), !c.offset.isEmpty());
        EXPECT_EQ(svg.contains("+1e7"), !c.offset.isEmpty());
    }
}

// One change that makes a good record bad. With remove set the key is taken out and value is
// ignored. The name expected in the message can differ from the key: a "FixedLocator" without
// positions is reported as "zticks".
struct BadZEdit {
    const char *key;
    Value value;
    bool remove;
    const char *named;   // what the error names
};

TEST(FigureSetupZAxisRecord, BadRecordsChangeNothing)
{
    const BadZEdit edits[] = {
        {"zlocator", "LogLocator", false, "zlocator"},   // the z axis of 3-D axes is linear
        {"zlocator", "SymmetricalLogLocator", false, "zlocator"},
        {"zlocator", "FixedLocator", false, "zticks"},   // fixed ticks without their positions
        {"zaxisPos", "left", false, "zaxisPos"},
        {"zlim", List{0.0}, false, "zlim"},
        {"zfmt", "StrMethodFormatter", false, "fmt"},
        {"zlctvalue", Record{{"nbins", 1000000000}}, false, "nbins"},
        {"color_ztl", "notacolour", false, "color_ztl"},
        {"fontsize_ztl", Value(), true, "fontsize_ztl"},
    };
    for (const BadZEdit &e : edits) {
        SCOPED_TRACE(e.key);
        SurfaceFigure s;
        const Record before = s.read();
        // A copy, so that before keeps the values the axes must still have at the end.
        Record rec = before;
        // Good edits to the title, x label and z label go along with the bad one. A setter that
        // checked each part only when applying it would leave some of them behind.
        rec["faceparm"].record().insert("title", "changed");
        rec["xaxisparm"].record().insert("xlabel", "changed");
        Record &z = rec["zaxisparm"].record();
        z.insert("zlabel", "changed");
        if (e.remove)
            z.remove(QLatin1String(e.key));
        else
            z.insert(QLatin1String(e.key), e.value);
        // The surface is read with AutoLocator, whose parameter record is empty. "nbins" belongs
        // to MaxNLocator, so the locator is switched to make the huge count the thing that is
        // refused.
        if (QLatin1String(e.named) == QLatin1String("nbins")) z.insert("zlocator", "MaxNLocator");
        // The base class is caught because the edits may fail with different error types; the
        // message tells whether the right entry was refused.
        try {
            s.model->axsetter(rec, "ax0");
            ADD_FAILURE() << "applied";
        } catch (const Error &err) {
            EXPECT_TRUE(err.message().contains(QLatin1String(e.named))) << err.message().toStdString();
        }
        EXPECT_EQ(s.ax->get_title(), "");
        EXPECT_EQ(s.ax->get_zlabel(), "");
        // The stored record is looked at before the next read, since a read puts a record there
        // itself. Only then is the axes read again.
        EXPECT_TRUE(s.model->axesparm("ax0").toRecord().identical(before));
        EXPECT_TRUE(s.read().identical(before));
    }

    // A z record on axes without a z axis is refused whole as well.
    SurfaceFigure s;
    // This z record is good in itself, so the refusal is due to the flat axes it is applied to.
    // The title edit shows again that nothing was applied in part.
    const Record z = s.model->get_zaxisparm(s.ax);
    GridFigure flat(1, 1);
    Record rec = flat.model->get_axparm(flat.ax(0));
    rec["faceparm"].record().insert("title", "changed");
    rec.insert("zaxisparm", z);
    EXPECT_THROW(flat.model->axsetter(rec, "ax0"), TypeError);
    EXPECT_EQ(flat.ax(0)->get_title(), "");
}

} // namespace
} // namespace velmora::vlmfig::test
