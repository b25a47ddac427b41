#include "MorviUI/MorviTypography.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QSet>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTextLayout>
#include <QTimer>

#include <iterator>
#include <utility>

namespace morvi {

namespace {

// Inter when installed (the closest free match to the platform's text face), else the
// application's own sans-serif family. Read once, before the app makes the kit's face its own.
const QStringList& latinFamilies()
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

QString& currentLanguage()
{
    static QString language = QStringLiteral("en");
    return language;
}

QString cjkFaceOf(const QString& language)
{
    static const QStringList installed = QFontDatabase::families();
    // Text of the service and of other readers is Chinese far more often than Japanese, and
    // nothing marks its language: Simplified forms unless the reader chose Traditional Chinese.
    const QString face = language == QLatin1String("zh_Hant") ? QStringLiteral("Noto Sans CJK TC")
                                                              : QStringLiteral("Noto Sans CJK SC");
    return installed.contains(face) ? face : QString();
}

// Qt 6.4 takes the fallback for a script from the first family's substitutes (then the
// system's), not from the rest of a font's families. So a font that should draw Han characters in
// one CJK face starts with a family name of the kit's own whose substitutes are the Latin face,
// then that CJK face: Latin text keeps the kit's face, Han characters take the language's.
QStringList families()
{
    const QString cjk = MorviTypography::cjkFamily();
    if (cjk.isEmpty())
        return latinFamilies();
    const QString alias = QStringLiteral("Morvi Text ") + cjk;
    static QSet<QString> defined;
    if (!defined.contains(alias)) {
        QFont::insertSubstitutions(alias, { latinFamilies().constFirst(), cjk });
        defined.insert(alias);
    }
    return QStringList { alias } + latinFamilies();
}

// Qt keeps the font engines it has built, with the fallback faces they were built with, keyed by
// what a font asks for; the alias's name alone does not keep two languages' engines apart, so a
// switch to the other Chinese went on drawing the first one's face. Each language asks with its
// own style strategy: every face here is an outline face, so the strategies match alike and only
// keep the engines apart.
QFont::StyleStrategy strategyOf(const QString& cjk)
{
    if (cjk == QLatin1String("Noto Sans CJK SC"))
        return QFont::PreferOutline;
    if (cjk == QLatin1String("Noto Sans CJK TC"))
        return QFont::ForceOutline;
    return QFont::PreferDefault;
}

// The weights the kit's styles and screens use.
constexpr int preparedWeights[] = { QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold };

int& facesLeft()
{
    static int left = int(std::size(preparedWeights));
    return left;
}

// Qt keeps the engines a layout loads in its font cache, and with them their faces open, so any
// size of a prepared weight later only scales a face already read.
void prepareFace(size_t index)
{
    if (index >= std::size(preparedWeights))
        return;
    QTextLayout layout(QStringLiteral("Ág国한"), MorviTypography::system(17, preparedWeights[index]));
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    --facesLeft();
    QTimer::singleShot(0, MorviTypography::instance(), [index] { prepareFace(index + 1); });
}

} // namespace

void MorviTypography::prepareFaces()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QTimer::singleShot(0, instance(), [] { prepareFace(0); });
}

bool MorviTypography::facesPrepared()
{
    return facesLeft() == 0;
}

MorviTypography* MorviTypography::instance()
{
    static MorviTypography* typography = [] {
        auto* t = new MorviTypography(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(t, QQmlEngine::CppOwnership);
        return t;
    }();
    return typography;
}

MorviTypography* MorviTypography::create(QQmlEngine*, QJSEngine*)
{
    return instance();
}

void MorviTypography::setLanguage(const QString& catalogueLanguage)
{
    if (currentLanguage() == catalogueLanguage)
        return;
    const QString before = cjkFamily();
    currentLanguage() = catalogueLanguage;
    if (cjkFamily() != before)
        Q_EMIT instance()->fontsChanged();
}

QString MorviTypography::language()
{
    return currentLanguage();
}

QString MorviTypography::cjkFamily()
{
    return cjkFaceOf(currentLanguage());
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
    font.setStyleHint(QFont::SansSerif, strategyOf(cjkFamily()));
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
    return styled(Style::LargeTitle, QFont::Bold);
}

QFont MorviTypography::title()
{
    return styled(Style::Title2, QFont::DemiBold);
}

QFont MorviTypography::headline()
{
    return style(Style::Headline);
}

QFont MorviTypography::body()
{
    return style(Style::Body);
}

QFont MorviTypography::caption()
{
    return style(Style::Caption1);
}

QFont MorviTypography::footnote()
{
    return style(Style::Footnote);
}

} // namespace morvi
