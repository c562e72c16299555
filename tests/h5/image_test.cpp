// Files held in memory (file images): read in place from read-only memory, their
// damage reported like a file's, their bytes kept while HDF5 may read them, and
// mounted under a name for readers that take a path.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include <malloc.h>
#include <sys/mman.h>

using namespace velmora;
using namespace velmora::h5;

namespace {

// Bytes in a mapping that is made read-only once filled: a write by HDF5 would
// end the test with a fault instead of passing unseen.
class ReadOnlyBytes {
public:
    explicit ReadOnlyBytes(const QByteArray &bytes) : size_(std::size_t(bytes.size()))
    {
        void *p = mmap(nullptr, std::max<std::size_t>(size_, 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        std::memcpy(p, bytes.constData(), size_);
        mprotect(p, std::max<std::size_t>(size_, 1), PROT_READ);
        data_ = p;
    }
    ~ReadOnlyBytes() { munmap(data_, std::max<std::size_t>(size_, 1)); }
    ReadOnlyBytes(const ReadOnlyBytes &) = delete;
    ReadOnlyBytes &operator=(const ReadOnlyBytes &) = delete;
    const void *data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void *data_ = nullptr;
    std::size_t size_;
};

// A store with texts (global heap), a contiguous and a Blosc-chunked dataset.
QByteArray sampleStore(const test::TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("sample.h5"));
    {
        File f = File::create(path);
        f.attrs().writeTexts(QStringLiteral("datalist"), {QStringLiteral("Data1"), QStringLiteral("Daten2")});
        Group item = f.root().createGroup(QStringLiteral("Data1"), Filters::blosc(9));
        item.attrs().write(QStringLiteral("fileinfo"), Record{{QStringLiteral("filename"), QStringLiteral("a.abf")}});
        item.attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
        std::vector<float> current(300000);
        for (size_t i = 0; i < current.size(); ++i) current[i] = float(i % 977) * 0.25f;
        item.createArray(QStringLiteral("current"), current);
        item.createDataset(QStringLiteral("packed"), current.data(), {current.size()}, Storage::chunked());
        item.createTextArray(QStringLiteral("names"), {QStringLiteral("α"), QStringLiteral("b")});
    }
    return velmora::test::readBytes(path);
}

void readEverything(const Group &g)
{
    for (const QString &a : g.attrs().names()) g.attrs().readValue(a);
    for (const Node &n : g.children()) {
        if (n.kind == NodeKind::Group) {
            readEverything(g.group(n.name));
        } else if (n.kind == NodeKind::Dataset) {
            const Dataset d = g.dataset(n.name);
            if (isNumeric(d.dtype())) d.read<double>();
            else if (d.dtype() == DType::Text || d.dtype() == DType::VarText) d.readTexts();
        }
    }
}

} // namespace

TEST(Images, ReadInPlaceFromReadOnlyMemoryAsTheFileReads)
{
    test::TempDir dir;
    const ReadOnlyBytes image(sampleStore(dir));
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    {
        File f = File::openImage(image.data(), image.size(), std::move(owner), QStringLiteral("p.vlm/F.vlmfd/Data.vlmdat"));
        EXPECT_EQ(f.path(), QStringLiteral("p.vlm/F.vlmfd/Data.vlmdat"));
        EXPECT_FALSE(f.isWritable());
        EXPECT_EQ(f.attrs().readTexts(QStringLiteral("datalist")), (QStringList{QStringLiteral("Data1"), QStringLiteral("Daten2")}));
        const Group item = f.group(QStringLiteral("Data1"));
        EXPECT_EQ(item.attrs().readText(QStringLiteral("vlmtype")), QStringLiteral("sampleData"));
        EXPECT_EQ(item.dataset(QStringLiteral("names")).readTexts(), (QStringList{QStringLiteral("α"), QStringLiteral("b")}));
        const std::vector<float> plain = item.dataset(QStringLiteral("current")).read<float>();
        const std::vector<float> packed = item.dataset(QStringLiteral("packed")).read<float>();
        ASSERT_EQ(plain.size(), 300000u);
        EXPECT_EQ(plain, packed);
        EXPECT_EQ(plain[1000], float(1000 % 977) * 0.25f);
        // Writing is refused by the layer, not attempted on the read-only bytes.
        EXPECT_THROW(f.root().createGroup(QStringLiteral("new")), IOError);
        // A dataset handle keeps the image (and what keeps it alive) open.
        const Dataset kept = item.dataset(QStringLiteral("current"));
        f.close();
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(kept.read<float>()[5], 1.25f);
    }
    EXPECT_TRUE(watch.expired());   // released with the last handle
}

TEST(Images, ForeignCutAndDamagedImagesAreFormatErrors)
{
    test::TempDir dir;
    const QByteArray bytes = sampleStore(dir);
    const QString name = QStringLiteral("memory:store");
    const ReadOnlyBytes text(QByteArray("name,value\n1,2\n"));
    try {
        File::openImage(text.data(), text.size(), nullptr, name);
        ADD_FAILURE() << "no error";
    } catch (const FormatError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"memory:store\" is not an HDF5 file"))) << e.what();
    }
    EXPECT_THROW(File::openImage(nullptr, 0, nullptr, name), FormatError);

    for (const qsizetype cut : {qsizetype(8), qsizetype(96), qsizetype(2048), bytes.size() / 2, bytes.size() - 1}) {
        const ReadOnlyBytes part(bytes.left(cut));
        try {
            File f = File::openImage(part.data(), part.size(), nullptr, name);
            readEverything(f.root());
            ADD_FAILURE() << "an image cut at " << cut << " read without error";
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains(name)) << e.what();
        }
    }

    // Random damage: reported or harmless, never a crash; an image HDF5 found
    // damaged keeps its bytes alive, since HDF5 keeps such a file open.
    std::mt19937 rng(5);
    int kept = 0;
    for (int trial = 0; trial < 150; ++trial) {
        QByteArray damaged = bytes;
        std::uniform_int_distribution<qsizetype> at(0, damaged.size() - 1);
        for (int k = 0, hits = 1 + int(rng() % 12); k < hits; ++k) damaged[at(rng)] = char(rng());
        auto image = std::make_shared<ReadOnlyBytes>(damaged);
        std::weak_ptr<ReadOnlyBytes> watch = image;
        try {
            File f = File::openImage(image->data(), image->size(), image, name);
            image.reset();
            readEverything(f.root());
        } catch (const IOError &) {
        }
        image.reset();
        kept += watch.expired() ? 0 : 1;
    }
    EXPECT_GT(kept, 0);
}

