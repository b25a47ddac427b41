// The shell's small pure pieces: the share link and the scene phase's inputs.

#include "Morvi_Comic/App/ComicShareLink.h"
#include "Morvi_Comic/Common/ScenePhase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;

namespace {

// Each identifier must stay a single path segment, so characters that would split or end the path
// are expected escaped: "a/b c" becomes a%2Fb%20c, and "../x" cannot climb out of /comics/.
TEST(ComicShareLink, TheIdentifierIsOneEscapedSegmentAfterComics)
{
    const QUrl host(QStringLiteral("https://share.morvi.invalid"));
    // Characters a path segment may hold as they are, such as "&", "+" and "@", stay unescaped.
    // Others are escaped byte by byte in UTF-8, so the two characters of "漫画" give six escapes. An
    // empty identifier still leaves the slash after comics.
    const struct {
        const char* identifier;
        const char* link;
    } cases[] = {
        { "MC0012345", "https://share.morvi.invalid/comics/MC0012345" },
        { "abc-DEF_123", "https://share.morvi.invalid/comics/abc-DEF_123" },
        { "", "https://share.morvi.invalid/comics/" },
        { "a/b c", "https://share.morvi.invalid/comics/a%2Fb%20c" },
        { "a?b#c", "https://share.morvi.invalid/comics/a%3Fb%23c" },
        { "100%", "https://share.morvi.invalid/comics/100%25" },
        { "../x", "https://share.morvi.invalid/comics/..%2Fx" },
        { "~.!$&'()*+,;=:@", "https://share.morvi.invalid/comics/~.!$&'()*+,;=:@" },
        { "漫画", "https://share.morvi.invalid/comics/%E6%BC%AB%E7%94%BB" },
        { "a\nb\"<>", "https://share.morvi.invalid/comics/a%0Ab%22%3C%3E" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QUrl link = comicShareURL(QString::fromUtf8(c.identifier), host);
        EXPECT_TRUE(link.isValid());
        // Compared in encoded form, since a decoded string could hide a missing or doubled escape.
        EXPECT_EQ(link.toEncoded(), QByteArray(c.link));
        // With "a?b#c" left raw, "b" would land in the query and "c" in the fragment.
        EXPECT_TRUE(link.query().isEmpty());
        EXPECT_TRUE(link.fragment().isEmpty());
    }
    // A configured host that ends in "/" is not doubled.
    EXPECT_EQ(comicShareURL(QStringLiteral("MC0012345"), QUrl(QStringLiteral("https://share.morvi.invalid/"))).toEncoded(),
        QByteArray("https://share.morvi.invalid/comics/MC0012345"));
}

TEST(ScenePhase, ApplicationStateMinimiseCloseAndQuitFeedOnePhase)
{
    using Phase = ScenePhaseSource::Phase;
    ScenePhaseSource source;
    // Set before the spy is attached, so reaching the starting phase is not counted.
    source.setApplicationState(Qt::ApplicationActive);
    QSignalSpy changes(&source, &ScenePhaseSource::phaseChanged);

    // The steps share one source and build on each other, so their order matters: focus while
    // minimised stays Background because the window is still minimised, and restoring it alone
    // then gives Active.
    const struct {
        const char* step;
        std::function<void()> input;
        Phase phase;
    } steps[] = {
        { "loses focus", [&] { source.setApplicationState(Qt::ApplicationInactive); }, Phase::Inactive },
        { "regains focus", [&] { source.setApplicationState(Qt::ApplicationActive); }, Phase::Active },
        { "minimised", [&] { source.setWindowVisibility(QWindow::Minimized); }, Phase::Background },
        { "focus while minimised", [&] { source.setApplicationState(Qt::ApplicationActive); }, Phase::Background },
        { "restored", [&] { source.setWindowVisibility(QWindow::Windowed); }, Phase::Active },
        { "hidden by the system", [&] { source.setApplicationState(Qt::ApplicationHidden); }, Phase::Background },
        { "shown again", [&] { source.setApplicationState(Qt::ApplicationActive); }, Phase::Active },
        { "window closed", [&] { source.setWindowClosing(); }, Phase::Background },
        { "quitting", [&] { source.setQuitting(); }, Phase::Background },
    };
    // Counts over the whole run: the nine steps end at seven signals, as "focus while minimised"
    // and "quitting" leave the phase at Background.
    int expectedSignals = 0;
    Phase previous = Phase::Active;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.input();
        EXPECT_EQ(source.phase(), s.phase);
        if (s.phase != previous)
            ++expectedSignals;
        previous = s.phase;
        EXPECT_EQ(changes.count(), expectedSignals) << "only a change of phase is told";
    }
}

} // namespace
