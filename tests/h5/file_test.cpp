// Files and groups: creation, listing, paths, removal, and what happens with
// files that are missing, not HDF5, truncated or damaged, and with threads.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::h5;

namespace {

// Runs the HDF5 layer against real files in a temporary directory that googletest makes anew for
// each test. One helper writes a store with nested groups, records and datasets; another walks a
// tree and reads what it finds, so that damage anywhere along the way surfaces as an exception.
// The tests then reopen, cut, corrupt or replace files and check which error type comes out and
// what its message names. Cases that lower resource limits run in a forked child, which reports to
// the test through its exit code alone.
class Files : public ::testing::Test {
protected:
    test::TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this
    // initialiser calls dir.
    QString path = dir.file(QStringLiteral("f.h5"));
};

// Several kinds of node and attribute, as a store holds them.
void writeSampleStore(const QString &path)
{
    // Declared first and so destroyed last, after the group handles below; when the function
    // returns the file is closed and callers can reopen or alter it.
    File f = File::create(path);
    f.attrs().writeTexts(QStringLiteral("datalist"), {QStringLiteral("Data1")});
    // The filters given here are inherited by sweep0 and so reach the chunked dataset "packed"
    // without being named again.
    Group item = f.root().createGroup(QStringLiteral("Data1"), Filters::blosc(9));
    item.attrs().write(QStringLiteral("fileinfo"), Record{{QStringLiteral("filename"), QStringLiteral("a.abf")}});
    Group sweep = item.createGroup(QStringLiteral("sweep0"));
    // The values repeat every 100 samples, from 0 to 24.75 in steps of 0.25, all exact in a float.
    std::vector<float> current(20000);
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = float(i % 100) * 0.25f;
    // The same samples are stored twice, contiguous here and chunked with filters below, so a walk
    // over the store covers both layouts.
    sweep.createArray(QStringLiteral("current"), current);
    sweep.createDataset(QStringLiteral("packed"), current.data(), {current.size()}, Storage::chunked());
    sweep.attrs().write(QStringLiteral("current"), Record{{QStringLiteral("fs"), 5e4}});
}

// Reads everything a file holds; throws what the layer throws.
void readEverything(const Group &g)
{
    // The values are thrown away: reading them is the point, since a damaged attribute shows only
    // when it is decoded.
    for (const QString &a : g.attrs().names())
        g.attrs().readValue(a);
    for (const Node &n : g.children()) {
        if (n.kind == NodeKind::Group) {
            // Recursion goes one level down per group; a node that is neither a group nor a
            // dataset is passed over.
            readEverything(g.group(n.name));
        } else if (n.kind == NodeKind::Dataset) {
            Dataset d = g.dataset(n.name);
            for (const QString &a : d.attrs().names())
                d.attrs().readValue(a);
            if (isNumeric(d.dtype())) {
                // Asking for double whatever the stored type makes HDF5 convert, for example the
                // float32 samples of the sample store.
                d.read<double>();
                // The size check also keeps the unsigned subtraction below from wrapping. With
                // 20000 elements the slice takes 19995 from index 3 and so ends at index 19997,
                // two short of the last.
                if (d.rank() == 1 && d.size() > 10)
                    d.readSlice<double>({3}, {d.size() - 5});
            } else if (d.dtype() == DType::Text || d.dtype() == DType::VarText) {
                d.readTexts();
            } else if (d.dtype() == DType::Bool) {
                d.read<std::uint8_t>();
            }
        }
    }
}

// The groups are created out of order, so the expected list can only come from sorting.
TEST_F(Files, ChildrenAreListedInNameOrderWithTheirKinds)
{
    File f = File::create(path);
    Group root = f.root();
    const std::vector<float> x{1};
    for (const char *name : {"sweep10", "sweep2", "Sweep", "wavelength", "電流"})
        root.createGroup(QString::fromUtf8(name));
    root.createArray(QStringLiteral("b_array"), x);
    // The order is that of the UTF-8 bytes, not of a language or of numbers: "S" comes before "b",
    // "sweep10" before "sweep2" because "1" is less than "2", and names beyond ASCII come last.
    const std::vector<Node> expected{{QStringLiteral("Sweep"), NodeKind::Group},
                                     {QStringLiteral("b_array"), NodeKind::Dataset},
                                     {QStringLiteral("sweep10"), NodeKind::Group},
                                     {QStringLiteral("sweep2"), NodeKind::Group},
                                     {QStringLiteral("wavelength"), NodeKind::Group},
                                     {QString::fromUtf8("電流"), NodeKind::Group}};
    EXPECT_EQ(root.children(), expected);
    f.close();
    // Listing again after a reopen shows that the order and the kinds come from the file, not from
    // what the writing handle remembered.
    File again = File::open(path);
    EXPECT_EQ(again.root().children(), expected);
    EXPECT_EQ(again.root().childNames(NodeKind::Dataset), QStringList{QStringLiteral("b_array")});
}

TEST_F(Files, PathsExistenceRemovalAndNames)
{
    File f = File::create(path);
    // The missing parent "wb" is made along the way.
    Group a = f.root().requireGroup(QStringLiteral("wb/Sheet1"));
    EXPECT_EQ(a.path(), QStringLiteral("/wb/Sheet1"));
    EXPECT_EQ(a.name(), QStringLiteral("Sheet1"));
    // Asked again, now with a leading slash, the existing group is returned instead of an error
    // about a taken name.
    EXPECT_EQ(f.root().requireGroup(QStringLiteral("/wb/Sheet1")).path(), QStringLiteral("/wb/Sheet1"));
    const std::vector<double> v{1, 2};
    a.createArray(QStringLiteral("df"), v);

    EXPECT_TRUE(f.exists(QStringLiteral("/wb/Sheet1/df")));
    EXPECT_TRUE(f.group(QStringLiteral("wb")).exists(QStringLiteral("Sheet1/df")));
    EXPECT_FALSE(f.exists(QStringLiteral("wb/Sheet2")));
    // A path that runs through a dataset simply does not exist; asking is not an error.
    EXPECT_FALSE(f.exists(QStringLiteral("wb/Sheet1/df/deeper")));
    EXPECT_EQ(f.root().kind(QStringLiteral("wb/Sheet1/df")), NodeKind::Dataset);
    EXPECT_EQ(f.dataset(QStringLiteral("wb/Sheet1/df")).path(), QStringLiteral("/wb/Sheet1/df"));
    EXPECT_EQ(f.root().path(), QStringLiteral("/"));

    a.remove(QStringLiteral("df"));
    EXPECT_FALSE(a.exists(QStringLiteral("df")));
    // Removal is not idempotent: a name that is already gone throws.
    EXPECT_THROW(a.remove(QStringLiteral("df")), IOError);

    // Names HDF5 cannot hold as one node, and names already taken.
    for (const char *bad : {"", ".", "a/b", "/x"})
        EXPECT_THROW(f.root().createGroup(QLatin1String(bad)), ValueError) << bad;
    // Datasets follow the same naming rule as groups. A malformed name is a ValueError; a
    // well-formed one that is already taken, as below, is an IOError.
    EXPECT_THROW(a.createArray(QStringLiteral("x/y"), v), ValueError);
    EXPECT_THROW(f.root().createGroup(QStringLiteral("wb")), IOError);
    a.createArray(QStringLiteral("wavelength"), v);
    EXPECT_THROW(a.createGroup(QStringLiteral("wavelength")), IOError);
    // requireGroup makes missing groups but does not replace or pass through a dataset standing in
    // the path.
    EXPECT_THROW(f.root().requireGroup(QStringLiteral("wb/Sheet1/wavelength/x")), IOError);
}

TEST_F(Files, GroupFiltersPassToSubgroupsAndChunkedDatasets)
{
    File f = File::create(path);
    Group item = f.root().createGroup(QStringLiteral("item"), Filters::blosc(9));
    // Filters given to a child group do not spread up to its parent.
    EXPECT_TRUE(f.root().filters().isNone());
    EXPECT_EQ(item.filters(), Filters::blosc(9));
    Group sweep = item.createGroup(QStringLiteral("sweep0"));
    EXPECT_EQ(sweep.filters(), Filters::blosc(9));
    // A handle fetched again through item carries the filters too, not just the one createGroup
    // returned.
    EXPECT_EQ(item.group(QStringLiteral("sweep0")).filters(), Filters::blosc(9));
    // Filters given explicitly replace the inherited ones, for this group and the datasets made in
    // it.
    Group own = item.createGroup(QStringLiteral("own"), Filters::deflate(2));
    const std::vector<std::int16_t> v(1000, 3);
    EXPECT_EQ(own.createDataset(QStringLiteral("x"), v.data(), {v.size()}, Storage::chunked()).filters(),
              Filters::deflate(2));
    EXPECT_EQ(sweep.createDataset(QStringLiteral("x"), v.data(), {v.size()}, Storage::chunked()).filters(),
              Filters::blosc(9));
}

TEST_F(Files, MissingNodesAreNamed)
{
    writeSampleStore(path);
    File f = File::open(path);
    struct Case {
        const char *label;
        std::function<void()> call;
        // The absolute path the message must quote, even where the call used a path relative to a
        // subgroup.
        QString node;
    };
    // Besides absent nodes, the table holds nodes that exist but are of the other kind; both must
    // give the same sort of error.
    const std::vector<Case> cases{
        {"group", [&] { f.group(QStringLiteral("Data1/sweep7")); }, QStringLiteral("/Data1/sweep7")},
        {"dataset", [&] { f.group(QStringLiteral("Data1")).dataset(QStringLiteral("sweep0/voltage")); },
         QStringLiteral("/Data1/sweep0/voltage")},
        {"dataset is a group", [&] { f.dataset(QStringLiteral("/Data1/sweep0")); }, QStringLiteral("/Data1/sweep0")},
        {"group is a dataset", [&] { f.group(QStringLiteral("/Data1/sweep0/current")); },
         QStringLiteral("/Data1/sweep0/current")},
        {"kind", [&] { f.root().kind(QStringLiteral("nothing")); }, QStringLiteral("/nothing")},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.label << ": no error";
        } catch (const IOError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + c.node + QLatin1Char('"'))) << c.label << ": " << e.what();
            // The message must name the file as well as the node, so that an error is of use when
            // several stores are open.
            EXPECT_TRUE(e.message().contains(path)) << c.label << ": " << e.what();
        }
    }
}

