/*
 * Checks what surrounds the detectors: how the engine takes in its parameter record, picks a
 * detector by model name and turns the outcome into labelled tables. The helpers build a complete,
 * valid record, and a test then spoils or replaces single entries of it. The engine works on the
 * caller's record instead of a copy, so a record has to stay alive as long as its engine. Bad
 * entries surface at two points: missing or mistyped ones in the constructor, an unknown model or
 * a real-valued rate not before runanalysis. The table and label builders are also called directly
 * with small hand-made input.
 */
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "synthetic.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

// Leaves out "fs" on purpose, because the constructor is expected to add it from the outer record.
Record prepare()
{
    return Record{{"waveletChecked", false}, {"filterChecked", false}, {"filterNum", "1k Hz"},
                  {"savgolfilterchecked", false}, {"window_length", 11}, {"polyorder", 3}};
}

// The threshold 80 lies halfway between the baseline 100 and the level 60 of the planted events.
// "fs" must stay an integer literal, as 100000.0 would be refused at run time.
Record parameters(NumArray data, const char *model = "singleStepOriginal", const char *unit = "pA")
{
    return Record{{"model", model},      {"initialTime", 0.0},  {"data", std::move(data)},
                  {"stepThrehold", 80.0}, {"baseLine", 100.0}, {"fluctuation", 20.0},
                  {"fluctuation2", 20.0}, {"fs", 100000},      {"end_th", 2.0},
                  {"base_num", 500},     {"end_num", 50},      {"is_up", false},
                  {"clusterNum", 2},     {"kernelSize", 51},   {"sigma", 3},
                  {"prepareParm", prepare()}, {"timethrehold", 10.0}, {"unit", unit},
                  {"dataspan", 1}};
}

// Each event is start, length and depth, so the first one falls from 100 to 60 at sample 1000 for
// 200 samples.
NumArray threeEvents()
{
    return test::plantEvents(6000, {{1000, 200, 40}, {2500, 300, 40}, {4000, 100, 40}}, 100.0, 0.5).samples;
}

} // namespace

TEST(SignalExtraction, ConstructorKeepsTheDictionaryAndBuildsTheHeader)
{
    // The expected charge unit is the first character of the current unit followed by C, which is
    // why plain "A" gives "AC" and not "C".
    for (const auto &[unit, charge] : {std::pair{"pA", "pC"}, {"nA", "nC"}, {"A", "AC"}}) {
        Record parm = parameters({1, 2, 3}, "singleStepOriginal", unit);
        SignalExtraction engine(parm);
        ASSERT_EQ(engine.head().size(), 17u);
        EXPECT_EQ(engine.head()[7], (HeaderColumn{"Charge", charge}));
        EXPECT_EQ(engine.head()[0], (HeaderColumn{"Baseline", unit}));
        EXPECT_EQ(engine.head()[16], (HeaderColumn{"marker", ""}));
        // The caller's own record gained "fs"; extra keys stay.
        EXPECT_EQ(parm.at("prepareParm").toRecord().at("fs"), Value(100000));
        // Comparing addresses proves that the engine refers to the caller's nested record, so a
        // change made through either is seen by both.
        EXPECT_EQ(&engine.prepareparm(), &parm.at("prepareParm").record());
        EXPECT_TRUE(parm.contains("dataspan"));
        // The attribute is spelled kernel_size although the record's key is "kernelSize".
        EXPECT_EQ(engine.attribute("kernel_size"), Value(51));
    }
    // An "fs" already present in prepareParm does not win: the 5 is overwritten by the outer
    // 100000.
    Record withFs = parameters({1});
    withFs.at("prepareParm").record().insert("fs", 5);
    SignalExtraction replaced(withFs);
    EXPECT_EQ(replaced.prepareparm().at("fs"), Value(100000));
}

TEST(SignalExtraction, ConstructorRefusals)
{
    struct Case {
        const char *remove;
        const char *rename;
    };
    // Every key is removed from a fresh record, so a refusal can only come from that key, and the
    // message has to name it.
    for (const char *key : {"model", "kernelSize", "prepareParm", "timethrehold", "unit"}) {
        Record parm = parameters({1});
        parm.remove(key);
        try {
            SignalExtraction e(parm);
            FAIL() << key;
        } catch (const KeyError &e) {
            EXPECT_TRUE(e.message().contains(key)) << e.message().toStdString();
        }
    }
    // Here the key is present but holds an integer, which gives TypeError where a missing key
    // gives KeyError.
    Record notRecord = parameters({1});
    notRecord.insert("prepareParm", 3);
    // The braces matter: with parentheses the statement would declare a variable called notRecord
    // instead of constructing an engine from it.
    EXPECT_THROW(SignalExtraction{notRecord}, TypeError);
    Record emptyUnit = parameters({1}, "singleStepOriginal", "");
    EXPECT_THROW(SignalExtraction{emptyUnit}, ValueError);
}

