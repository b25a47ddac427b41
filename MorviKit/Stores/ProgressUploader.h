#pragma once

// Sends the reading positions the device keeps to the service, for readers that may be gone by
// the time the service answers: a reader hands its last position over and closes at once.
//
// One send per comic and account is on the network at a time. The same position asked again
// while it is on its way (a reader closed and reopened while the service is slow) is not sent
// again; a newer one goes right after it. A position goes out only while its own account is the
// one signed in; otherwise, and when a send fails, it stays pending on the device, and the next
// sign-in of its account (or start in it) or opening of the comic sends it. Closing the uploader (the app tearing down) ends every send's
// continuation before anything it would touch is freed.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/WaitQueue.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class ReadingHistoryServiceProtocol;

class ProgressUploader final {
public:
    /// `signedInAccount` names the account signed in now ("" for none); absent: the store's
    /// account always is.
    explicit ProgressUploader(std::shared_ptr<ReadingHistoryServiceProtocol> service,
        std::function<QString()> signedInAccount = {});
    ~ProgressUploader();
    ProgressUploader(const ProgressUploader&) = delete;
    ProgressUploader& operator=(const ProgressUploader&) = delete;

    /// Sends `progress`, which `store` holds for its account. Ends once the service has it, the
    /// send failed, or it was not sent (see above). Never throws.
    QCoro::Task<> send(ReadingProgressStore store, ReadingProgressStore::Progress progress);

    /// Sends every position `store` holds that the service has not acknowledged (see send()).
    void sendUnsent(const ReadingProgressStore& store);

    /// Nothing more is sent, and no send on its way touches a store after this.
    void close();

    /// Sends on the network now.
    int sendsOnTheWay() const { return int(m_lanes.size()); }

private:
    struct Lane {
        ReadingProgressStore::Progress sending;
        /// The same position saved again while on its way: acknowledged with it.
        std::optional<ReadingProgressStore::Progress> alsoAcknowledges;
        std::optional<ReadingProgressStore::Progress> next;
        WaitQueue<bool> done;
    };

    static bool samePosition(const ReadingProgressStore::Progress& a, const ReadingProgressStore::Progress& b);

    std::shared_ptr<ReadingHistoryServiceProtocol> m_service;
    std::function<QString()> m_signedInAccount;
    QHash<QString, std::shared_ptr<Lane>> m_lanes; // by account and comic
    bool m_closed = false;
    Generation m_lifetime;
};

} // namespace morvi
