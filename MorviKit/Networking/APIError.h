#pragma once

// The one error of every call to the service. Thrown from coroutines; `co_await` rethrows it.

#include <QString>

#include <exception>
#include <string>

namespace morvi {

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
    };

    static APIError badRequest(const QString& message) { return { Kind::BadRequest, message }; }
    static APIError conflict(const QString& message) { return { Kind::Conflict, message }; }
    static APIError networkError(const QString& text) { return { Kind::NetworkError, text }; }
    static APIError decodingError(const QString& text) { return { Kind::DecodingError, text }; }
    static APIError unauthorized() { return { Kind::Unauthorized, {} }; }
    static APIError notFound() { return { Kind::NotFound, {} }; }
    static APIError tooManyRequests() { return { Kind::TooManyRequests, {} }; }
    static APIError notModified() { return { Kind::NotModified, {} }; }
    /// `status` is the HTTP status when one arrived; it does not take part in equality.
    static APIError serverError(int status = 0)
    {
        APIError error { Kind::ServerError, {} };
        error.m_status = status;
        return error;
    }

    Kind kind() const { return m_kind; }
    /// The message or text of the four cases that carry one; empty for the others.
    QString text() const { return m_text; }
    bool hasText() const;
    /// For serverError: the HTTP status that caused it, 0 when unknown.
    int status() const { return m_status; }

    /// Same case and, for the cases with a text, the same text.
    bool operator==(const APIError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

    const char* what() const noexcept override { return m_what.c_str(); }

    static QString kindName(Kind kind);

private:
    APIError(Kind kind, const QString& text);

    Kind m_kind;
    QString m_text;
    int m_status = 0;
    std::string m_what;
};

} // namespace morvi
