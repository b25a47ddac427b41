// One typeface: every text the app draws gets its font from the kit's typography, so no QML file
// of the app or the kit picks a size, weight or family of its own (a hand-set font falls back to
// the system sans next to the kit's face).

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(TypographyRule, NoQmlFileSetsAFontOfItsOwn)
{
    // `font.pixelSize: 15`, `font { bold: true }`, `font: Qt.font({...})`; reading a style's size
    // (`MorviTypography.body.pixelSize`) on the right-hand side is fine.
    static const QRegularExpression handSet(QStringLiteral(
        R"(\bfont\.(pixelSize|pointSize|bold|weight|family|italic|capitalization|letterSpacing|wordSpacing|styleName)\s*:)"
        R"(|\bfont\s*\{|\bQt\.font\s*\()"));
    QStringList faults;
    int files = 0;
    for (const char* folder : { "Morvi_Comic", "MorviUI" }) {
        QDirIterator it(QStringLiteral(MORVI_SOURCE_DIR "/") + QString::fromLatin1(folder), { QStringLiteral("*.qml") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const QString code = lines.at(i).section(QStringLiteral("//"), 0, 0);
                if (handSet.match(code).hasMatch())
                    faults << QStringLiteral("%1:%2: %3")
                                  .arg(path.mid(int(qstrlen(MORVI_SOURCE_DIR)) + 1))
                                  .arg(i + 1)
                                  .arg(lines.at(i).trimmed());
            }
        }
    }
    EXPECT_GT(files, 50) << "the QML files were not found";
    EXPECT_TRUE(faults.isEmpty()) << "set the font from MorviTypography instead:\n" << faults.join(u'\n').toStdString();
}

} // namespace
