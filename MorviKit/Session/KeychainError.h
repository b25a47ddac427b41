#pragma once

// The secure store's only error. It carries the store's status code and no text, so nothing
// about the item (or its value) can leak into a message.

#include <QtGlobal>

#include <exception>

namespace morvi {

class KeychainError : public std::exception {
public:
    enum class Kind { SaveFailed, ReadFailed, DeleteFailed };

    static KeychainError saveFailed(qint32 status) { return { Kind::SaveFailed, status }; }
    static KeychainError readFailed(qint32 status) { return { Kind::ReadFailed, status }; }
    static KeychainError deleteFailed(qint32 status) { return { Kind::DeleteFailed, status }; }

    Kind kind() const { return m_kind; }
    /// The status code of the failed call, as the store reported it.
    qint32 status() const { return m_status; }

    /// Why the store failed, as far as its status code tells, so a message can say what to do.
    enum class Cause {
        NoStore, ///< no secure store exists on this system
        NotAnswering, ///< the store could not be reached (not running, no session bus)
        Locked, ///< the keyring is locked
        Refused, ///< the user refused access when asked
        Other,
    };
    Cause cause() const;

    bool operator==(const KeychainError& other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status;
    }

    const char* what() const noexcept override;

private:
    KeychainError(Kind kind, qint32 status) : m_kind(kind), m_status(status) { }

    Kind m_kind;
    qint32 m_status;
};

} // namespace morvi