TEST_F(Files, ReadOnlyFilesRefuseWrites)
{
    writeSampleStore(path);
    File f = File::open(path);
    EXPECT_FALSE(f.isWritable());
    EXPECT_THROW(f.root().createGroup(QStringLiteral("new")), IOError);
    EXPECT_THROW(f.attrs().writeInt(QStringLiteral("n"), 1), IOError);
    // Closed before the next open because HDF5 refuses to open a file for writing while the same
    // process still holds it read-only.
    f.close();
    File rw = File::open(path, File::Mode::ReadWrite);
    rw.root().createGroup(QStringLiteral("new"));
    rw.attrs().writeInt(QStringLiteral("n"), 1);
    rw.close();
    EXPECT_EQ(File::open(path).attrs().readInt(QStringLiteral("n")), 1);
}

TEST_F(Files, CreateReplacesAnExistingFile)
{
    writeSampleStore(path);
    File f = File::create(path);
    // The sample store had both a child group and a root attribute, so both checks would notice
    // leftovers.
    EXPECT_TRUE(f.root().children().empty());
    EXPECT_TRUE(f.attrs().names().isEmpty());
}

TEST_F(Files, HandlesOutliveTheirFile)
{
    writeSampleStore(path);
    // Outlives the File in the block below; the size and file name it gives afterwards show that a
    // dataset handle does not depend on the File object it came from.
    Dataset d;
    {
        File f = File::open(path);
        d = f.dataset(QStringLiteral("/Data1/sweep0/current"));
    }
    EXPECT_EQ(d.size(), 20000u);
    EXPECT_EQ(d.fileName(), path);
}

