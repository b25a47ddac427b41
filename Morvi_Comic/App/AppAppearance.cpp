/*
 * Pushes the theme mode and the language into process-wide state: the colour and type kits, the
 * default QLocale, the application's translator and font, and the registered QML engines. Change
 * signals from the two managers lead to applyTheme and applyLanguage, which read the current value
 * again. The constructor runs both once, so addEngine only has to bring a new engine up to the
 * state already in force. Desktop changes come in through the event filter (locale) and
 * followDesktop (light or dark).
 */
#include "Morvi_Comic/App/AppAppearance.h"

#include "MorviUI/DesktopColorScheme.h"
#include "MorviUI/MorviColors.h"
#include "MorviUI/MorviTypography.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/ThemeManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>

namespace morvi {

namespace {

MorviColors::ThemeMode colorsMode(ThemeManager::Mode mode)
{
    switch (mode) {
    case ThemeManager::Mode::System: return MorviColors::ThemeMode::System;
    case ThemeManager::Mode::Light: return MorviColors::ThemeMode::Light;
    case ThemeManager::Mode::Dark: return MorviColors::ThemeMode::Dark;
    }
    return MorviColors::ThemeMode::System;
}

} // namespace

AppAppearance::AppAppearance(ThemeManager& theme, LocaleManager& locale, QString catalogueDirectory, QObject* parent)
    : QObject(parent)
    , m_theme(theme)
    , m_locale(locale)
    , m_translator(std::move(catalogueDirectory))
{
    connect(&m_theme, &ThemeManager::modeChanged, this, &AppAppearance::applyTheme);
    connect(&m_locale, &LocaleManager::localeChanged, this, &AppAppearance::applyLanguage);
    // The desktop's locale can change while the app runs; "System" follows it.
    QCoreApplication::instance()->installEventFilter(this);
    applyTheme();
    applyLanguage();
}

AppAppearance::~AppAppearance()
{
    // The colour kit is reached through a shared instance, so the preference passed on to it is
    // withdrawn here; without followDesktop there is none to withdraw.
    if (m_desktop)
        MorviColors::instance()->setDesktopPrefersDark(std::nullopt);
    QCoreApplication::removeTranslator(&m_translator);
}

void AppAppearance::addEngine(QQmlEngine* engine)
{
    if (!engine || m_engines.contains(engine))
        return;
    m_engines.append(engine);
    engine->setUiLanguage(m_locale.effectiveLocale().bcp47Name());
    engine->retranslate();
}

void AppAppearance::followDesktop(const QDBusConnection& bus)
{
    m_desktop = std::make_unique<DesktopColorScheme>(bus);
    connect(m_desktop.get(), &DesktopColorScheme::prefersDarkChanged, this,
        [this] { MorviColors::instance()->setDesktopPrefersDark(m_desktop->prefersDark()); });
}

bool AppAppearance::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, hence the test on
    // watched. A language the reader picked is left alone.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange
        && m_locale.locale() == LocaleManager::AppLocale::System)
        applyLanguage();
    return QObject::eventFilter(watched, event);
}

void AppAppearance::applyTheme()
{
    MorviColors::instance()->setThemeMode(colorsMode(m_theme.mode()));
}

void AppAppearance::applyLanguage()
{
    const QLocale locale = m_locale.effectiveLocale();
    // Set before the translator is swapped, so that handlers of the language-change event that
    // format with a default QLocale already get the new one.
    QLocale::setDefault(locale);
    // Reinstalling sends the language-change event, so widgets and engines that listen for it
    // pick the new catalogue up as well.
    QCoreApplication::removeTranslator(&m_translator);
    const QString language = LocaleManager::catalogueLanguage(locale);
    m_translator.loadLanguage(language);
    QCoreApplication::installTranslator(&m_translator);
    // Chinese is drawn in its own script's CJK face; text that names no style (a control's
    // label, a plain Text) takes the kit's face, with that choice, too.
    MorviTypography::setLanguage(language);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QFont kit = MorviTypography::body();
        // Starting from the current font keeps its size and weight; only the families and the
        // style strategy are replaced.
        QFont face = QGuiApplication::font();
        face.setFamilies(kit.families());
        face.setStyleStrategy(kit.styleStrategy());
        QGuiApplication::setFont(face);
    }
    // A destroyed engine leaves a null QPointer behind; dropping those first is what lets the loop
    // use each entry unchecked.
    m_engines.removeAll(nullptr);
    for (const QPointer<QQmlEngine>& engine : std::as_const(m_engines)) {
        engine->setUiLanguage(locale.bcp47Name());
        engine->retranslate();
    }
}

} // namespace morvi
