#include "MorviKit/Session/KeychainService.h"

#include <QCoroSignal>
#include <QMetaObject>

#include <qt6keychain/keychain.h>

#include <memory>

namespace morvi {

const char* KeychainError::what() const noexcept
{
    switch (m_kind) {
    case Kind::SaveFailed: return "KeychainError.saveFailed";
    case Kind::ReadFailed: return "KeychainError.readFailed";
    case Kind::DeleteFailed: return "KeychainError.deleteFailed";
    }
    return "KeychainError";
}

KeychainError::Cause KeychainError::cause() const
{
    // The status is QtKeychain's error code (statusOf below). Over the Secret Service, a store that
    // is not running, or a session bus that is missing, comes back as OtherError: the library's
    // own error then is a D-Bus one, which QtKeychain does not tell apart. A locked collection is
    // AccessDenied.
    switch (m_status) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Cause::NoStore;
    case QKeychain::OtherError:
        return Cause::NotAnswering;
    case QKeychain::AccessDenied:
        return Cause::Locked;
    case QKeychain::AccessDeniedByUser:
        return Cause::Refused;
    default:
        return Cause::Other;
    }
}

namespace {

template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& serviceName, const QString& key)
{
    auto job = std::make_unique<JobType>(serviceName);
    // The job is ours: its result is read after `finished`, so it must not delete itself.
    job->setAutoDelete(false);
    // Never a plain-text file in place of the secret store.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

/// Starts the job only once the awaiter is connected to `finished`, so a job that fails at once
/// (no backend at all) cannot finish before anyone listens.
QCoro::Task<void> run(QKeychain::Job* job)
{
    QMetaObject::invokeMethod(job, [job] { job->start(); }, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

/// QtKeychain's error is the store's status code: 0 for success, the enum's value otherwise.
qint32 statusOf(const QKeychain::Job& job)
{
    return static_cast<qint32>(job.error());
}

} // namespace

QCoro::Task<void> KeychainService::remove(QString key)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw KeychainError::deleteFailed(statusOf(*job));
}

QCoro::Task<void> KeychainService::save(QString key, QByteArray data)
{
    const QString serviceName = m_serviceName; // `this` is not touched after the first await
    // Always delete, then add: an add alone may leave a second item under the same key when the
    // stored one differs in attributes the lookup does not use.
    co_await remove(key);
    const auto job = makeJob<QKeychain::WritePasswordJob>(serviceName, key);
    job->setBinaryData(data);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw KeychainError::saveFailed(statusOf(*job));
}

QCoro::Task<std::optional<QByteArray>> KeychainService::read(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw KeychainError::readFailed(statusOf(*job));
    co_return job->binaryData();
}

} // namespace morvi
