#pragma once

// The uploader page: the comics one uploader published, 20 at a time, in the order picked from
// the menu, under a header that shrinks and fades as the list scrolls up. It loads only when it
// is shown empty; a refresh and a sort choice empty the list at once.

#include "Morvi_Comic/ComicLists/ComicRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace morvi {

/// The header at one scroll position: p = offset / threshold clamped to 0…1 (0 for a threshold
/// of 0 or less); the header 180 − 160p high, the avatar 72(1 − 0.8p) at opacity 1 − p, the
/// username padded (1 − p) × 16 below, the bar title at opacity (p − 0.7) / 0.3 clamped to 0…1.
struct KnightHeaderLayout {
    double progress = 0;
    double headerHeight = 180;
    double avatarSide = 72;
    double avatarOpacity = 1;
    double usernameBottomPadding = 16;
    double titleOpacity = 0;
};
KnightHeaderLayout knightHeaderLayout(double scrollOffset, double collapseThreshold = 100, double avatarFullSize = 72);

/// Rows but the last carry a divider; the last one only while the next page loads (it then
/// separates the row from the spinner).
bool knightRowShowsDivider(int index, int count, bool isLoadingMore);

// The base is named with its namespace: Qt 6.4's QML type registrar does not resolve a base class
// name inside a namespace, and QML's tools would not see the inherited properties.
class KnightComicsViewModel : public morvi::ComicRowsModel {
    Q_OBJECT
    QML_ELEMENT
    /// The uploader as the comic page hands it on: { id, displayName, username, avatarUrl }.
    Q_PROPERTY(QVariantMap creator READ creator WRITE setCreator NOTIFY creatorChanged)
    Q_PROPERTY(QString creatorId READ creatorId NOTIFY creatorChanged)
    /// How far the list content lies above its top (negative while pulled down).
    Q_PROPERTY(double scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY headerChanged)
    Q_PROPERTY(double headerHeight READ headerHeight NOTIFY headerChanged)
    Q_PROPERTY(double avatarSide READ avatarSide NOTIFY headerChanged)
    Q_PROPERTY(double avatarOpacity READ avatarOpacity NOTIFY headerChanged)
    Q_PROPERTY(double usernameBottomPadding READ usernameBottomPadding NOTIFY headerChanged)
    Q_PROPERTY(double titleOpacity READ titleOpacity NOTIFY headerChanged)

public:
    static constexpr double collapseThreshold = 100;
    static constexpr double avatarFullSize = 72;

    explicit KnightComicsViewModel(QObject* parent = nullptr);

    QVariantMap creator() const { return m_creator; }
    void setCreator(const QVariantMap& creator);
    QString creatorId() const { return m_creator.value(QStringLiteral("id")).toString(); }

    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);
    double headerHeight() const { return m_header.headerHeight; }
    double avatarSide() const { return m_header.avatarSide; }
    double avatarOpacity() const { return m_header.avatarOpacity; }
    double usernameBottomPadding() const { return m_header.usernameBottomPadding; }
    double titleOpacity() const { return m_header.titleOpacity; }

    Q_INVOKABLE bool showsDivider(int index) const { return knightRowShowsDivider(index, itemCount(), isLoadingMore()); }

    QCoro::Task<void> refreshList() override { return reloadFirstPage(); }

Q_SIGNALS:
    void creatorChanged();
    void headerChanged();

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;

private:
    QVariantMap m_creator;
    double m_scrollOffset = 0;
    KnightHeaderLayout m_header;
};

} // namespace morvi
