#include "Morvi_Comic/Common/LocalizedString.h"

#include <QCoreApplication>
#include <QDir>

namespace morvi {

namespace {

bool writtenInSeveralScripts(QLocale::Language language)
{
    // Several scripts where the likely script differs between the places the language is spoken
    // (Chinese: Hans in China, Hant in Taiwan); a rare script of a single place does not count.
    static QHash<int, bool> known;
    const auto found = known.constFind(int(language));
    if (found != known.cend())
        return *found;
    QSet<int> scripts;
    for (const QLocale& locale : QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory))
        scripts.insert(int(QLocale(language, QLocale::AnyScript, locale.territory()).script()));
    const bool several = scripts.size() > 1;
    known.insert(int(language), several);
    return several;
}

} // namespace

LocaleComponents LocaleComponents::of(const QLocale& locale)
{
    LocaleComponents out;
    const QLocale::Language language = locale.language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return out;
    out.languageCode = QLocale::languageToCode(language);
    if (writtenInSeveralScripts(language) && locale.script() != QLocale::AnyScript)
        out.script = QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        out.region = QLocale::territoryToCode(locale.territory());
    out.identifier = out.languageCode;
    if (!out.script.isEmpty())
        out.identifier += QLatin1Char('-') + out.script;
    if (!out.region.isEmpty())
        out.identifier += QLatin1Char('_') + out.region;
    return out;
}

QStringList localizedStringCandidates(const LocaleComponents& locale)
{
    QStringList candidates;
    auto add = [&candidates](const QString& name) {
        if (!name.isEmpty() && !candidates.contains(name))
            candidates.append(name);
    };
    add(QString(locale.identifier).replace(QLatin1Char('_'), QLatin1Char('-')));
    if (!locale.languageCode.isEmpty()) {
        if (!locale.script.isEmpty())
            add(locale.languageCode + QLatin1Char('-') + locale.script);
        if (!locale.region.isEmpty())
            add(locale.languageCode + QLatin1Char('-') + locale.region);
        add(locale.languageCode);
    }
    return candidates;
}

StringBundle::StringBundle(QString directory)
    : m_directory(std::move(directory))
{
}

StringBundle::~StringBundle() = default;

StringBundle& StringBundle::main()
{
    static StringBundle bundle;
    return bundle;
}

const StringBundle::Folder& StringBundle::folder(const QString& name) const
{
    auto found = m_folders.constFind(name);
    if (found != m_folders.cend())
        return **found;
    auto folder = std::make_shared<Folder>();
    // "zh-Hant" is the files "<area>_zh_Hant.qm"; an area name has no underscore, so the files of
    // "zh_Hant_TW" never count as "zh_Hant" or the other way round.
    const QString suffix = QLatin1Char('_') + QString(name).replace(QLatin1Char('-'), QLatin1Char('_')) + QStringLiteral(".qm");
    const QDir dir(m_directory);
    for (const QString& file : dir.entryList({ QStringLiteral("*.qm") }, QDir::Files, QDir::Name)) {
        if (!file.endsWith(suffix))
            continue;
        const QString area = file.left(file.size() - suffix.size());
        if (area.isEmpty() || area.contains(QLatin1Char('_')))
            continue;
        auto catalogue = std::make_unique<QTranslator>();
        if (catalogue->load(dir.filePath(file)))
            folder->catalogues.push_back(std::move(catalogue));
    }
    m_folders.insert(name, folder);
    return *folder;
}

std::optional<QString> StringBundle::lookup(const QString& folderName, const QString& key) const
{
    const QByteArray utf8 = key.toUtf8();
    for (const auto& catalogue : folder(folderName).catalogues) {
        // A missing key comes back null, which plays the part of the "missing" sentinel.
        const QString text = catalogue->translate("Morvi", utf8.constData());
        if (!text.isNull())
            return text;
    }
    return std::nullopt;
}

QString localizedString(const QString& key, const QLocale& locale, const StringBundle& bundle)
{
    for (const QString& candidate : localizedStringCandidates(locale)) {
        if (std::optional<QString> text = bundle.lookup(candidate, key))
            return *text;
    }
    // The app's own lookup: its installed language, else the key itself.
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("Morvi", utf8.constData());
}

} // namespace morvi
