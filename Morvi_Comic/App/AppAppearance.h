#pragma once

// Applies the appearance and the language to the whole interface at once: the theme drives the
// kit's colours, the language swaps the string catalogue and re-evaluates every translated text of
// the registered QML engines, without a restart.

#include "Morvi_Comic/App/AppTranslator.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QDBusConnection;
class QQmlEngine;

namespace morvi {

class DesktopColorScheme;
class LocaleManager;
class ThemeManager;

class AppAppearance final : public QObject {
    Q_OBJECT
public:
    /// Installs the catalogue of the current language and applies the current theme at once.
    AppAppearance(ThemeManager& theme, LocaleManager& locale, QString catalogueDirectory = QStringLiteral(":/i18n"),
        QObject* parent = nullptr);
    ~AppAppearance() override;

    /// The engine's translated texts follow every language switch from now on.
    void addEngine(QQmlEngine* engine);

    /// "System" follows the light/dark preference the desktop's settings portal on `bus` states,
    /// as it changes, from now on; the palette decides where no portal answers.
    void followDesktop(const QDBusConnection& bus);

    QString catalogueLanguage() const { return m_translator.language(); }
    const AppTranslator& translator() const { return m_translator; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void applyLanguage();

    ThemeManager& m_theme;
    LocaleManager& m_locale;
    AppTranslator m_translator;
    QList<QPointer<QQmlEngine>> m_engines;
    std::unique_ptr<DesktopColorScheme> m_desktop;
};

} // namespace morvi
