// The one rule for what the app fetches: https anywhere, plain http only from this machine, and
// never an address that carries a user name or password or has no host.

#include "MorviKit/Networking/FetchRule.h"

#include <QUrl>
#include <gtest/gtest.h>

using morvi::isFetchableUrl;

TEST(FetchRule, PlainHttpOnlyFromThisMachine)
{
    const struct {
        const char* address;
        bool fetched;
    } cases[] = {
        { "https://pictures.example/a.png", true },
        { "HTTPS://Pictures.Example/a.png", true },
        { "https://192.0.2.7:8443/a.png", true },
        { "http://127.0.0.1:8080/a.png", true },
        { "http://127.200.3.4/a.png", true },
        { "http://localhost/a.png", true },
        { "http://LocalHost:9/a.png", true },
        { "http://[::1]:9/a.png", true },
        { "http://pictures.example/a.png", false },
        { "http://192.0.2.7/a.png", false },
        { "http://10.0.0.1/a.png", false },
        { "http://0.0.0.0/a.png", false },
        { "http://[2001:db8::7]/a.png", false },
        { "http://localhost.pictures.example/a.png", false },
        { "http://127.0.0.1.pictures.example/a.png", false },
        { "https://user:pw@pictures.example/a.png", false },
        { "http://user@127.0.0.1/a.png", false },
        { "https:///a.png", false },
        { "ftp://127.0.0.1/a.png", false },
        { "file:///etc/passwd", false },
        { "/relative/a.png", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFetchableUrl(QUrl(QString::fromLatin1(c.address), QUrl::StrictMode)), c.fetched) << c.address;
}
