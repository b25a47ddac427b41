#pragma once

// The page behind a comic link in a comment: it holds the tapped short code, looks up the comic
// id once, and then shows the ordinary comic page for it. A failed lookup says why and offers a
// retry; a code the service does not know says the comic was not found, with no retry (asking
// again cannot find it).

#include "MorviKit/Core/Guard.h"
#include "Morvi_Comic/Common/ErrorText.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace morvi {

class ComicServiceProtocol;

class LinkedComicResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the comic service by the screen factory")
    Q_PROPERTY(QString comicReference READ comicReference CONSTANT)
    Q_PROPERTY(bool isResolved READ isResolved NOTIFY resolvedComicIdChanged)
    Q_PROPERTY(QString resolvedComicId READ resolvedComicIdText NOTIFY resolvedComicIdChanged)
    Q_PROPERTY(bool failedToResolve READ failedToResolve NOTIFY failedToResolveChanged)
    /// Why the last lookup failed, in the app's language.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failedToResolveChanged)
    /// Whether asking again may help: not for a code the service does not know.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY failedToResolveChanged)

public:
    LinkedComicResolver(QString comicReference, std::shared_ptr<ComicServiceProtocol> comicService,
        QObject* parent = nullptr);
    ~LinkedComicResolver() override;

    const QString& comicReference() const { return m_comicReference; }
    const std::optional<QString>& resolvedComicId() const { return m_resolvedComicId; }
    QString resolvedComicIdText() const { return m_resolvedComicId.value_or(QString()); }
    bool isResolved() const { return m_resolvedComicId.has_value(); }
    bool failedToResolve() const { return m_failedToResolve; }
    QString failureText() const { return m_failure.text(); }
    bool canRetry() const { return !m_notFound; }

    /// Looks the reference up; without `force` nothing happens once an id is known (coming back
    /// to the page) or while a lookup runs (the page appearing as it is pushed), so one opening
    /// asks once. A reference that is not a short code is the id itself, with no request.
    QCoro::Task<void> resolve(bool force);
    Q_INVOKABLE void startResolve(bool force) { (void)resolve(force); }

Q_SIGNALS:
    void resolvedComicIdChanged();
    void failedToResolveChanged();

private:
    void setFailed(bool failed);

    const QString m_comicReference;
    const std::shared_ptr<ComicServiceProtocol> m_comicService;
    std::optional<QString> m_resolvedComicId;
    bool m_failedToResolve = false;
    ErrorText m_failure;
    bool m_notFound = false;
    bool m_isResolving = false;
    morvi::Generation m_generation;
};

} // namespace morvi