TEST_F(Files, MissingAndForeignFiles)
{
    const QString missing = dir.file(QStringLiteral("missing.h5"));
    try {
        File::open(missing);
        ADD_FAILURE() << "no error";
    } catch (const FormatError &) {
        // FormatError is caught ahead of IOError because it is the narrower type; in the other
        // order this branch could not be reached.
        ADD_FAILURE() << "a missing file is not a format error";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    EXPECT_THROW(File::create(dir.file(QStringLiteral("no/such/folder.h5"))), IOError);
    // The path of an existing folder is an IOError too.
    EXPECT_THROW(File::open(dir.path()), IOError);

    const QString text = dir.file(QStringLiteral("text.vlmdat"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("name,value\n1,2\n");
    t.close();
    try {
        File::open(text);
        ADD_FAILURE() << "no error";
    } catch (const FormatError &e) {
        EXPECT_TRUE(e.message().contains(text)) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("not an HDF5 file"))) << e.what();
    }
}

TEST_F(Files, TruncatedFilesFailCleanly)
{
    writeSampleStore(path);
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // The cuts run from an empty file, over both sides of the 8-byte HDF5 signature (7 and 8), to
    // a file lacking just its last byte.
    const std::vector<qsizetype> cuts{0, 7, 8, 96, 512, 2048, bytes.size() / 3, bytes.size() / 2,
                                      bytes.size() - 100, bytes.size() - 1};
    for (qsizetype cut : cuts) {
        const QString part = dir.file(QStringLiteral("cut%1.h5").arg(cut));
        QFile out(part);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(cut));
        out.close();
        try {
            // Either step may throw: short cuts already fail to open, others may fail only once
            // the walk reaches what is missing.
            File f = File::open(part);
            readEverything(f.root());
            ADD_FAILURE() << "a file cut at " << cut << " of " << bytes.size() << " read without error";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(part)) << e.what();
        } catch (const IOError &e) {
            // A plain IOError is not enough here: a cut file must be told apart from one that
            // cannot be reached.
            ADD_FAILURE() << "cut at " << cut << ": not reported as damaged: " << e.what();
        }
    }
}

