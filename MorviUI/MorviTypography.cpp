#include "MorviUI/MorviTypography.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextLayout>

namespace morvi {

namespace {

// Inter when installed (the closest free match to the platform's text face), else the
// application's own sans-serif family.
const QStringList& families()
{
    static const QStringList list = [] {
        QStringList result;
        if (QFontDatabase::families().contains(QStringLiteral("Inter")))
            result << QStringLiteral("Inter");
        result << QGuiApplication::font().family() << QStringLiteral("sans-serif");
        return result;
    }();
    return list;
}

} // namespace

MorviTypography* MorviTypography::create(QQmlEngine*, QJSEngine*)
{
    return new MorviTypography;
}

int MorviTypography::defaultPixelSize(Style style)
{
    switch (style) {
    case Style::LargeTitle:
        return 34;
    case Style::Title1:
        return 28;
    case Style::Title2:
        return 22;
    case Style::Title3:
        return 20;
    case Style::Headline:
    case Style::Body:
        return 17;
    case Style::Callout:
        return 16;
    case Style::Subheadline:
        return 15;
    case Style::Footnote:
        return 13;
    case Style::Caption1:
        return 12;
    case Style::Caption2:
        return 11;
    }
    return 17;
}

QFont MorviTypography::system(qreal pixelSize, int weight)
{
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont MorviTypography::monospaced(qreal pixelSize, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setStyleHint(QFont::Monospace);
    return font;
}

qreal MorviTypography::linesHeight(const QFont& font, int lines)
{
    // Laid out as Text lays out its lines: each line as tall as the faces its characters use.
    QString text;
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            text += QChar::LineSeparator;
        text += QStringLiteral("Ág国한");
    }
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Wide enough for the sample: only the separators break it.
        line.setLineWidth(1000);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QFont MorviTypography::style(Style s)
{
    return system(defaultPixelSize(s), s == Style::Headline ? QFont::DemiBold : QFont::Normal);
}

QFont MorviTypography::styled(Style s, int weight)
{
    return system(defaultPixelSize(s), weight);
}

QFont MorviTypography::largeTitle()
{
    static const QFont font = styled(Style::LargeTitle, QFont::Bold);
    return font;
}

QFont MorviTypography::title()
{
    static const QFont font = styled(Style::Title2, QFont::DemiBold);
    return font;
}

QFont MorviTypography::headline()
{
    static const QFont font = style(Style::Headline);
    return font;
}

QFont MorviTypography::body()
{
    static const QFont font = style(Style::Body);
    return font;
}

QFont MorviTypography::caption()
{
    static const QFont font = style(Style::Caption1);
    return font;
}

QFont MorviTypography::footnote()
{
    static const QFont font = style(Style::Footnote);
    return font;
}

} // namespace morvi
