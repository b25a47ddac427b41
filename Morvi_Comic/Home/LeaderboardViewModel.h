#pragma once

// The rankings: the comics most read or most bookmarked over the last day, week or month, one
// request per load and the whole reply shown (the rank is the position). Choosing another ranking
// or window keeps the rows on screen until the new list arrives; a reply for a choice that has
// been replaced since is dropped, so a late "most read" list never shows under "Most Bookmarked".

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Leaderboards.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Home/HomeModels.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace morvi {

class EngagementServiceProtocol;

class LeaderboardViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the shell")
    /// The window as its position in Last 24 Hours, Last 7 Days, Last 30 Days.
    Q_PROPERTY(int window READ windowIndex WRITE setWindowIndex NOTIFY windowChanged FINAL)
    /// "reads" or "bookmarks".
    Q_PROPERTY(QString tab READ tabRawValue WRITE setTabRawValue NOTIFY tabChanged FINAL)
    Q_PROPERTY(morvi::HomeComicListModel* comics READ comicsModel CONSTANT FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
    /// The failure text of the last load in the app's language; empty after a success.
    Q_PROPERTY(QString error READ errorMessage NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged FINAL)

public:
    enum class Tab { reads, bookmarks };

    explicit LeaderboardViewModel(std::shared_ptr<EngagementServiceProtocol> engagementService,
        QObject* parent = nullptr);
    ~LeaderboardViewModel() override;

    TimeWindow window() const { return m_window; }
    void setWindow(TimeWindow window);
    int windowIndex() const { return static_cast<int>(m_window); }
    void setWindowIndex(int index);
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QString tabRawValue() const;
    void setTabRawValue(const QString& raw);
    static std::optional<Tab> tabFromRawValue(const QString& raw);

    const QList<Comic>& comics() const { return m_comics; }
    HomeComicListModel* comicsModel() const { return m_comicsModel; }
    bool isLoading() const { return m_isLoading; }
    const ErrorText& error() const { return m_error; }
    QString errorMessage() const { return m_error.text(); }
    bool hasError() const { return !m_error.isNull(); }

    /// The ranking of the current tab and window; never throws.
    QCoro::Task<void> loadTask();

    Q_INVOKABLE void load();
    /// The screen's appearance: a load only while nothing is listed.
    Q_INVOKABLE void loadIfEmpty();
    /// A choice in the menu or the picker: set, then load, also when it was already chosen.
    Q_INVOKABLE void chooseWindow(int index);
    Q_INVOKABLE void chooseTab(const QString& raw);

Q_SIGNALS:
    void windowChanged();
    void tabChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    void setLoading(bool loading);
    void setError(ErrorText error);
    void setComics(QList<Comic> comics);

    std::shared_ptr<EngagementServiceProtocol> m_engagementService;
    Generation m_loads;
    TimeWindow m_window = TimeWindow::last24h;
    Tab m_tab = Tab::reads;
    QList<Comic> m_comics;
    bool m_isLoading = false;
    ErrorText m_error;
    HomeComicListModel* m_comicsModel;
};

} // namespace morvi
