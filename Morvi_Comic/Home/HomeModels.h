#pragma once

// What the home feed and the rankings show, as QML reads it: a section's state, the comic rows of
// a rail or of the rankings, the continue-reading cards, and the rules the cards are drawn by.

#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/ReadingHistory.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace morvi {

/// What one home section shows. The continue-reading section never takes `Error`.
template <typename T>
struct SectionState {
    enum class Kind { Loaded, Error, Loading };
    Kind kind = Kind::Loading;
    QList<T> items; // when Loaded; may be empty
    ErrorText error; // when Error

    static SectionState loaded(QList<T> items) { return { Kind::Loaded, std::move(items), {} }; }
    static SectionState failed(ErrorText error) { return { Kind::Error, {}, std::move(error) }; }
    static SectionState loading() { return {}; }

    bool isLoaded() const { return kind == Kind::Loaded; }
    bool isLoading() const { return kind == Kind::Loading; }
    bool isError() const { return kind == Kind::Error; }
    bool operator==(const SectionState&) const = default;
};

/// The three comic rails of the feed; the raw value is part of each card's source id.
enum class HomeComicRail { forYou, latestUpdates, rankings };
QString railRawValue(HomeComicRail rail);

/// Where a comic card of the feed is: unique on the screen, so an opened page can grow out of the
/// card that was tapped even when the same comic sits in two rails or twice in one.
struct HomeComicTransitionSourceID {
    HomeComicRail rail = HomeComicRail::forYou;
    QString comicID;
    int occurrence = 0;

    QString text() const; // "rail:comicId:occurrence"
    bool operator==(const HomeComicTransitionSourceID&) const = default;
};

struct HomeComicTransitionEntry {
    Comic comic;
    HomeComicTransitionSourceID sourceID;
    bool operator==(const HomeComicTransitionEntry&) const = default;
};

/// The cards of one rail with their source ids; `counts` (comic id -> entries seen so far) is the
/// caller's, new and empty for each rail.
QList<HomeComicTransitionEntry> transitionEntries(const QList<Comic>& comics, QHash<QString, int>& counts,
    HomeComicRail rail);

/// The filled part of a continue-reading bar, 0 to 1: none below one page, full past the end.
double continueReadingFraction(qint64 pageIndex, qint64 totalPages);
/// The page shown to people (from 1); a page index that cannot grow stays as it is.
qint64 continueReadingPageNumber(qint64 pageIndex);

/// Comic rows of a rail or of the rankings. Setting the same comics again changes nothing, so a
/// rail the user scrolled keeps its place when a reload brings the same list.
class HomeComicListModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        ComicIdRole = Qt::UserRole + 1,
        TitleRole,
        AuthorsRole,
        AuthorsTextRole,
        ThumbnailUrlRole,
        CategoriesRole,
        TagsRole,
        RankRole,
        SourceIdRole,
    };

    explicit HomeComicListModel(HomeComicRail rail, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const QList<HomeComicTransitionEntry>& entries() const { return m_entries; }
    QList<Comic> comics() const;
    /// Resets only when the comics differ; the same comics in the same order update in place.
    void setComics(const QList<Comic>& comics);
    /// Number of model resets so far (what makes a list jump back to its start).
    int resetCount() const { return m_resets; }

Q_SIGNALS:
    void countChanged();

private:
    HomeComicRail m_rail;
    QList<HomeComicTransitionEntry> m_entries;
    int m_resets = 0;
};

/// The continue-reading cards: one per history entry that carries its comic.
class ContinueReadingModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        ComicIdRole,
        EpisodeIdRole,
        EpisodeOrderRole,
        PageNumberRole,
        TotalPagesRole,
        TitleRole,
        ThumbnailUrlRole,
        FractionRole,
    };

    explicit ContinueReadingModel(QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<ReadingHistoryItem>& items() const { return m_items; }
    void setItems(const QList<ReadingHistoryItem>& items);

Q_SIGNALS:
    void countChanged();

private:
    QList<ReadingHistoryItem> m_items;
};

/// One section of the feed as QML sees it: its state, its error text in the app's language, and
/// its rows (a HomeComicListModel or the ContinueReadingModel).
class HomeSection final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home view model")
    Q_PROPERTY(int state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isError READ isError NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged FINAL)
    Q_PROPERTY(QAbstractListModel* model READ model CONSTANT FINAL)

public:
    enum State { Loaded, Error, Loading };
    Q_ENUM(State)

    HomeSection(QAbstractListModel* model, QObject* parent = nullptr);

    int state() const { return m_state; }
    bool isLoading() const { return m_state == Loading; }
    bool isError() const { return m_state == Error; }
    bool isLoaded() const { return m_state == Loaded; }
    QString errorMessage() const { return m_error.text(); }
    QAbstractListModel* model() const { return m_model; }

    void setState(State state, ErrorText error = {});

Q_SIGNALS:
    void stateChanged();
    void errorMessageChanged();

private:
    QAbstractListModel* m_model;
    State m_state = Loading;
    ErrorText m_error;
};

} // namespace morvi
