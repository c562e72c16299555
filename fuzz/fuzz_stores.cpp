// libFuzzer target: the HDF5 stores of a project folder, read in place from their
// bytes as opening a project reads them (h5::MountedImage): the same bytes as the
// folder's data store, its table store and its figure store. What was read then goes
// where an open sends it, into a model, and is saved as a new folder and read back.
//
// Input: one option byte, then the store's bytes.
//   option bit 0: the model's version chooses the listed layout ("2.4.0") or the
//                 older one of numbered names ("2.3.9")
//
// Besides crashes, the target stops (abort) when what was read cannot be stored and
// read back again: the open checks every name it takes, so a folder it accepted must
// survive a save.
#include "fuzz_common.h"

#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace {

using namespace velmora;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A model with its "Folder1" current, as an open leaves the folder it reads.
std::unique_ptr<VLMModel> modelOf(const QString &version)
{
    auto model = std::make_unique<VLMModel>(version);
    model->projectInit();
    model->updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")},
                                   {QStringLiteral("childitem"), QStringLiteral("Data")}});
    return model;
}

QStringList itemNames(const VLMModel &model)
{
    const ProjectFolder &folder = model.project.at(QStringLiteral("Folder1"));
    return folder.Data.keys() + folder.Table.keys();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString scratch = velmora::fuzz::scratchFile(".store", nullptr, 0);
    const QString version = data[0] & 1 ? QStringLiteral("2.3.9") : QStringLiteral("2.4.0");
    // A damaged image is kept by the HDF5 layer for as long as the process lives.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
    static int serial = 0;
    const QString name = QStringLiteral("/fuzz/store%1/Data.vlmdat").arg(++serial);

    std::unique_ptr<VLMModel> model = modelOf(version);
    bool read = false;
    {
        const h5::MountedImage image(name, bytes->data(), bytes->size(), bytes);
        try {
            model->loaddatafolder(name);
            read = true;
        } catch (const std::exception &) {
        }
        try {
            model->loadtablefolder(name);
            read = true;
        } catch (const std::exception &) {
        }
    }
    try {
        const h5::File figures = h5::File::openImage(bytes->data(), bytes->size(), bytes, name);
        for (const QString &figure : figurestorenames(figures))
            check(!figure.isEmpty());
    } catch (const std::exception &) {
    }
    if (!read)
        return 0;

    // What the model took is saved as a folder's stores and read back whole.
    const QStringList names = itemNames(*model);
    const QString dataStore = scratch + QStringLiteral(".vlmdat"), tableStore = scratch + QStringLiteral(".vlmtbz");
    try {
        model->savedatafolder(dataStore, QStringLiteral("Folder1"));
        model->saveonetablefolder(tableStore, QStringLiteral("Folder1"));
    } catch (const std::exception &) {
        check(false);
    }
    std::unique_ptr<VLMModel> back = modelOf(QStringLiteral("2.4.0"));
    try {
        back->loaddatafolder(dataStore);
        back->loadtablefolder(tableStore);
    } catch (const std::exception &) {
        check(false);
    }
    check(itemNames(*back) == names);
    return 0;
}
