#pragma once

// The app's one string catalogue. Every message lives under the context "Morvi" with its English
// text as the key, in as many compiled catalogues per language as there are areas
// ("app_zh_Hans.qm", "account_zh_Hans.qm", ...). Qt asks with the caller's context (QML's qsTr
// passes the file name, tr() the class name); this translator ignores it, so a key means the same
// text wherever it is used.

#include <QString>
#include <QTranslator>

#include <memory>
#include <vector>

namespace morvi {

class AppTranslator final : public QTranslator {
    Q_OBJECT
public:
    static constexpr const char* context = "Morvi";

    /// `directory` holds the compiled catalogues; the app's are built into the resources.
    explicit AppTranslator(QString directory = QStringLiteral(":/i18n"), QObject* parent = nullptr);
    ~AppTranslator() override;

    /// Loads every catalogue of `language` ("en", "zh_Hans", "zh_Hant"), replacing the previous
    /// language's. False when none was found (every key then shows its English source text).
    bool loadLanguage(const QString& language);
    QString language() const { return m_language; }
    QStringList loadedFiles() const { return m_files; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
        int n = -1) const override;
    bool isEmpty() const override { return m_catalogues.empty(); }

private:
    QString m_directory;
    QString m_language;
    QStringList m_files;
    std::vector<std::unique_ptr<QTranslator>> m_catalogues;
};

} // namespace morvi