// Damaged bytes anywhere in a file: ours (checksummed metadata) and files of
// h5py (oldest format, no checksums) and PyTables with Blosc.
TEST_F(Files, DamagedBytesNeverCrash)
{
    writeSampleStore(path);
    const QString data = QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/");
    for (const QString &source : {path, data + QStringLiteral("h5py-earliest.h5"), data + QStringLiteral("pytables-blosc.h5")}) {
        SCOPED_TRACE(source.toStdString());
        QFile whole(source);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        // Without this check a source that could not be read at all would pass every trial below,
        // since those accept an IOError.
        readEverything(File::open(source).root());   // intact, it reads
        // The fixed seed, set again for each source, makes a failing trial repeatable and keeps
        // one source's damage independent of the others.
        std::mt19937 rng(11);
        for (int trial = 0; trial < 150; ++trial) {
            QByteArray damaged = bytes;
            // Both bounds are inclusive, hence the - 1.
            std::uniform_int_distribution<qsizetype> at(0, damaged.size() - 1);
            // Between 1 and 12 bytes are overwritten; positions may coincide, and a new byte may
            // happen to equal the old one.
            const int hits = 1 + int(rng() % 12);
            for (int k = 0; k < hits; ++k)
                damaged[at(rng)] = char(rng());
            const QString part = dir.file(QStringLiteral("damaged-%1-%2.h5").arg(QFileInfo(source).baseName()).arg(trial));
            QFile out(part);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(damaged);
            out.close();
            try {
                // Reading without error and throwing an IOError are both accepted; another
                // exception type fails the test, and a crash ends the whole program.
                File f = File::open(part);
                readEverything(f.root());
            } catch (const IOError &) {
                // Damage to the metadata is reported; damage to sample bytes,
                // which carry no checksum, just changes values.
            }
        }
    }
}

