#pragma once
// A project model under Qt's model tester, with a record of the events it sends and
// stand-ins for the main window's document windows and close handlers.
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "testwindows.h"

#include "testutil.h"

#include <QAbstractItemModelTester>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::test {

// A document window: its close runs onClose (the window's close signal reaching the
// main window's handler) unless it refuses to close. It takes its item's name as the
// title of itself and of its sub-window.
class DocWindow : public QWidget, public DocumentWindow {
public:
    std::function<void()> onClose;
    bool refuse = false;
    ItemPath path;

    QString widgettype() const override { return QStringLiteral("Table"); }
    ItemPath itemPath() const override { return path; }
    void setItemPath(const ItemPath &p) override
    {
        path = p;
        setWindowTitle(p.item);
        if (parentWidget()) parentWidget()->setWindowTitle(p.item);
    }
    void activateWindow() override { show(); }
    void closeWindow(bool) override
    {
        if (parentWidget()) parentWidget()->close();
        else close();
    }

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
        model.setWindows(&windows);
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

    // Opens a document window for a Data or Table item in a sub-window.
    DocWindow *openWindow(const QString &folder, const QString &group, const QString &item)
    {
        auto *doc = new DocWindow;
        doc->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(doc);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        const Record info = locator(folder, group, item);
        model.getitem(info);   // the item exists
        doc->setItemPath(ItemPath::fromLocator(info));
        windows.add(doc, doc);
        doc->onClose = [this, info] { closed << info.at(QStringLiteral("itemname")).toString(); };
        sub->show();
        return doc;
    }

    // A figure window in a sub-window, for the record; closing it removes its item and
    // rebuilds the rows, as the main window's handler of figure windows does. The
    // window learns its item when addFigure files the record.
    std::shared_ptr<FigureItem> openFigure(const QString &figtype, DocWindow **window = nullptr)
    {
        auto *doc = new DocWindow;
        doc->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(doc);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        auto fig = std::make_shared<FigureItem>();
        fig->figtype = figtype;
        fig->figDM = QStringLiteral("2D");
        doc->onClose = [this, doc] {
            const QString name = doc->itemPath().item;
            closed << name;
            model.dropitemwithname(QStringLiteral("Folder1"), QStringLiteral("Figure"), name);
            model.currentviewupdate();
        };
        pendingFigures.emplace_back(fig, doc);
        if (window) *window = doc;
        return fig;
    }
    // Files a record of openFigure in the current folder and gives its window the
    // item, as the main window does; the item's name.
    QString addFigure(const std::shared_ptr<FigureItem> &fig, const std::optional<QString> &name = std::nullopt)
    {
        const QString item = model.addFigureItem(fig, name);
        for (auto &[record, doc] : pendingFigures) {
            if (record != fig || !doc) continue;
            doc->setItemPath(ItemPath{*model.rootitem(), QStringLiteral("Figure"), item, std::nullopt});
            windows.add(doc, doc);
        }
        return item;
    }

    LogCapture log;
    TestWindows windows;
    std::vector<std::pair<std::shared_ptr<FigureItem>, QPointer<DocWindow>>> pendingFigures;
    VLMModel model{QStringLiteral("2.4.0")};
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList events;
    QStringList closed;
    Record lastTree;
    QMdiArea area;
};

} // namespace velmora::test
