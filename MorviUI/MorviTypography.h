#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// The text styles at the platform's default sizes. The six named fonts are the kit's own; the
// remaining text styles are there for screens that ask for a style the kit does not name.
//
// Chinese characters are drawn with Chinese forms in every interface language: the Traditional
// face for a Traditional Chinese interface, the Simplified one for any other (a Chinese title or
// comment read in the English interface included). Left to the system's fallback, Han characters
// take the family's Japanese forms. Every font the
// kit hands out carries that choice, so it is made here once, not per screen.
class MorviTypography : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QFont largeTitle READ largeTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont title READ title NOTIFY fontsChanged)
    Q_PROPERTY(QFont headline READ headline NOTIFY fontsChanged)
    Q_PROPERTY(QFont body READ body NOTIFY fontsChanged)
    Q_PROPERTY(QFont caption READ caption NOTIFY fontsChanged)
    Q_PROPERTY(QFont footnote READ footnote NOTIFY fontsChanged)

    Q_PROPERTY(QFont title1 READ title1 NOTIFY fontsChanged)
    Q_PROPERTY(QFont title2 READ title2 NOTIFY fontsChanged)
    Q_PROPERTY(QFont title3 READ title3 NOTIFY fontsChanged)
    Q_PROPERTY(QFont callout READ callout NOTIFY fontsChanged)
    Q_PROPERTY(QFont subheadline READ subheadline NOTIFY fontsChanged)
    Q_PROPERTY(QFont caption2 READ caption2 NOTIFY fontsChanged)

public:
    enum class Style { LargeTitle, Title1, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption1, Caption2 };
    Q_ENUM(Style)

    static MorviTypography* instance();
    static MorviTypography* create(QQmlEngine*, QJSEngine*);

    // The interface's language as its string catalogue names it ("en", "zh_Hans", "zh_Hant"):
    // picks the CJK face of every font from now on; fonts already handed out as properties are
    // announced through fontsChanged.
    static void setLanguage(const QString& catalogueLanguage);
    static QString language();
    // The face Han characters take in the current language; empty when the system's fallback
    // decides (the face is not installed).
    static QString cjkFamily();

    // A text style at its default size and weight (headline is semibold, the rest regular).
    static QFont style(Style style);
    static int defaultPixelSize(Style style);

    static QFont largeTitle();
    static QFont title();
    static QFont headline();
    static QFont body();
    static QFont caption();
    static QFont footnote();

    static QFont title1() { return style(Style::Title1); }
    static QFont title2() { return style(Style::Title2); }
    static QFont title3() { return style(Style::Title3); }
    static QFont callout() { return style(Style::Callout); }
    static QFont subheadline() { return style(Style::Subheadline); }
    static QFont caption2() { return style(Style::Caption2); }

    // "The system font at size N": what screens use where they give a size instead of a style.
    Q_INVOKABLE static QFont system(qreal pixelSize, int weight = QFont::Normal);
    // A text style at another weight (e.g. caption at bold).
    Q_INVOKABLE static QFont styled(morvi::MorviTypography::Style style, int weight);
    // The fixed-width face at size N, for codes read character by character (short codes,
    // recovery codes).
    Q_INVOKABLE static QFont monospaced(qreal pixelSize, int weight = QFont::Normal);
    // The height a Text in `font` takes for `lines` lines in the tallest of the scripts a title
    // may come in (the CJK fallback face needs more than the Latin one), or for one line of its
    // own face when `lines` is 0, as an empty Text takes. Worked out without building a Text.
    Q_INVOKABLE static qreal linesHeight(const QFont& font, int lines);

    // Opens the faces the kit's text is drawn in (each weight the styles use, with the Chinese and
    // Korean faces it falls back to), one weight per turn of the event loop, so the first text of
    // each weight a screen shows does not open and parse font files inside the frame that shows
    // it. The shell calls it once its first frame is out; later calls do nothing.
    static void prepareFaces();
    // Whether every face prepareFaces() opens is open.
    static bool facesPrepared();

Q_SIGNALS:
    void fontsChanged();

private:
    explicit MorviTypography(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace morvi
