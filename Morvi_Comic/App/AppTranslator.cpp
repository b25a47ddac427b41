/*
 * Presents several compiled catalogues of one language as a single translator. loadLanguage picks
 * files by their name's suffix and keeps those that load; translate then asks them in file-name
 * order until one knows the key.
 */
#include "Morvi_Comic/App/AppTranslator.h"

#include <QDir>

namespace morvi {

AppTranslator::AppTranslator(QString directory, QObject* parent)
    : QTranslator(parent)
    , m_directory(std::move(directory))
{
}

AppTranslator::~AppTranslator() = default;

bool AppTranslator::loadLanguage(const QString& language)
{
    m_catalogues.clear();
    m_files.clear();
    m_language = language;
    const QString suffix = QLatin1Char('_') + language + QStringLiteral(".qm");
    const QDir dir(m_directory);
    const QStringList names = dir.entryList({ QStringLiteral("*.qm") }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // "app_zh_Hans.qm" belongs to zh_Hans, never to a language that merely ends the same way.
        if (!name.endsWith(suffix))
            continue;
        const QString area = name.left(name.size() - suffix.size());
        // For "zh_Hans", "app_zh_Hans.qm" leaves "app" and is taken. For a language "Hans" it
        // would leave "app_zh", and the underscore rules it out.
        if (area.isEmpty() || area.contains(QLatin1Char('_')))
            continue;
        auto catalogue = std::make_unique<QTranslator>();
        if (catalogue->load(dir.filePath(name))) {
            m_catalogues.push_back(std::move(catalogue));
            m_files.append(name);
        }
    }
    return !m_catalogues.empty();
}

QString AppTranslator::translate(const char*, const char* sourceText, const char* disambiguation, int n) const
{
    for (const auto& catalogue : m_catalogues) {
        const QString text = catalogue->translate(context, sourceText, disambiguation, n);
        // Null means this catalogue lacks the key. When two hold it, the first by file name wins.
        if (!text.isNull())
            return text;
    }
    return {};
}

} // namespace morvi
