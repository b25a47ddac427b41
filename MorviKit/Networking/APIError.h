#pragma once

// The one error of every call to the service. Thrown from coroutines; `co_await` rethrows it.

#include <QString>

#include <exception>
#include <string>

namespace morvi {

/// Why a secure connection was refused. The request never left: a refusal happens during the
/// handshake, before a byte of the request is sent.
enum class TlsFault {
    Untrusted,   ///< signed by no authority the app trusts
    SelfSigned,  ///< the server's certificate signs itself
    Expired,
    NotYetValid,
    WrongHost,   ///< a valid certificate, for another host name
    Handshake,   ///< no secure connection could be agreed on at all
};

class APIError : public std::exception {
public:
    enum class Kind {
        BadRequest,
        Conflict,
        NetworkError,
        DecodingError,
        Unauthorized,
        NotFound,
        TooManyRequests,
        NotModified,
        ServerError,
        /// The service's certificate or handshake was refused; nothing was sent. Not worth an
        /// automatic retry: the same certificate is refused the same way.
        InsecureConnection,
    };

    static APIError badRequest(const QString& message) { return { Kind::BadRequest, message }; }
    static APIError conflict(const QString& message) { return { Kind::Conflict, message }; }
    static APIError networkError(const QString& text) { return { Kind::NetworkError, text }; }
    static APIError decodingError(const QString& text) { return { Kind::DecodingError, text }; }
    static APIError unauthorized() { return { Kind::Unauthorized, {} }; }
    static APIError notFound() { return { Kind::NotFound, {} }; }
    static APIError tooManyRequests() { return { Kind::TooManyRequests, {} }; }
    static APIError notModified() { return { Kind::NotModified, {} }; }
    static APIError insecureConnection(TlsFault fault)
    {
        APIError error { Kind::InsecureConnection, tlsFaultName(fault) };
        error.m_tlsFault = fault;
        return error;
    }
    /// `status` is the HTTP status when one arrived; it does not take part in equality.
    static APIError serverError(int status = 0)
    {
        APIError error { Kind::ServerError, {} };
        error.m_status = status;
        return error;
    }

    Kind kind() const { return m_kind; }
    /// The message or text of the cases that carry one (an insecure connection's is its fault's
    /// name); empty for the others.
    QString text() const { return m_text; }
    bool hasText() const;
    /// For serverError: the HTTP status that caused it, 0 when unknown.
    int status() const { return m_status; }
    /// For insecureConnection: what was wrong.
    TlsFault tlsFault() const { return m_tlsFault; }

    /// Same case and, for the cases with a text, the same text.
    bool operator==(const APIError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

    const char* what() const noexcept override { return m_what.c_str(); }

    static QString kindName(Kind kind);
    static QString tlsFaultName(TlsFault fault);

private:
    APIError(Kind kind, const QString& text);

    Kind m_kind;
    QString m_text;
    int m_status = 0;
    TlsFault m_tlsFault = TlsFault::Handshake;
    std::string m_what;
};

} // namespace morvi