TEST(SignalExtraction, DispatchesByNameAndReturnsTheTables)
{
    Record parm = parameters(threeEvents());
    SignalExtraction engine(parm);
    QSignalSpy spy(&engine, &SignalExtraction::_progresssignal);
    std::vector<int> callback;
    engine.setProgressCallback([&](int p) { callback.push_back(p); });
    const AnalysisResult r = engine.runanalysis();
    // The result points at the caller's record, so the record must outlive the result as well.
    EXPECT_EQ(r.parm, &parm);
    EXPECT_EQ(r.result.rows(), 3);
    EXPECT_EQ(r.result.cols(), 17);
    // One report per event group, made before it is measured: k / 3 * 100 cut to an integer gives
    // 0, 33 and 66, and 100 is not sent. The signal carries the same values as the callback.
    EXPECT_EQ(callback, (std::vector<int>{0, 33, 66}));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 66);
    ASSERT_TRUE(r.fitdata.has_value());
    EXPECT_EQ(r.fitdata->size(), 6000u);
    // Header table: 4 rows, columns A..Q; the marker's type is bool.
    EXPECT_EQ(r.header.rows(), 4);
    EXPECT_EQ(r.header.cols(), 17);
    EXPECT_EQ(r.header.columns().size(), 17);
    // The rows of column 7 are, in order, the name, the text "None", the unit and the type.
    EXPECT_EQ(r.header.iat(0, 7).toText(), "Charge");
    EXPECT_EQ(r.header.iat(1, 7).toText(), "None");
    EXPECT_EQ(r.header.iat(2, 7).toText(), "pC");
    EXPECT_EQ(r.header.iat(3, 15).toText(), "float64");
    EXPECT_EQ(r.header.iat(3, 16).toText(), "bool");
    EXPECT_EQ(r.header.columns().toStringList().back(), "Q");
    EXPECT_EQ(r.result.iat(1, 16).toDouble(), 0.0);
}

TEST(SignalExtraction, UnknownModelsAndIntegerParameters)
{
    // Names are matched exactly, including case: "singlestepOriginal" differs from a valid model
    // by one letter, and "idms" from "IDMS". The constructor accepts them all, so the refusal
    // belongs to runanalysis.
    for (const char *model : {"manual", "singlestepOriginal", "idms"}) {
        Record parm = parameters(threeEvents(), model);
        SignalExtraction engine(parm);
        try {
            engine.runanalysis();
            FAIL() << model;
        } catch (const ValueError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(model))) << e.message().toStdString();
        }
    }
    Record parm = parameters(threeEvents(), "singleStepReduced");
    // The value is a whole number but its type is real, and the engine does not convert it.
    parm.insert("fs", 100000.0);
    SignalExtraction engine(parm);
    QSignalSpy spy(&engine, &SignalExtraction::_progresssignal);
    try {
        engine.runanalysis();
        FAIL();
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), "Argument 'fs' has incorrect type (expected int, got float)");
    }
    // No progress was reported, so the refusal comes before the first event group.
    EXPECT_EQ(spy.count(), 0);
}

TEST(ResultTables, NaNRowsDroppedLabelsKeptHeadersCut)
{
    EventTable t;
    t.columns = 2;
    // Values are stored row by row, so the ten numbers make five rows of two: (0, 1), (2, 3),
    // (NaN, 5), (6, 7) and (8, 9). One NaN is enough to drop the third row.
    for (double v : {0.0, 1.0, 2.0, 3.0, std::nan(""), 5.0, 6.0, 7.0, 8.0, 9.0})
        t.values.push_back(v);
    const std::vector<HeaderColumn> h = {{"a", "u"}, {"b", "averyveryverylongunitname"}};
    const frame::DataFrame r = buildResultTable(t, h);
    ASSERT_EQ(r.rows(), 4);
    std::vector<qint64> labels;
    for (const auto &l : r.index().toList())
        labels.push_back(l.toInt());
    EXPECT_EQ(labels, (std::vector<qint64>{0, 1, 3, 4}));
    // iat counts positions, not labels: position 2 is now the row labelled 3, whose second value
    // is 7.
    EXPECT_EQ(r.iat(2, 1).toDouble(), 7.0);
    const frame::DataFrame hd = buildHeaderTable(h, {"float64", "float64"});
    // The 25 characters of the unit are cut to 20.
    EXPECT_EQ(hd.iat(2, 1).toText(), "averyveryverylonguni");
    // No rows: every column kept.
    EXPECT_EQ(buildResultTable(EventTable{2, {}}, h).cols(), 2);
    // Three columns of values against two header entries are refused.
    EXPECT_THROW(buildResultTable(EventTable{3, {1, 2, 3}}, h), ValueError);
}

TEST(ResultTables, ColumnLabelsAndHeaders)
{
    // There are 26 one-letter and 26 * 26 = 676 two-letter labels, so "ZZ" sits at 701 and three
    // letters begin at 702.
    const QStringList l = iter_all_strings(705);
    EXPECT_TRUE(iter_all_strings(0).isEmpty());
    EXPECT_TRUE(iter_all_strings(-3).isEmpty());
    EXPECT_EQ(l.at(0), "A");
    EXPECT_EQ(l.at(25), "Z");
    EXPECT_EQ(l.at(26), "AA");
    EXPECT_EQ(l.at(51), "AZ");
    EXPECT_EQ(l.at(52), "BA");
    EXPECT_EQ(l.at(701), "ZZ");
    EXPECT_EQ(l.at(702), "AAA");
    EXPECT_EQ(l.at(704), "AAC");
    // With two levels the per-level columns repeat six apart, from index 2 and from index 8, and
    // the level number is appended to the name: "DeltaI/I0" for level 0 becomes "DeltaI/I00".
    const auto k = kmeansHeader("pA", 2);
    ASSERT_EQ(k.size(), 17u);
    EXPECT_EQ(k[0].name, "baseline");
    EXPECT_EQ(k[5].name, "DeltaI/I00");
    EXPECT_EQ(k[14].name, "Time");
    EXPECT_EQ(idmsHeader("nA").size(), 8u);
    // The duration stays in ms whatever the current unit is.
    EXPECT_EQ(idmsHeader("nA")[5], (HeaderColumn{"Time", "ms"}));
}