TEST_F(Files, ADamagedFileIsLeftAloneUntilReplaced)
{
    writeSampleStore(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Break the checksum of the last object header.
    const qsizetype at = bytes.lastIndexOf("OHDR");
    ASSERT_GT(at, 0);
    // XOR with a nonzero value is certain to change the byte, whatever it held, and offset 8 lies
    // past the four-byte "OHDR" signature, so the header is still recognised but no longer matches
    // its checksum.
    bytes[at + 8] = char(bytes[at + 8] ^ 0x5a);
    // readAll left the position at the end; without the seek the bytes would be appended and the
    // intact original left in front. The length is unchanged, so the write covers the whole file.
    file.seek(0);
    file.write(bytes);
    file.close();

    {
        // Opening still succeeds, as the damaged header is met only during the walk.
        File f = File::open(path);
        EXPECT_THROW(readEverything(f.root()), FormatError);
        // Nothing more is asked of HDF5 about that file.
        EXPECT_THROW(f.root().children(), FormatError);
    }
    // The same bytes opened without complaint above, so this refusal comes from what the layer
    // remembers of the failed walk, beyond the life of f.
    EXPECT_THROW(File::open(path), FormatError);
    // Writing a new file in its place works, and the new file reads.
    {
        File f = File::create(path);
        f.attrs().writeInt(QStringLiteral("fresh"), 1);
    }
    EXPECT_EQ(File::open(path).attrs().readInt(QStringLiteral("fresh")), 1);
}

// A store whose closing fails (the disk or the file-size limit is reached while
// HDF5 writes out what it holds) is given up by the layer, and the process still
// ends cleanly: HDF5's own shutdown must not trip over the half-closed file. Each
// case runs in a child process under a file-size limit.
TEST_F(Files, AStoreThatFailsToCloseStillLetsTheProgramExit)
{
    // Three ways to end the store: an explicit close, leaving it to the destructor, and a close
    // followed by more work in the same process.
    enum class End { Close, Destructor, CloseThenMore };
    const struct {
        End end;
        rlim_t limit;
    } cases[] = {
        {End::Close, 2048},  {End::Close, 8192},  {End::Close, 40000},  {End::Close, 120000},
        {End::Destructor, 2048}, {End::Destructor, 40000},
        {End::CloseThenMore, 8192}, {End::CloseThenMore, 40000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << int(c.end) << ", limit " << c.limit);
        // The ending and the limit are part of both names, so no case meets a file left by
        // another.
        const QString store = dir.file(QStringLiteral("limited-%1-%2.h5").arg(int(c.end)).arg(c.limit));
        const QString other = dir.file(QStringLiteral("other-%1-%2.h5").arg(int(c.end)).arg(c.limit));
        // Resource limits and HDF5's state belong to a process, so whatever the child does to them
        // leaves the test program untouched.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child: exit codes 0 (as wanted), 3 (the close did not fail), 4
            // (an unexpected error), 5 (the layer cannot be used afterwards).
            std::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit returns an error that HDF5 can report,
            // where the signal would by default end the child.
            const rlimit limit{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            bool failed = false;
            try {
                File f = File::create(store);
                // 200 doubles are 1600 bytes, so 300 contiguous arrays come to 480000 bytes, well
                // above the largest limit of 120000; the store cannot fit in any case.
                std::vector<double> x(200, 1.5);
                for (int g = 0; g < 300; ++g) {
                    Group group = f.root().createGroup(QStringLiteral("item%1").arg(g), Filters::blosc(9));
                    group.attrs().write(QStringLiteral("fileinfo"), Record{{QStringLiteral("n"), g}});
                    group.createArray(QStringLiteral("x"), x);
                }
                if (c.end == End::Destructor) {
                    // Set in advance: f is destroyed on leaving the outer try block, and nothing
                    // thrown there would tell the child.
                    failed = true;   // the destructor reports its failure in the log only
                } else {
                    try {
                        f.close();
                    } catch (const IOError &) {
                        failed = true;
                    }
                }
            } catch (const IOError &) {
                failed = true;   // a write failed before the close: also a failed store
            } catch (...) {
                std::_Exit(4);
            }
            // Failures leave through _Exit, which skips the atexit handlers, so that HDF5's
            // shutdown cannot alter the reported code.
            if (!failed)
                std::_Exit(3);
            if (c.end == End::CloseThenMore) {
                // Other files, and a new one in the failed one's place, are
                // still made, read and closed.
                try {
                    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                    setrlimit(RLIMIT_FSIZE, &none);
                    // An unrelated file comes first, then the very path whose close failed, which
                    // must be free for use again.
                    for (const QString &p : {other, store}) {
                        {
                            File g = File::create(p);
                            g.attrs().writeInt(QStringLiteral("n"), 7);
                            // Closed explicitly, so that a failure throws and becomes exit code 5
                            // instead of being lost in the destructor.
                            g.close();
                        }
                        if (File::open(p).attrs().readInt(QStringLiteral("n")) != 7)
                            std::_Exit(5);
                    }
                } catch (...) {
                    std::_Exit(5);
                }
            }
            std::exit(0);   // atexit handlers run: HDF5's shutdown among them
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal, as in a crash during shutdown, has no exit status; the
        // signal number is printed instead.
        EXPECT_TRUE(WIFEXITED(status)) << "the child ended with signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}

// HDF5 puts a file's close off while one of its objects is still open; a close that
// cannot write the file (here the file-size limit) fails all the same, so that a
// writer holding a group or an attribute set of its store is told.
TEST_F(Files, ACloseThatCannotWriteFailsWhileAnObjectIsStillOpen)
{
    for (const bool attributes : {false, true}) {
        SCOPED_TRACE(attributes ? "the root's attributes held" : "the root group held");
        const QString store = dir.file(QStringLiteral("held-%1.h5").arg(int(attributes)));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit codes: 0 the close failed, 3 it did not, 4 a failure before it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{20000, 20000};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                File f = File::create(store);
                // Just one of the two is filled, and it stays alive across the close below;
                // without a held object the close would not be put off and the case would test
                // nothing new.
                std::optional<Group> root;
                std::optional<Attributes> held;
                if (attributes)
                    held = f.attrs();
                else
                    root = f.root();
                // Metadata only: it stays in HDF5's cache until the file is written.
                for (int g = 0; g < 200; ++g)
                    f.root().createGroup(QStringLiteral("item%1").arg(g))
                        .attrs()
                        .writeText(QStringLiteral("note"), QString(100, QLatin1Char('n')));
                // The notes alone are 200 times 100 characters, 20000 bytes, which uses up the
                // limit before any header is counted, so writing out the cache has to fail.
                try {
                    f.close();
                } catch (const IOError &) {
                    // Leaves at once, without destructors or exit handlers: the only question is
                    // whether close threw.
                    std::_Exit(0);
                }
                std::_Exit(3);
            } catch (...) {
                std::_Exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Datatype messages of the oldest header format carry no checksum: an
// enumeration (h5py's booleans) whose size or member count was damaged is a
// FormatError when its dataset is opened or its attribute read, before HDF5
// decodes or copies it; the file's other datasets still read.
TEST_F(Files, DamagedDatatypesAreReportedBeforeHdf5DecodesThem)
{
    const QByteArray intact = test::readBytes(QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/h5py-earliest.h5"));
    // Enumeration: class 8 version 1, 2 members, size 1, the int8 base, then
    // the names "FALSE" and "TRUE" padded to 8 bytes.
    const QByteArray names("FALSE\0\0\0TRUE\0\0\0\0", 16);
    const struct {
        const char *what;
        // Offset 4 is the first byte of the size field, which goes from 1 to 64; offset 1 is the
        // low byte of the member count, which goes from 2 to 127.
        int at;   // from the start of the enumeration
        char value;
    } damage[] = {{"size", 4, '\x40'}, {"member count", 1, '\x7f'}};
    for (const auto &d : damage) {
        SCOPED_TRACE(d.what);
        QByteArray bytes = intact;
        int found = 0;
        // The names themselves are never altered, so searching on from k + 1 finds each
        // enumeration once.
        for (qsizetype k = bytes.indexOf(names); k >= 0; k = bytes.indexOf(names, k + 1), ++found) {
            // The names follow the 8-byte enumeration header and the 12-byte int8 base type, so
            // the message starts 20 bytes earlier. 0x18 is version 1 in the high half and class 8
            // in the low half.
            ASSERT_EQ(bytes[k - 20], '\x18');
            bytes[k - 20 + d.at] = d.value;
        }
        // Both must have been hit, or one of the two error checks below would be reading an intact
        // type.
        ASSERT_EQ(found, 2);   // the dataset "b" and the attribute "ok"
        const QString copy = dir.file(QStringLiteral("enum-%1.h5").arg(d.at));
        test::writeBytes(copy, bytes);
        File f = File::open(copy);
        try {
            // Only opened, not read: the error has to come this early.
            f.dataset(QStringLiteral("/Data1/sweep0/b"));
            ADD_FAILURE() << "no error";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("/Data1/sweep0/b"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
        }
        EXPECT_THROW(f.group(QStringLiteral("Data1")).attrs().readBool(QStringLiteral("ok")), FormatError);
        // Asked after both failures, on the same handle: unlike a broken header checksum, this
        // damage does not put the whole file out of use.
        EXPECT_EQ(f.dataset(QStringLiteral("/Data1/sweep0/current")).size(), 2000u);
        EXPECT_EQ(f.dataset(QStringLiteral("/Data1/sweep0/current")).read<float>().size(), 2000u);
    }
}

TEST_F(Files, WorkerThreadsAreSerialised)
{
    constexpr int threads = 8;
    std::vector<std::thread> pool;
    // Sized before the threads start and never resized, so each thread writes its own slot without
    // a lock.
    std::vector<QString> errors(threads);
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        pool.emplace_back([&, t] {
            try {
                const QString p = dir.file(QStringLiteral("thread%1.h5").arg(t));
                // Filled with the thread's own number, so data that strayed from another thread's
                // file would be noticed.
                std::vector<double> x(5000, double(t));
                // Later rounds create over the file of the round before, so replacing and
                // reopening also happen while other threads are at work.
                for (int round = 0; round < 5; ++round) {
                    {
                        // The inner block closes the writer before the file is opened for reading.
                        File f = File::create(p);
                        Group g = f.root().createGroup(QStringLiteral("g"), Filters::blosc(5));
                        g.createDataset(QStringLiteral("x"), x.data(), {x.size()}, Storage::chunked());
                        g.attrs().write(QStringLiteral("r"), Record{{QStringLiteral("t"), t}});
                    }
                    File f = File::open(p);
                    if (f.dataset(QStringLiteral("g/x")).read<double>() != x
                        || f.group(QStringLiteral("g")).attrs().readRecord(QStringLiteral("r")).at(QStringLiteral("t")) != Value(t))
                        errors[size_t(t)] = QStringLiteral("wrong content");
                }
            } catch (const std::exception &e) {
                // An exception leaving a thread function would terminate the program, so it is
                // kept as text and checked on the main thread.
                errors[size_t(t)] = QString::fromUtf8(e.what());
            }
        });
    }
    // All threads are joined before any slot of errors is read.
    for (std::thread &th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(errors[size_t(t)].isEmpty()) << t << ": " << errors[size_t(t)].toStdString();
}

} // namespace
