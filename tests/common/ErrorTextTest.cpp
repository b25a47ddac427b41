// The app-wide failure texts: each case of the service's error and of the secure store maps to
// its key, and the text is looked up when it is shown, in the language installed then.

#include "Morvi_Comic/Common/ErrorText.h"

#include "MorviKit/Session/KeychainError.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace morvi {
namespace {

// The text depends on the kind of failure alone. Sign-in wording is used here, so badRequest and
// unauthorized share one text, and kinds without a text of their own share another. An exception
// that is not an APIError, and no exception at all, both get the last one.
TEST(ErrorText, EveryFailureHasItsText)
{
    // An exception_ptr can hold any exception type or none, so service errors, a plain
    // runtime_error and a null pointer fit in one table.
    struct Case {
        std::exception_ptr failure;
        const char* text;
    };
    const QList<Case> cases {
        { std::make_exception_ptr(APIError::badRequest(QStringLiteral("Wrong password for x"))), "Invalid username or password." },
        { std::make_exception_ptr(APIError::unauthorized()), "Invalid username or password." },
        { std::make_exception_ptr(APIError::networkError(QStringLiteral("offline"))), "Network error. Please check your connection." },
        { std::make_exception_ptr(APIError::tooManyRequests()), "Too many attempts. Please try again later." },
        { std::make_exception_ptr(APIError::serverError()), "Something went wrong. Please try again." },
        { std::make_exception_ptr(APIError::conflict(QStringLiteral("taken"))), "An unexpected error occurred." },
        { std::make_exception_ptr(APIError::decodingError(QStringLiteral("x"))), "An unexpected error occurred." },
        { std::make_exception_ptr(APIError::notFound()), "An unexpected error occurred." },
        { std::make_exception_ptr(APIError::notModified()), "An unexpected error occurred." },
        { std::make_exception_ptr(std::runtime_error("boom")), "The operation couldn't be completed." },
        { std::exception_ptr(), "The operation couldn't be completed." },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorMessage(c.failure), QString::fromUtf8(c.text)) << c.text;
        // Even a null exception_ptr yields a text, so a null ErrorText never results from asking
        // about a failure in this table.
        EXPECT_FALSE(errorText(c.failure).isNull());
    }
    // What the service said never reaches the text.
    EXPECT_EQ(errorText(APIError::badRequest(QStringLiteral("anything"))), errorText(APIError::Kind::BadRequest));
}

// The fault travels inside the APIError, and the three ways of wording a failure must all pass it
// on unchanged instead of using their general texts.
TEST(ErrorText, ARefusedSecureConnectionSaysWhatWasWrongWhereverItIsShown)
{
    struct Case {
        TlsFault fault;
        const char* text;
    };
    const QList<Case> cases {
        { TlsFault::Untrusted, "The service's certificate isn't trusted." },
        { TlsFault::SelfSigned, "The service's certificate is signed only by itself and isn't trusted." },
        { TlsFault::Expired, "The service's certificate has expired." },
        { TlsFault::NotYetValid, "The service's certificate isn't valid yet." },
        { TlsFault::WrongHost, "The service's certificate is for another server." },
        { TlsFault::Handshake, "A secure connection to the service couldn't be made." },
    };
    for (const Case& c : cases) {
        const auto failure = std::make_exception_ptr(APIError::insecureConnection(c.fault));
        // Signing in, a load that failed and a change that did not go through all say the same.
        EXPECT_EQ(errorMessage(failure), QString::fromUtf8(c.text));
        // The caller's "Comic not found." is handed in on purpose: it must not replace the
        // certificate's text, since that wording is only for a 404.
        EXPECT_EQ(loadErrorText(failure, ErrorText("Comic not found.")).text(), QString::fromUtf8(c.text));
        EXPECT_EQ(actionErrorText(failure).text(), QString::fromUtf8(c.text));
        // Nothing was sent: a write refused so is known not to have happened.
        EXPECT_FALSE(isUnknownFate(failure));
    }
}

// The status picks the cause and the cause picks the text. Codes 5 and 6 share NoStore, while 2
// and -25299 both end in Other, which also has to serve for a status with no cause of its own.
TEST(ErrorText, ASecureStoreFailureSaysItsCauseAndWhatToDoNeverANumber)
{
    // The store's status codes as QtKeychain gives them, each with the cause the reader is told.
    struct Case {
        qint32 status;
        KeychainError::Cause cause;
        const char* text;
    };
    const QList<Case> cases {
        { 5 /* NoBackendAvailable */, KeychainError::Cause::NoStore, "Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again." },
        { 6 /* NotImplemented */, KeychainError::Cause::NoStore, "Your sign-in could not be kept: this computer has no secure storage. Install a secret service such as GNOME Keyring, then sign in again." },
        { 7 /* OtherError */, KeychainError::Cause::NotAnswering, "Your sign-in could not be kept: secure storage did not answer. Start the desktop's secret service (such as GNOME Keyring), then try again." },
        { 4 /* AccessDenied */, KeychainError::Cause::Locked, "Your sign-in could not be kept: your keyring is locked. Unlock it, then try again." },
        { 3 /* AccessDeniedByUser */, KeychainError::Cause::Refused, "Your sign-in could not be kept: access to your keyring was refused. Allow it when asked, then try again." },
        { 2 /* CouldNotDeleteEntry */, KeychainError::Cause::Other, "Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop's secret service." },
        { -25299, KeychainError::Cause::Other, "Your sign-in could not be kept: secure storage reported a problem. Try again; if it keeps happening, restart the desktop's secret service." },
    };
    for (const Case& c : cases) {
        // Whichever step failed (the old item's removal comes first when a sign-in is kept).
        for (const KeychainError& error : { KeychainError::saveFailed(c.status), KeychainError::readFailed(c.status),
                 KeychainError::deleteFailed(c.status) }) {
            // The cause follows from the status alone: saving, reading or deleting with status 4
            // is Locked each time, and the text is the same too.
            EXPECT_EQ(error.cause(), c.cause) << c.status;
            const QString text = errorMessage(std::make_exception_ptr(error));
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.status;
            // The raw status must not show up anywhere in the text. For this check to hold, no
            // text in the table may contain the digits of its own status.
            EXPECT_FALSE(text.contains(QString::number(c.status))) << c.status;
        }
    }
}

