/*
 * Compares the bytes to_csv writes with fixed reference texts. One frame with a column of each
 * kind covers the default format, and small frames isolate float32 notation, quoting, separators
 * and missing cells. CsvOptions changes the index, header, names, separator and missing text;
 * given a path, to_csv writes a file instead of returning the bytes.
 */
#include "frame/dataframe.h"
#include "frame/datetime.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::frame;

namespace {
const double NaN = std::nan("");

std::int64_t ts(int y, int m, int d, int h = 0, int mi = 0, int s = 0, std::int64_t ns = 0)
{
    // The result is dereferenced unchecked, so the arguments must form a real date and time. The
    // last argument is in nanoseconds: 500000000 is half a second.
    return *toNanoseconds(CivilTime{y, m, d, h, mi, s, ns});
}

// The frame of the reference texts below (made with pandas once).
DataFrame mixed()
{
    // Cells are picked for their edge cases: 16777217.0f is already 16777216 once stored as
    // float32, the texts hold a comma, quotes and a line break, and column d has only midnights
    // while t does not.
    return DataFrame::fromColumns({
        {"f", std::vector<double>{0.1, 1e16, NaN, -0.0, 1e-05}},
        {"f32", Column::float32({0.1f, 16777217.0f, NAN, 3.14159f, 1e-5f})},
        {"i", std::vector<std::int64_t>{1, -2, 3, 4, 5}},
        {"b", Column::boolean({1, 0, 1, 1, 0})},
        {"o", std::vector<Scalar>{"plain", "a,b", "say \"hi\"", "two\nlines", Scalar()}},
        {"mix", Column::object({1, 2.5, "x", true, Scalar::timestamp(ts(2020, 1, 1, 10))})},
        {"d", Column::datetime({ts(2020, 1, 1), NaT, ts(2021, 3, 4), ts(2022, 12, 31), ts(1999, 1, 1)})},
        {"t", Column::datetime({ts(2020, 1, 1, 12, 30, 0, 500000000), NaT, ts(2021, 3, 4), ts(2022, 12, 31, 23, 59, 59),
                                ts(1999, 1, 1)})},
        {"c", Column::object({"lo", "hi", Scalar(), "lo", "hi"})->astype(DType::Category)},
    });
}
} // namespace

TEST(Csv, MatchesPandasDefaults)
{
    // A datetime column is formatted as a whole: d has only midnights and prints bare dates, while
    // the half second in t gives all its times three decimals. The timestamp in the object column
    // mix is printed on its own terms.
    const QByteArray expect =
        ",f,f32,i,b,o,mix,d,t,c\n"
        "0,0.1,0.1,1,True,plain,1,2020-01-01,2020-01-01 12:30:00.500,lo\n"
        "1,1e+16,16777216.0,-2,False,\"a,b\",2.5,,,hi\n"
        "2,,,3,True,\"say \"\"hi\"\"\",x,2021-03-04,2021-03-04 00:00:00.000,\n"
        "3,-0.0,3.14159,4,True,\"two\nlines\",True,2022-12-31,2022-12-31 23:59:59.000,lo\n"
        "4,1e-05,1e-05,5,False,,2020-01-01 10:00:00,1999-01-01,1999-01-01 00:00:00.000,hi\n";
    EXPECT_EQ(mixed().to_csv(), expect);
}

TEST(Csv, Float32BelowATenThousandthIsScientificAsNumPyWritesIt)
{
    // float32(1e-4) lies just below 1e-4: pandas writes "1e-04" (it was "0.0001").
    CsvOptions o;
    o.index = false;
    // 1e16f marks the upper switch to scientific notation; 16777216.0 in the test above is still
    // written out.
    EXPECT_EQ(DataFrame::fromColumns({{"x", Column::float32({1e-4f, 1.5e-5f, 0.00011f, -1e-4f, 1e16f, 0.0f})}}).to_csv(o),
              QByteArray("x\n1e-04\n1.5e-05\n0.00011\n-1e-04\n1e+16\n0.0\n"));
}

TEST(Csv, AliasesNoHeaderAndMissingText)
{
    CsvOptions aliases;
    aliases.index = false;
    // Aliases replace only the header texts and need one name per column; the single name further
    // down raises for nine columns.
    aliases.names = QStringList{"F", "F32", "I", "B", "O", "M", "D", "T", "C"};
    EXPECT_TRUE(mixed().to_csv(aliases).startsWith("F,F32,I,B,O,M,D,T,C\n0.1,0.1,1,True,plain,"));
    CsvOptions bare;
    bare.index = false;
    bare.header = false;
    bare.naRep = "NA";
    // Without a header, piece 2 is the third row. Splitting at line breaks works this far because
    // the cell containing one is in the fourth row.
    EXPECT_EQ(mixed().to_csv(bare).split('\n')[2], QByteArray("NA,NA,3,True,\"say \"\"hi\"\"\",x,2021-03-04,2021-03-04 00:00:00.000,NA"));
    CsvOptions wrong;
    wrong.names = QStringList{"x"};
    EXPECT_THROW(mixed().to_csv(wrong), ValueError);
}

TEST(Csv, QuotingCornerCases)
{
    CsvOptions o;
    o.index = false;
    const DataFrame one = DataFrame::fromColumns({{"a", std::vector<Scalar>{"", Scalar(), "x", "c\rd", " s "}}});
    // In a frame of one column a missing cell would leave a blank line, so a pair of quotes is
    // written. A carriage return or surrounding blanks do not cause quoting.
    EXPECT_EQ(one.to_csv(o), QByteArray("a\n\"\"\n\"\"\nx\nc\rd\n s \n"));
    EXPECT_EQ(DataFrame::fromColumns({{"", std::vector<double>{1.0}}}).to_csv(o), QByteArray("\"\"\n1.0\n"));
    EXPECT_EQ(DataFrame().to_csv(o), QByteArray("\n"));
    CsvOptions semi;
    semi.sep = u';';
    semi.index = false;
    EXPECT_EQ(DataFrame::fromColumns({{"a;b", std::vector<double>{1.5}}}).to_csv(semi), QByteArray("\"a;b\"\n1.5\n"));
    CsvOptions dot;
    dot.sep = u'.';
    dot.index = false;
    // Quoting follows the chosen separator and applies to numbers too: with a dot as separator,
    // 1.5 must be quoted to remain one field.
    EXPECT_EQ(DataFrame::fromColumns({{"a", std::vector<double>{1.5}}, {"b", std::vector<std::int64_t>{2}}}).to_csv(dot),
              QByteArray("a.b\n\"1.5\".2\n"));
}

TEST(Csv, FilesAndIndexLabels)
{
    test::TempDir dir;
    DataFrame df = DataFrame::fromColumns({{"v", std::vector<double>{1, 2}}}, Index(QStringList{"r1", "r,2"}));
    df.to_csv(dir.file("out.csv"));
    QFile f(dir.file("out.csv"));
    // Opened without QIODevice::Text, so Qt does not translate line endings and the comparison
    // sees the bytes as written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(",v\nr1,1.0\n\"r,2\",2.0\n"));
    // Folders that do not exist are not created; the write fails with IOError.
    EXPECT_THROW(df.to_csv(dir.file("no/such/folder/out.csv")), IOError);
}
