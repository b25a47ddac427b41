// The string catalogue: every key the code and the QML use has a translation in every language,
// all of it in the one context, with the placeholders of the key; and the app's translator finds
// a key whatever context Qt asks with.
//
// Keys are found in the sources as qsTr("…"), qsTranslate("…", "…"), tr("…"),
// QCoreApplication::translate("…", "…"), QT_TR_NOOP("…") and QT_TRANSLATE_NOOP("…", "…"). A key
// handed to a component that looks it up itself (a tab title, EmptyStateView's title) is declared
// with QT_TR_NOOP / QT_TRANSLATE_NOOP where it is written, so it is found here too.

#include "Morvi_Comic/App/AppTranslator.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using morvi::AppTranslator;

namespace {

const QStringList kLanguages { QStringLiteral("en"), QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant") };

QString sourceDir(const char* relative)
{
    return QStringLiteral(MORVI_SOURCE_DIR "/") + QString::fromLatin1(relative);
}

/// C and JavaScript string escapes as they appear in the sources.
QString unescape(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal.at(i) == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar next = literal.at(++i);
            out += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            out += literal.at(i);
        }
    }
    return out;
}

/// Every literal key used in the app's and the kit's code and QML, with where it was seen.
QHash<QString, QString> keysInSources()
{
    static const QString str = QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re");
    static const QList<QRegularExpression> patterns {
        QRegularExpression(QStringLiteral(R"(\b(?:qsTr|tr|QT_TR_NOOP)\(\s*)") + str),
        QRegularExpression(QStringLiteral(R"(\b(?:qsTranslate|translate|QT_TRANSLATE_NOOP)\(\s*"[^"]*"\s*,\s*)") + str),
    };
    QHash<QString, QString> keys;
    for (const char* root : { "Morvi_Comic", "MorviUI" }) {
        QDirIterator it(sourceDir(root), { QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpression& pattern : patterns) {
                for (auto match = pattern.globalMatch(text); match.hasNext();) {
                    const QString key = unescape(match.next().captured(1));
                    keys.insert(key, path.mid(QStringLiteral(MORVI_SOURCE_DIR).size() + 1));
                }
            }
        }
    }
    return keys;
}

struct Catalogue {
    QHash<QString, QString> translations; // finished messages only
    QSet<QString> contexts;
    QHash<QString, QStringList> areas; // every source text: the area of each message that has it
};

/// All of Morvi_Comic/i18n/*_<language>.ts together.
Catalogue catalogueOf(const QString& language)
{
    Catalogue out;
    QDirIterator it(sourceDir("Morvi_Comic/i18n"), { QStringLiteral("*_") + language + QStringLiteral(".ts") }, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).completeBaseName();
        const QString area = name.left(name.size() - language.size() - 1);
        if (area.contains(QLatin1Char('_')))
            continue; // another language that ends the same way
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name")) {
                out.contexts.insert(xml.readElementText());
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
                out.areas[source].append(area);
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // A count's text holds one form per plural form of the language: all of them.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (type.isEmpty() && !text.isEmpty())
                    out.translations.insert(source, text);
            }
        }
        EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    }
    return out;
}

QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(%L?\d+)"));
    QSet<QString> out;
    for (auto match = pattern.globalMatch(text); match.hasNext();)
        out.insert(match.next().captured());
    return out;
}

TEST(StringCatalogue, EveryKeyInTheCodeIsTranslatedInEveryLanguage)
{
    const QHash<QString, QString> keys = keysInSources();
    ASSERT_TRUE(keys.contains(QStringLiteral("Loading..."))) << "the source scan found nothing";
    ASSERT_TRUE(keys.contains(QStringLiteral("Rankings"))) << "keys declared for helpers are missed";
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const Catalogue catalogue = catalogueOf(language);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            EXPECT_TRUE(catalogue.translations.contains(it.key()))
                << "\"" << it.key().toStdString() << "\" (" << it.value().toStdString() << ") has no translation";
    }
}

TEST(StringCatalogue, OneContextAndTheKeysPlaceholdersInEveryTranslation)
{
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const Catalogue catalogue = catalogueOf(language);
        EXPECT_EQ(catalogue.contexts, QSet<QString> { QString::fromLatin1(AppTranslator::context) });
        EXPECT_FALSE(catalogue.translations.isEmpty());
        for (auto it = catalogue.translations.cbegin(); it != catalogue.translations.cend(); ++it)
            EXPECT_EQ(placeholders(it.value()), placeholders(it.key())) << it.key().toStdString();
    }
}

