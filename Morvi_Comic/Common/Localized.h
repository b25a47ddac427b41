#pragma once

// The shared texts and formats as QML reaches them: `Localized.format("Page %1 of %2", [a, b])`,
// `Localized.relativeTime(comment.createdAt)`, `Localized.compactNumber(comic.totalLikes)`,
// `Localized.languageNames(comic.languages)`, `Localized.badgeItems(categories, tags)`.
//
// Bindings that call these read `Localized.revision` too, so they are evaluated again when the
// app's language changes: `text: Localized.revision, Localized.format(…)`.

#include "Morvi_Comic/Common/ComicMetadata.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace morvi {

class Localized : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit Localized(QObject* parent = nullptr);

    int revision() const { return m_revision; }
    /// Tests fix the moment relative times count from.
    void setClock(Clock clock);

    /// The key's text in the app's language (the catalogues of the app's locale first).
    Q_INVOKABLE QString string(const QString& key) const;
    /// The key's text filled with `arguments` (see TextFormat.h), numbers for the app's locale.
    Q_INVOKABLE QString format(const QString& key, const QVariantList& arguments) const;
    /// A count in compact notation for the desktop's locale.
    Q_INVOKABLE QString compactNumber(double value) const;
    /// A service timestamp relative to now in the app's language; empty when it is no timestamp.
    Q_INVOKABLE QString relativeTime(const QString& timestamp) const;
    /// A comment's timestamp relative to now in the app's language, read as comment cells read
    /// it (see CommentCellRules.h); empty when it is no timestamp.
    Q_INVOKABLE QString commentTime(const QString& timestamp) const;
    Q_INVOKABLE QString languageName(const QString& code) const;
    Q_INVOKABLE QStringList languageNames(const QStringList& codes) const;
    /// Chips of a comic: categories first, then tags (comicListMetadataBadgeItem values).
    Q_INVOKABLE QVariantList badgeItems(const QStringList& categories, const QStringList& tags) const;

Q_SIGNALS:
    void revisionChanged();

private:
    Clock m_clock;
    int m_revision = 0;
};

} // namespace morvi
