#pragma once
// A project model under Qt's model tester, with a record of the events it sends and
// stand-ins for the main window's document windows and close handlers.
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"

#include "testutil.h"

#include <QAbstractItemModelTester>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::test {

// A document window: its close runs onClose (the window's close signal reaching the
// main window's handler) unless it refuses to close.
class DocWindow : public QWidget {
public:
    std::function<void()> onClose;
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse) {
            event->ignore();
            return;
        }
        if (onClose) onClose();
        event->accept();
    }
};

// A sampled-signal item of one sweep with one channel of n float32 samples.
inline std::shared_ptr<VlmSamData> sampled(const QString &filename, size_t n = 4, int sweeps = 1)
{
    auto item = std::make_shared<VlmSamData>();
    for (int s = 0; s < sweeps; ++s) {
        ChannelMap channels;
        channels.insert(QStringLiteral("ch0"),
                        VlmChannel(NdArray::fromVector(std::vector<float>(n, 1.0f)),
                                   Record{{QStringLiteral("channelname"), QStringLiteral("I")},
                                          {QStringLiteral("unit"), QStringLiteral("pA")},
                                          {QStringLiteral("offset"), 0},
                                          {QStringLiteral("fs"), 1000}}));
        const QString name = QStringLiteral("sweep%1").arg(s);
        item->insert(name, VlmDataSweep(std::move(channels), name));
    }
    item->setFileinfo(Record{{QStringLiteral("filename"), filename}});
    return item;
}

// A workbook of one empty sheet (Sheet1) whose attributes carry model and comments.
inline std::shared_ptr<VlmTbModel> workbook(const QString &model = QStringLiteral("customized"),
                                            const QString &comments = QString(), int rows = 50)
{
    auto book = std::make_shared<VlmTbModel>();
    book->addnewsheet(QStringLiteral("Sheet1"), 2, rows);
    book->viewdf().setAttrinfo(Record{{QStringLiteral("model"), model}, {QStringLiteral("comments"), comments}});
    return book;
}

class ModelTest : public ::testing::Test {
protected:
    ModelTest()
    {
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QObject::connect(&model, &VLMModel::projectchanged, [this](bool on) {
            EXPECT_TRUE(on);
            events << QStringLiteral("projectchanged");
        });
        QObject::connect(&model, &VLMModel::folderchanged, [this](const Record &tree) {
            lastTree = tree;
            events << QStringLiteral("folderchanged");
        });
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [this] { events << QStringLiteral("begin"); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { events << QStringLiteral("end"); });
        model.projectInit();
        model.initviewfolder();
        events.clear();
        area.show();
    }
    ~ModelTest() override
    {
        for (const QString &line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("FAIL!"))) << line.toStdString();
        EXPECT_EQ(events.count(QStringLiteral("begin")), events.count(QStringLiteral("end")));
    }

    void show(const QString &group, const QString &folder = QStringLiteral("Folder1"))
    {
        model.updateviewfolder(Record{{QStringLiteral("rootitem"), folder}, {QStringLiteral("childitem"), group}});
    }
    static Record locator(const QString &folder, const QString &group, const QString &item)
    {
        return Record{{QStringLiteral("rootitem"), folder}, {QStringLiteral("childitem"), group},
                      {QStringLiteral("itemname"), item}};
    }
    QModelIndex at(int row, int column) const { return model.index(row, column); }

    // Opens a document window for a Data or Table item in a sub-window; closing it
    // clears the item's window record, as the main window's handler does.
    DocWindow *openWindow(const QString &folder, const QString &group, const QString &item)
    {
        auto *doc = new DocWindow;
        doc->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(doc);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        const Record info = locator(folder, group, item);
        const ProjectItem it = model.getitem(info);
        VLMDictBase *record = group == QLatin1String("Data")
                                  ? static_cast<VLMDictBase *>(std::get<std::shared_ptr<VlmDataItem>>(it).get())
                                  : static_cast<VLMDictBase *>(std::get<std::shared_ptr<VlmTbModel>>(it).get());
        record->setViewed(true);
        record->setWidget(doc);
        record->setForm(sub);
        doc->onClose = [this, info] {
            closed << info.at(QStringLiteral("itemname")).toString();
            const ProjectItem item = model.getitem(info);
            VLMDictBase *r = std::holds_alternative<std::shared_ptr<VlmDataItem>>(item)
                                 ? static_cast<VLMDictBase *>(std::get<std::shared_ptr<VlmDataItem>>(item).get())
                                 : static_cast<VLMDictBase *>(std::get<std::shared_ptr<VlmTbModel>>(item).get());
            r->setViewed(false);
            r->setForm(nullptr);
            r->setWidget(nullptr);
        };
        sub->show();
        return doc;
    }

    // A figure window in a sub-window; closing it removes its item and rebuilds the
    // rows, as the main window's handler of figure windows does.
    std::shared_ptr<FigureItem> openFigure(const QString &figtype, DocWindow **window = nullptr)
    {
        auto *doc = new DocWindow;
        doc->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(doc);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        auto fig = std::make_shared<FigureItem>();
        fig->formID = sub;
        fig->widgetID = doc;
        fig->figtype = figtype;
        fig->figDM = QStringLiteral("2D");
        doc->onClose = [this, doc] {
            const QString name = doc->property("itemname").toString();
            closed << name;
            model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Figure"), name);
            model.currentviewupdate();
        };
        if (window) *window = doc;
        return fig;
    }

    LogCapture log;
    VLMModel model{QStringLiteral("2.4.0")};
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList events;
    QStringList closed;
    Record lastTree;
    QMdiArea area;
};

} // namespace velmora::test
