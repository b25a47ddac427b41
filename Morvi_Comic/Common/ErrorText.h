#pragma once

// The app-wide texts for failures. A failure is remembered as its catalogue key (and arguments),
// never as a finished text, and is put into words when it is shown, so a message already on
// screen follows a change of the app's language.

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Session/KeychainError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>

namespace morvi {

/// A text of the app's catalogue ("Morvi" context) kept as its key; `text()` looks it up in the
/// app's current language. Arguments fill %1, %2 … after the lookup, so data is never part of a
/// key or a format.
class ErrorText {
public:
    ErrorText() = default;
    /// `key` is the English text of the catalogue (declare it with QT_TRANSLATE_NOOP("Morvi", …)).
    explicit ErrorText(const char* key, QStringList arguments = {})
        : m_key(key)
        , m_arguments(std::move(arguments))
    {
    }

    bool isNull() const { return m_key.isEmpty(); }
    explicit operator bool() const { return !isNull(); }
    const QByteArray& key() const { return m_key; }
    const QStringList& arguments() const { return m_arguments; }

    /// The text in the app's language now; empty for a null ErrorText.
    QString text() const;

    bool operator==(const ErrorText&) const = default;

private:
    QByteArray m_key;
    QStringList m_arguments;
};

/// The shared text for a failed service call. Only the case counts: what the service said is
/// never shown.
ErrorText errorText(APIError::Kind kind);
/// The same, except that a refused secure connection says what was wrong with it.
ErrorText errorText(const APIError& error);
/// A refused secure connection: the certificate's fault, or a handshake that failed.
ErrorText errorText(TlsFault fault);
/// A secure-store failure: its cause and what the reader can do, never the bare status code.
ErrorText errorText(KeychainError::Cause cause);
/// Any failure: an APIError as above, a secure-store error by its cause, anything else a general
/// text.
ErrorText errorText(const std::exception_ptr& failure);

/// The text of the failed-action notice: what went wrong with a write the reader made (a like, a
/// bookmark, a folder, a comment), by the error's case. Unlike `errorText` it never speaks of
/// sign-in credentials: a refused change is not a wrong password.
ErrorText actionErrorText(APIError::Kind kind);
ErrorText actionErrorText(const std::exception_ptr& failure);

/// Why a load failed, by the error's case, for an error state or the failed-action notice: the
/// connection, the service, or a session that has ended. Only a 404 says that something is
/// missing, in the caller's words (`notFound`, e.g. "Comic not found."; a general text without
/// them); no other failure is ever worded as a missing thing.
ErrorText loadErrorText(APIError::Kind kind, const ErrorText& notFound = {});
ErrorText loadErrorText(const std::exception_ptr& failure, const ErrorText& notFound = {});

/// Whether a write that failed this way may have taken effect all the same: the connection gave
/// way (after the request may have gone out) or the service says the thing is already there or
/// already gone. Such a write is settled by asking the service, never by guessing.
bool isUnknownFate(APIError::Kind kind);
bool isUnknownFate(const std::exception_ptr& failure);
/// Whether the service answered the request, whatever it said (anything but a connection that
/// gave way): a write so answered is settled either way, and is never sent again.
bool serviceAnswered(const std::exception_ptr& failure);

/// The same, put into words at once (for texts built and shown in one go).
inline QString errorMessage(APIError::Kind kind) { return errorText(kind).text(); }
inline QString errorMessage(const APIError& error) { return errorText(error).text(); }
inline QString errorMessage(const std::exception_ptr& failure) { return errorText(failure).text(); }

/// Tells whoever shows a stored key that the app's language changed (a catalogue was installed
/// or removed), so a property that translates on reading can announce a new value.
class LanguageChangeNotifier final : public QObject {
    Q_OBJECT
public:
    static LanguageChangeNotifier* instance();

Q_SIGNALS:
    void languageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LanguageChangeNotifier();
};

} // namespace morvi
