/*
 * Compares the Chinese translation source, the compiled translation and Qt's own texts with one
 * another. readSource turns the .ts file into a flat list of messages; the first test asks a
 * QTranslator for each of them, and the second looks only at how the contexts within the list
 * agree. The last test switches the translator of the whole application, so it ends by checking
 * that Qt's texts are English again.
 */
#include "velmora/lang/lang_resources.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Message {
    QString context, source, translation;
    bool numerus = false;
};

// Reads the file in one forward pass, carrying the latest context, plural flag and source text
// until a translation element completes the message. It therefore relies on name coming before the
// messages of its context, and source before translation. A file that cannot be opened gives an
// empty list, which the callers reject by asserting that there are messages.
std::vector<Message> readSource(const QString &path)
{
    std::vector<Message> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") context = xml.readElementText();
        else if (xml.name() == u"message") m.numerus = xml.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes");
        else if (xml.name() == u"source") m.source = xml.readElementText();
        else if (xml.name() == u"translation") {
            m.context = context;
            // By default readElementText reports an error when it meets a child element, so plural
            // translations need a branch of their own. Its loop stops at the closing translation
            // tag, because readNextStartElement returns false there.
            if (m.numerus) {
                // Plural texts: the one form Chinese has.
                while (xml.readNextStartElement())
                    if (xml.name() == u"numerusform") m.translation = xml.readElementText();
                    else xml.skipCurrentElement();
            } else {
                m.translation = xml.readElementText();
            }
            out.push_back(m);
        }
    }
    return out;
}

} // namespace

TEST(Translation, EveryMessageOfTheSourceTranslatesUnderItsContext)
{
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/lang/zh-CN.ts");
    if (!QFile::exists(source))
        GTEST_SKIP() << "no translation source yet";
    velmora::lang_resources::qInitResources();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromLatin1(velmora::lang_resources::kChineseTranslation)));
    EXPECT_EQ(translator.language(), "zh_CN");

    const std::vector<Message> messages = readSource(source);
    ASSERT_FALSE(messages.empty());
    QSet<QString> contexts;
    for (const Message &m : messages) {
        contexts.insert(m.context);
        // A count of -1 asks for a text without plural forms. QTranslator::translate leaves a %n
        // in the text as it is, so plural texts can be compared with the source directly.
        EXPECT_EQ(translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(), nullptr,
                                       m.numerus ? 1 : -1),
                  m.translation)
            << m.context.toStdString() << ": " << m.source.toStdString();
    }
    // The loop above sees only what the file holds and would not notice a whole context dropping
    // out; this list does.
    for (const char *context :
         {"MainPanel", "VlmTablePanel", "Velmora", "Fig2DCore", "DaraveveVidaZodUi", "SampleRecordPanel",
          "Dialog_datapad", "DaraveveVidaZod", "ConcatTable", "CurveFitPanel", "SeekAndSwapDialog",
          "SampleRecordViewer", "Sheettoolbox", "BslfitSet", "Classifierpramget", "Dialog", "DialogAbout",
          "GetPieInitParm", "GetboxInitParm", "ListChooser", "ManualAnalysis", "Nanopore Analysis", "MergeTable",
          "PivotDialog", "SpecDataPanel", "Ui_DialogExportTB", "UnPivotDialog"})
        EXPECT_TRUE(contexts.contains(QString::fromLatin1(context))) << context;
    // The source is served beside the compiled translation.
    QFile served(QString::fromLatin1(velmora::lang_resources::kChineseTranslationSource));
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(served.readAll(), original.readAll());
    // A known text under a context it does not belong to stays English.
    const Message &first = messages.front();
    // An empty result is how a translator says it has no entry; QCoreApplication::translate then
    // falls back to the source text.
    EXPECT_TRUE(translator.translate("NoSuchContext", first.source.toUtf8().constData()).isEmpty());
}

TEST(Translation, FormsInANamespaceTranslateUnderTheirOwnNameToo)
{
    // The forms whose class lives in a namespace ask for their texts under the form's
    // own name ("MainWindow"), while lupdate files them under the full class name: each
    // text must be there under both, with one translation.
    const std::vector<Message> messages =
        readSource(QStringLiteral(VELMORA_SOURCE_DIR "/src/velmora/lang/zh-CN.ts"));
    ASSERT_FALSE(messages.empty());
    // Keyed by context, a null character and source. The separator keeps pairs apart that would
    // otherwise join to the same text, such as "A" with "BC" and "AB" with "C".
    QHash<QString, QString> byContext;
    for (const Message &m : messages)
        byContext.insert(m.context + QChar(0) + m.source, m.translation);
    int namespaced = 0;
    for (const Message &m : messages) {
        // The last "::" counts, so nested namespaces go too: in "a::b::MainWindow" the cut is at 4
        // and the text from 6 on is "MainWindow".
        const qsizetype cut = m.context.lastIndexOf(QStringLiteral("::"));
        if (cut < 0)
            continue;
        ++namespaced;
        const QString own = m.context.mid(cut + 2);
        const auto it = byContext.constFind(own + QChar(0) + m.source);
        // Has to be an ASSERT: the next check dereferences the iterator, which is not allowed at
        // the end of the hash.
        ASSERT_NE(it, byContext.constEnd()) << own.toStdString() << ": " << m.source.toStdString();
        EXPECT_EQ(*it, m.translation) << own.toStdString() << ": " << m.source.toStdString();
    }
    // Without a single namespaced context the loop would check nothing and still pass.
    EXPECT_GT(namespaced, 0);
}

TEST(Translation, QtsOwnTextsFollowTheLanguage)
{
    // A lambda, so that each call looks the text up again under the translators installed at that
    // moment.
    auto ok = [] { return QCoreApplication::translate("QPlatformTheme", "OK"); };
    ASSERT_EQ(ok(), "OK");
    ASSERT_TRUE(velmora::lang_resources::useQtTranslation(QStringLiteral("zh_CN")))
        << "Qt's translations (qt6-translations-l10n) in " << velmora::lang_resources::qtTranslationsFolder().toStdString();
    EXPECT_EQ(ok(), QString::fromUtf8("确定"));
    // Switching again replaces the translator rather than stacking another.
    ASSERT_TRUE(velmora::lang_resources::useQtTranslation(QStringLiteral("zh_CN")));
    EXPECT_TRUE(velmora::lang_resources::useQtTranslation(QString()));
    // One removal follows two installs, so a stacked second translator would still answer in
    // Chinese here.
    EXPECT_EQ(ok(), "OK");
    // A language Qt has no translation for leaves Qt's texts English.
    EXPECT_FALSE(velmora::lang_resources::useQtTranslation(QStringLiteral("xx_XX")));
    EXPECT_EQ(ok(), "OK");
}