// With one context, the catalogue loaded first would decide a text two areas translate: a text is
// written once, in one area's catalogue (the shared ones in Common's), the same in every language.
TEST(StringCatalogue, ATextIsTranslatedOnceInOneCatalogue)
{
    QHash<QString, QString> areaOf; // as English has it
    for (const QString& language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        const Catalogue catalogue = catalogueOf(language);
        ASSERT_FALSE(catalogue.areas.isEmpty());
        for (auto it = catalogue.areas.cbegin(); it != catalogue.areas.cend(); ++it) {
            EXPECT_EQ(it.value().size(), 1) << "\"" << it.key().toStdString() << "\" is in "
                                            << it.value().join(QStringLiteral(", ")).toStdString();
            if (language == kLanguages.constFirst())
                areaOf.insert(it.key(), it.value().constFirst());
            else
                EXPECT_EQ(it.value().constFirst(), areaOf.value(it.key())) << "\"" << it.key().toStdString() << "\"";
        }
    }
}

// The uploader's types are named after a knight, and its section title's key is that word: readers
// must see "uploader" in their language, and no translation anywhere may carry the types' name.
TEST(StringCatalogue, TheUploaderIsNeverCalledAKnight)
{
    const struct {
        const char* language;
        const char* uploader;
    } cases[] = {
        { "en", "Uploader" },
        { "zh_Hans", "上传者" },
        { "zh_Hant", "上傳者" },
    };
    const QStringList internalNames { QStringLiteral("knight"), QString::fromUtf8("騎士"), QString::fromUtf8("骑士") };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Catalogue catalogue = catalogueOf(QString::fromLatin1(c.language));
        EXPECT_EQ(catalogue.translations.value(QString::fromUtf8("騎士")), QString::fromUtf8(c.uploader));
        for (auto it = catalogue.translations.cbegin(); it != catalogue.translations.cend(); ++it) {
            for (const QString& name : internalNames)
                EXPECT_FALSE(it.value().contains(name, Qt::CaseInsensitive))
                    << "\"" << it.key().toStdString() << "\" is translated as \"" << it.value().toStdString() << "\"";
        }
    }
}

// A count reads as the language counts: one episode, two episodes; Chinese has one form.
TEST(StringCatalogue, CountsTakeTheLanguagesPluralForms)
{
    struct Case {
        const char* language;
        const char* key;
        int n;
        const char* text;
    };
    const Case cases[] = {
        { "en", "%n episode(s)", 1, "1 episode" },
        { "en", "%n episode(s)", 0, "0 episodes" },
        { "en", "%n episode(s)", 12, "12 episodes" },
        { "en", "%n page(s)", 1, "1 page" },
        { "en", "%n page(s)", 21, "21 pages" },
        { "zh_Hans", "%n episode(s)", 1, "1 话" },
        { "zh_Hans", "%n page(s)", 12, "12 页" },
        { "zh_Hant", "%n episode(s)", 12, "12 話" },
        { "zh_Hant", "%n page(s)", 1, "1 頁" },
    };
    AppTranslator translator;
    QCoreApplication::installTranslator(&translator);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key + " " + std::to_string(c.n));
        ASSERT_TRUE(translator.loadLanguage(QString::fromLatin1(c.language)));
        // As the screens ask: from QML, in the file's own context.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQml\nQtObject { property string text: qsTr(\"%1\", \"\", %2) }")
                              .arg(QString::fromLatin1(c.key))
                              .arg(c.n)
                              .toUtf8(),
            QUrl(QStringLiteral("qrc:/EpisodeCount.qml")));
        std::unique_ptr<QObject> shown(component.create());
        ASSERT_TRUE(shown) << component.errorString().toStdString();
        EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8(c.text));
    }
    QCoreApplication::removeTranslator(&translator);
}

TEST(StringCatalogue, TheTranslatorFindsAKeyWhateverTheCallersContext)
{
    AppTranslator translator;
    ASSERT_TRUE(translator.loadLanguage(QStringLiteral("zh_Hant")));
    EXPECT_TRUE(translator.loadedFiles().contains(QStringLiteral("app_zh_Hant.qm")));
    for (const char* context : { "Morvi", "RootView", "morvi::RootViewModel", "" })
        EXPECT_EQ(translator.translate(context, "Later"), QString::fromUtf8("稍後")) << context;
    EXPECT_TRUE(translator.translate("Morvi", "no such key anywhere").isNull());

    // Catalogues of a language that merely ends the same way are not loaded, and an unknown
    // language loads nothing (every key then shows its English source text).
    ASSERT_TRUE(translator.loadLanguage(QStringLiteral("en")));
    for (const QString& file : translator.loadedFiles())
        EXPECT_TRUE(file.endsWith(QStringLiteral("_en.qm"))) << file.toStdString();
    EXPECT_EQ(translator.translate("Anything", "Later"), QStringLiteral("Later"));
    EXPECT_FALSE(translator.loadLanguage(QStringLiteral("Hant")));
    EXPECT_TRUE(translator.isEmpty());
}

} // namespace
