/*
 * Loads one ranking at a time for the chosen tab and window and publishes rows, loading flag and
 * error text to QML. The plain setters only record a choice and signal a real change;
 * chooseWindow() and chooseTab() also start a load. loadTask() reads the choice when it starts,
 * and its ticket makes any earlier load's reply obsolete.
 */
#include "Morvi_Comic/Home/LeaderboardViewModel.h"

#include "MorviKit/Records/EnumStrings.h"
#include "MorviKit/Services/EngagementServiceProtocol.h"

#include <QCoreApplication>

namespace morvi {

namespace {

const char* const rankingsFailed = QT_TRANSLATE_NOOP("Morvi", "Failed to load rankings.");

} // namespace

LeaderboardViewModel::LeaderboardViewModel(std::shared_ptr<EngagementServiceProtocol> engagementService,
    QObject* parent)
    : QObject(parent)
    , m_engagementService(std::move(engagementService))
    , m_comicsModel(new HomeComicListModel(HomeComicRail::rankings, this))
{
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        if (m_error)
            Q_EMIT errorChanged();
    });
}

LeaderboardViewModel::~LeaderboardViewModel() = default;

void LeaderboardViewModel::setWindow(TimeWindow window)
{
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void LeaderboardViewModel::setWindowIndex(int index)
{
    // windowIndex() reports the enum's numeric value while this looks the index up in allCases, so
    // both must keep the same order for a written index to read back unchanged.
    const auto windows = allCases<TimeWindow>();
    if (index < 0 || index >= int(windows.size()))
        return;
    setWindow(windows[index]);
}

void LeaderboardViewModel::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

QString LeaderboardViewModel::tabRawValue() const
{
    return m_tab == Tab::reads ? QStringLiteral("reads") : QStringLiteral("bookmarks");
}

std::optional<LeaderboardViewModel::Tab> LeaderboardViewModel::tabFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("reads"))
        return Tab::reads;
    if (raw == QLatin1String("bookmarks"))
        return Tab::bookmarks;
    return std::nullopt;
}

void LeaderboardViewModel::setTabRawValue(const QString& raw)
{
    // An unknown name leaves the current tab as it is and emits nothing.
    if (const auto tab = tabFromRawValue(raw))
        setTab(*tab);
}

void LeaderboardViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void LeaderboardViewModel::setError(ErrorText error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void LeaderboardViewModel::setComics(QList<Comic> comics)
{
    m_comics = std::move(comics);
    m_comicsModel->setComics(m_comics);
}

QCoro::Task<void> LeaderboardViewModel::loadTask()
{
    // A newer load (another tab or window, a refresh) replaces this one: its reply is dropped and
    // the loading flag stays up until the newest load ends.
    auto ticket = m_loads.next();
    setLoading(true);
    // Clears the previous failure at once, while the old rows stay until the reply or a failure
    // replaces them.
    setError({});
    const Tab tab = m_tab;
    const TimeWindow window = m_window;
    try {
        // Thrown inside the try so that a missing service ends like a failed request; the catch
        // shows its own text, not this one.
        if (!m_engagementService)
            throw APIError::networkError(QStringLiteral("No ranking service"));
        auto task = tab == Tab::reads ? m_engagementService->getLeaderboard(window)
                                      : m_engagementService->getBookmarkLeaderboard(window);
        auto data = co_await guarded(ticket, std::move(task));
        if (!data)
            co_return;
        // The rows go in before the flag drops, so the end of loading is never signalled over the
        // old list.
        setComics(std::move(data->comics));
        setLoading(false);
    } catch (...) {
        setError(ErrorText(rankingsFailed));
        // A failure empties the list, which also makes loadIfEmpty() try again the next time the
        // screen appears.
        setComics({});
        setLoading(false);
    }
}

void LeaderboardViewModel::load()
{
    [](LeaderboardViewModel* self) -> QCoro::Task<void> { co_await self->loadTask(); }(this);
}

void LeaderboardViewModel::loadIfEmpty()
{
    // A ranking that loaded without comics counts as empty too and is asked for again.
    if (m_comics.isEmpty())
        load();
}

void LeaderboardViewModel::chooseWindow(int index)
{
    // An index out of range changes nothing, yet the load still runs for the window already set.
    setWindowIndex(index);
    load();
}

void LeaderboardViewModel::chooseTab(const QString& raw)
{
    setTabRawValue(raw);
    load();
}

} // namespace morvi
