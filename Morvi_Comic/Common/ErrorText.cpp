/*
 * Sorts failures into catalogue keys, which are translated only when ErrorText::text() is called.
 * The overloads taking an exception_ptr rethrow it to learn its type, then pass an APIError on by
 * its kind, or by its TLS fault where a secure connection was refused. Three families word the
 * same kinds differently: errorText for sign-in and general use, actionErrorText for writes,
 * loadErrorText for loads. Two predicates tell what a failed write means for its outcome, and
 * LanguageChangeNotifier signals when stored keys need to be read again.
 */
#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Session/KeychainError.h"
#include "MorviUI/CertificateRefusal.h"
#include "Morvi_Comic/Common/TextFormat.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace morvi {

// The key is translated first and the arguments are filled in afterwards, so the lookup sees the
// bare key. Without a translation Qt returns the key itself, which is the English text. A text
// without arguments does not pass through formatText.
QString ErrorText::text() const
{
    if (isNull())
        return {};
    const QString format = QCoreApplication::translate("Morvi", m_key.constData());
    if (m_arguments.isEmpty())
        return format;
    QList<FormatArgument> values;
    for (const QString& argument : m_arguments)
        values.append(argument);
    return formatText(format, values);
}

// The switch has no default, so a compiler can point out a kind added later. A kind that breaks
// out gets the general text at the end.
ErrorText errorText(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::BadRequest:
    case APIError::Kind::Unauthorized:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Invalid username or password."));
    case APIError::Kind::NetworkError:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Network error. Please check your connection."));
    case APIError::Kind::TooManyRequests:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Too many attempts. Please try again later."));
    case APIError::Kind::ServerError:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
    case APIError::Kind::InsecureConnection:
        // The kind alone does not carry the certificate's fault, so the handshake text stands in.
        // Callers holding the whole APIError get the exact fault through the overload below.
        return errorText(TlsFault::Handshake);
    case APIError::Kind::Conflict:
    case APIError::Kind::DecodingError:
    case APIError::Kind::NotFound:
    case APIError::Kind::NotModified:
        break;
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "An unexpected error occurred."));
}

// The key comes from certificateRefusalKey, so its wording is not declared here.
ErrorText errorText(TlsFault fault)
{
    return ErrorText(certificateRefusalKey(fault));
}

ErrorText errorText(const APIError& error)
{
    if (error.kind() == APIError::Kind::InsecureConnection)
        return errorText(error.tlsFault());
    return errorText(error.kind());
}

ErrorText errorText(KeychainError::Cause cause)
{
    // The cause and what to do about it; a bare status code helps nobody.
    switch (cause) {
    case KeychainError::Cause::NoStore:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi",
            "Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again."));
    case KeychainError::Cause::NotAnswering:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi",
            "Your sign-in could not be kept: secure storage did not answer. Start the desktop's secret service (such as GNOME Keyring), then try again."));
    case KeychainError::Cause::Locked:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi",
            "Your sign-in could not be kept: your keyring is locked. Unlock it, then try again."));
    case KeychainError::Cause::Refused:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi",
            "Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again."));
    case KeychainError::Cause::Other:
        break;
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi",
        "Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop's secret service."));
}

// Rethrowing is the way to get at the type inside an exception_ptr. A null pointer must not be
// rethrown, so it skips the throw and ends at the general text, as does an exception of another
// type.
ErrorText errorText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return errorText(error);
    } catch (const KeychainError& error) {
        return errorText(error.cause());
    } catch (...) {
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "The operation couldn't be completed."));
}

// Differs from errorText where the reader is already signed in: Unauthorized means an ended
// session, and BadRequest a refused change. The kinds that mean the same in both share errorText's
// wording.
ErrorText actionErrorText(APIError::Kind kind)
{
    switch (kind) {
    case APIError::Kind::NetworkError:
    case APIError::Kind::TooManyRequests:
    case APIError::Kind::InsecureConnection:
        return errorText(kind);
    case APIError::Kind::Unauthorized:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Your session has ended. Please sign in again."));
    case APIError::Kind::NotFound:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "This is no longer available."));
    case APIError::Kind::BadRequest:
    case APIError::Kind::Conflict:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "This change was not accepted."));
    case APIError::Kind::ServerError:
    case APIError::Kind::DecodingError:
    case APIError::Kind::NotModified:
        break;
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
}

ErrorText actionErrorText(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        // Passes the whole error on, because its kind alone would lose the TLS fault and give the
        // handshake text.
        if (error.kind() == APIError::Kind::InsecureConnection)
            return errorText(error);
        return actionErrorText(error.kind());
    } catch (...) {
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
}

// Unlike actionErrorText, a BadRequest or Conflict falls to the general text here, since a load
// changes nothing that could be refused.
ErrorText loadErrorText(APIError::Kind kind, const ErrorText& notFound)
{
    switch (kind) {
    case APIError::Kind::NetworkError:
    case APIError::Kind::TooManyRequests:
    case APIError::Kind::InsecureConnection:
        return errorText(kind);
    case APIError::Kind::Unauthorized:
        return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Your session has ended. Please sign in again."));
    case APIError::Kind::NotFound:
        // A null `notFound`, the default argument, tests false and gives way to the general
        // wording.
        return notFound ? notFound : ErrorText(QT_TRANSLATE_NOOP("Morvi", "This is no longer available."));
    case APIError::Kind::BadRequest:
    case APIError::Kind::Conflict:
    case APIError::Kind::ServerError:
    case APIError::Kind::DecodingError:
    case APIError::Kind::NotModified:
        break;
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
}

ErrorText loadErrorText(const std::exception_ptr& failure, const ErrorText& notFound)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::InsecureConnection)
            return errorText(error);
        return loadErrorText(error.kind(), notFound);
    } catch (...) {
    }
    return ErrorText(QT_TRANSLATE_NOOP("Morvi", "Something went wrong. Please try again."));
}

// Overlaps with serviceAnswered: Conflict and NotFound are answers that still leave the write's
// effect open, while NetworkError leaves it open without an answer.
bool isUnknownFate(APIError::Kind kind)
{
    return kind == APIError::Kind::NetworkError || kind == APIError::Kind::Conflict
        || kind == APIError::Kind::NotFound;
}

bool isUnknownFate(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return isUnknownFate(error.kind());
    } catch (...) {
    }
    return false;
}

// A null pointer or a foreign exception gives false. leavingOutboxWhenAnswered therefore tests for
// success itself before asking here, and keeps the write when this returns false.
bool serviceAnswered(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() != APIError::Kind::NetworkError;
    } catch (...) {
    }
    return false;
}

// The application object must exist before the first instance() call; without one, no filter is
// installed and the signal is not sent.
LanguageChangeNotifier::LanguageChangeNotifier()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        // Lives as long as the application object it watches.
        setParent(app);
    }
}

LanguageChangeNotifier* LanguageChangeNotifier::instance()
{
    // The application deletes the notifier as its child. QPointer turns null then, so a later call
    // makes a new one instead of returning a dangling pointer.
    static QPointer<LanguageChangeNotifier> notifier;
    if (!notifier)
        notifier = new LanguageChangeNotifier();
    return notifier;
}

bool LanguageChangeNotifier::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application also sees events bound for other objects. Without the `watched`
    // test, one language change could be announced again for each window that receives the event.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT languageChanged();
    return QObject::eventFilter(watched, event);
}

} // namespace morvi
