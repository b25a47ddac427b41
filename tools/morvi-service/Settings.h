#pragma once

#include <QString>

#include <atomic>
#include <optional>

// What the app-update check answers.
enum class AppUpdateMode { None, Optional, Force };

std::optional<AppUpdateMode> appUpdateModeFromString(const QString& text);
QString appUpdateModeName(AppUpdateMode mode);

// When the bookmark and folder lists send totalCount as a JSON text instead of a number, as
// the real service sometimes does: on every other page (alternate), always or never.
enum class CountAsText { Alternate, Always, Never };

std::optional<CountAsText> countAsTextFromString(const QString& text);
QString countAsTextName(CountAsText mode);

// Behaviour that the command line sets and the admin interface may change while running.
class RuntimeSettings
{
public:
    RuntimeSettings(qint64 avatarDelayMs, AppUpdateMode appUpdate)
        : m_avatarDelayMs(avatarDelayMs)
        , m_appUpdate(appUpdate)
    {
    }

    qint64 avatarDelayMs() const { return m_avatarDelayMs.load(); }
    void setAvatarDelayMs(qint64 ms) { m_avatarDelayMs.store(ms); }

    AppUpdateMode appUpdate() const { return m_appUpdate.load(); }
    void setAppUpdate(AppUpdateMode mode) { m_appUpdate.store(mode); }

    CountAsText countAsText() const { return m_countAsText.load(); }
    void setCountAsText(CountAsText mode) { m_countAsText.store(mode); }

    // The rows of the strip pages drawn taller than any renderer's texture; 0: none are.
    int tallPageHeight() const { return m_tallPageHeight.load(); }
    void setTallPageHeight(int rows) { m_tallPageHeight.store(rows); }

private:
    std::atomic<qint64> m_avatarDelayMs;
    std::atomic<AppUpdateMode> m_appUpdate;
    std::atomic<CountAsText> m_countAsText{CountAsText::Alternate};
    std::atomic<int> m_tallPageHeight{0};
};