TEST(Images, TextsOutsideTheirHeapAreReportedNotRead)
{
    test::TempDir dir;
    QByteArray bytes = sampleStore(dir);
    // Claim a huge first object in the global heap collection of the texts.
    const qsizetype heap = bytes.indexOf("GCOL");
    ASSERT_GT(heap, 0);
    for (int i = 0; i < 7; ++i) bytes[heap + 24 + i] = char(0x7f);
    const ReadOnlyBytes image(bytes);
    File f = File::openImage(image.data(), image.size(), nullptr, QStringLiteral("memory:heap"));
    EXPECT_THROW(f.attrs().readTexts(QStringLiteral("datalist")), FormatError);
}

TEST(Images, MountedUnderANameForReadersOfPaths)
{
    test::TempDir dir;
    const ReadOnlyBytes image(sampleStore(dir));
    const QString name = dir.file(QStringLiteral("archive.vlm/Folder1.vlmfd/Data.vlmdat"));
    {
        const MountedImage mount(name, image.data(), image.size(), nullptr);
        EXPECT_EQ(File::open(name).attrs().readTexts(QStringLiteral("datalist")).size(), 2);
        EXPECT_THROW(File::open(name, File::Mode::ReadWrite), IOError);
        // Only on the thread that mounted it.
        bool seen = true;
        std::thread([&] {
            try {
                File::open(name);
            } catch (const IOError &) {
                seen = false;
            }
        }).join();
        EXPECT_FALSE(seen);
        {
            // A later mount of the name wins while it lives.
            const ReadOnlyBytes text(QByteArray("not a store"));
            const MountedImage inner(name, text.data(), text.size(), nullptr);
            EXPECT_THROW(File::open(name), FormatError);
        }
        EXPECT_NO_THROW(File::open(name));
    }
    try {
        File::open(name);
        ADD_FAILURE() << "opened after the mount ended";
    } catch (const FormatError &) {
        ADD_FAILURE() << "a missing file is not a format error";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such file"))) << e.what();
    }
}

// Every open of an image once left HDF5's bookkeeping of the image behind (the
// high-level library keeps a reference to it that it never gives up): opening and
// closing an image again and again takes no memory for good.
TEST(Images, OpeningAnImageAgainAndAgainTakesNoMemoryForGood)
{
    test::TempDir dir;
    const ReadOnlyBytes image(sampleStore(dir));
    const auto openAndRead = [&] {
        File f = File::openImage(image.data(), image.size(), nullptr, QStringLiteral("p.vlm/F.vlmfd/Data.vlmdat"));
        EXPECT_EQ(f.attrs().readTexts(QStringLiteral("datalist")).size(), 2);
        f.close();
    };
    for (int i = 0; i < 100; ++i) openAndRead();   // HDF5's free lists fill up first
    const std::size_t before = mallinfo2().uordblks;
    const int opens = 4000;
    for (int i = 0; i < opens; ++i) openAndRead();
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after > before ? after - before : 0, std::size_t(opens) * 8) << "bytes kept per open: " << double(after - before) / opens;
}

// HDF5 allocates a buffer of the size an object header's chunk claims before it
// looks at the end of the file: the chunks a link leads to are checked first, so a
// damaged length is a FormatError naming the node, not a request for petabytes.
TEST(Images, AHeaderChunkLongerThanTheFileIsRefusedBeforeHdf5AllocatesIt)
{
    QByteArray bytes = test::readBytes(QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/h5py-earliest.h5"));
    // The header of the group "Data1" (version 1, at byte 936) continues in a chunk
    // of 0x1a0 bytes; its length becomes 0x2c0000000001a0.
    ASSERT_EQ(bytes.mid(936 + 16, 2), QByteArray("\x10\x00", 2));   // a continuation message
    bytes[936 + 16 + 8 + 8 + 6] = '\x2c';
    const ReadOnlyBytes image(bytes);
    File f = File::openImage(image.data(), image.size(), nullptr, QStringLiteral("memory:earliest"));
    try {
        f.root().children();
        ADD_FAILURE() << "listed";
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cannot read the node \"/Data1\" in \"memory:earliest\": the file is damaged (a "
                                              "message of its object header claims more than it holds)"));
    }
}