// Loading words the same failures differently from signing in: unauthorized now means that the
// session ended, not that the password was wrong, and badRequest and decodingError both fall to
// the general text.
TEST(ErrorText, AFailedLoadSaysWhatFailedAndOnlyA404SaysSomethingIsMissing)
{
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools and returns it unchanged,
    // so the ErrorText holds the English key and the lookup waits until text() is called.
    const ErrorText comicMissing(QT_TRANSLATE_NOOP("Morvi", "Comic not found."));
    struct Case {
        std::exception_ptr failure;
        const char* text;
    };
    // Only the first row may show the caller's words. Saying that a comic is missing when the
    // network failed would mislead the reader.
    const QList<Case> cases {
        { std::make_exception_ptr(APIError::notFound()), "Comic not found." },
        { std::make_exception_ptr(APIError::networkError(QStringLiteral("reset"))), "Network error. Please check your connection." },
        { std::make_exception_ptr(APIError::serverError()), "Something went wrong. Please try again." },
        { std::make_exception_ptr(APIError::unauthorized()), "Your session has ended. Please sign in again." },
        { std::make_exception_ptr(APIError::tooManyRequests()), "Too many attempts. Please try again later." },
        { std::make_exception_ptr(APIError::badRequest(QStringLiteral("x"))), "Something went wrong. Please try again." },
        { std::make_exception_ptr(APIError::decodingError(QStringLiteral("x"))), "Something went wrong. Please try again." },
        { std::make_exception_ptr(std::runtime_error("boom")), "Something went wrong. Please try again." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadErrorText(c.failure, comicMissing).text(), QString::fromUtf8(c.text)) << c.text;
    // Without the caller's words a 404 still says only that the thing is gone.
    EXPECT_EQ(loadErrorText(APIError::Kind::NotFound).text(), QStringLiteral("This is no longer available."));
}

// One ErrorText is made before any translator is installed, then read in two languages and once
// more without any. It can follow only if it keeps the key and not a finished text.
TEST(ErrorText, IsPutIntoWordsWhenShownInTheLanguageInstalledThen)
{
    // Status 7 is the NotAnswering case from the table above.
    const ErrorText stored = errorText(std::make_exception_ptr(KeychainError::saveFailed(7)));
    // The key is the English source text itself, which is also what is shown when no translation
    // is found.
    EXPECT_EQ(stored.key(),
        QByteArray("Your sign-in could not be kept: secure storage did not answer. Start the desktop's secret service (such as GNOME Keyring), then try again."));
    // A default-made ErrorText has nothing to say and gives an empty string.
    EXPECT_TRUE(ErrorText().text().isEmpty());

    for (const auto& [file, network, keychain] : {
             // Naming std::tuple lets both entries deduce the same type, three const char
             // pointers, which the braced list needs in order to be looped over.
             std::tuple { "common_zh_Hans", "网络错误，请检查网络连接。", "无法保存登录信息：安全存储没有响应。请启动桌面的密钥服务（例如 GNOME 密钥环）后重试。" },
             std::tuple { "common_zh_Hant", "網路錯誤，請檢查網路連線。", "無法保存登入資訊：安全儲存空間沒有回應。請啟動桌面的密鑰服務（例如 GNOME 鑰匙圈）後再試一次。" },
         }) {
        QTranslator catalogue;
        // QTranslator adds the .qm suffix by itself. If the catalogue cannot be loaded, the test
        // ends here, before anything is installed.
        ASSERT_TRUE(catalogue.load(QStringLiteral(":/test-i18n/") + QString::fromLatin1(file)));
        QCoreApplication::installTranslator(&catalogue);
        // A text made now and the one stored earlier must both come out in the language just
        // installed.
        EXPECT_EQ(errorMessage(APIError::Kind::NetworkError), QString::fromUtf8(network));
        EXPECT_EQ(stored.text(), QString::fromUtf8(keychain));
        // installTranslator() does not take ownership, and the catalogue ends with this pass of
        // the loop. Removing it here also keeps the first language from standing behind the
        // second, and leaves none for the check after the loop.
        QCoreApplication::removeTranslator(&catalogue);
    }
    // With no translator left, the lookup returns the key, so the stored error is in English
    // again.
    EXPECT_EQ(stored.text(), QString::fromUtf8(stored.key()));
}

} // namespace
} // namespace morvi
