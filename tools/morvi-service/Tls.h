#pragma once

// The stand-in's TLS: a private certificate authority and the server certificate it signs, made
// on first start and kept in the data folder (a temporary folder gets new ones each run), and on
// request listeners whose certificates are wrong in one way each, for the client's refusals.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace tls {

using Context = std::shared_ptr<SSL_CTX>;

// What is wrong with a faulty listener's certificate, or with its handshake.
enum class Fault {
    Untrusted,   // signed by an authority the client was never given
    SelfSigned,  // the server's certificate signs itself
    Expired,
    NotYetValid,
    WrongHost,   // valid, for another host name
    Handshake,   // no certificate at all: the server offers only TLS 1.0
};

struct FaultyIdentity
{
    Fault fault;
    const char* name; // as --print-config names its listener
};
const std::vector<FaultyIdentity>& faults();

class Authority
{
public:
    // Reads the authority and server certificate kept in `directory`, or makes and keeps new
    // ones when they are missing, unreadable, about to expire or do not belong together.
    static std::optional<Authority> prepare(const QString& directory, QString* error);

    QString caFile() const { return m_caFile; }
    // Serves the server certificate for 127.0.0.1, ::1 and localhost.
    Context serverContext() const { return m_serverContext; }
    // A listener's context whose certificate (or handshake) is wrong as `fault` says.
    Context faultyContext(Fault fault, QString* error) const;

private:
    struct Keys;
    QString m_caFile;
    std::shared_ptr<Keys> m_keys;
    Context m_serverContext;
};

} // namespace tls
