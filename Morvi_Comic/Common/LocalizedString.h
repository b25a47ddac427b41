#pragma once

// Looking a catalogue key up in the language a given locale names, independent of the language the
// app has installed: the compiled catalogues of each language are tried from the most specific
// name the locale gives to the most general, then the app's own lookup.
//
// The catalogues are the app's Linguist files "<area>_<language>.qm" in one directory; a
// "language folder" such as "zh-Hant" is the set of files whose language part is "zh_Hant".

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <optional>
#include <vector>

namespace morvi {

/// What a locale reports about itself, in the form the lookup works on.
struct LocaleComponents {
    /// The full identifier with the script when the locale names one ("zh-Hant_TW", "en_US").
    QString identifier;
    QString languageCode; // empty when the locale has no language
    QString script; // empty when none is named
    QString region; // empty when none

    /// From a QLocale. Qt fills in a script for every locale (and QLocale::name() drops it), so
    /// the script counts as named only for languages whose usual script depends on the place
    /// (Chinese: "zh-Hans_CN", "zh-Hant_TW"; English: "en_US").
    static LocaleComponents of(const QLocale& locale);
};

/// The language-folder names to try, most specific first, without repeats.
QStringList localizedStringCandidates(const LocaleComponents& locale);
inline QStringList localizedStringCandidates(const QLocale& locale)
{
    return localizedStringCandidates(LocaleComponents::of(locale));
}

/// The app's compiled catalogues in one directory. Opened catalogues are kept (the files are
/// part of the app and never change while it runs).
class StringBundle {
public:
    explicit StringBundle(QString directory = QStringLiteral(":/i18n"));
    ~StringBundle();
    StringBundle(const StringBundle&) = delete;
    StringBundle& operator=(const StringBundle&) = delete;

    /// The app's own catalogues, built into its resources.
    static StringBundle& main();

    const QString& directory() const { return m_directory; }
    /// The key's text in one language folder ("zh-Hant"); nullopt when the folder does not exist
    /// or does not hold the key. A translation equal to its key is found.
    std::optional<QString> lookup(const QString& folder, const QString& key) const;

private:
    struct Folder {
        std::vector<std::unique_ptr<QTranslator>> catalogues;
    };
    const Folder& folder(const QString& name) const;

    QString m_directory;
    mutable QHash<QString, std::shared_ptr<Folder>> m_folders;
};

/// The key's text in the language `locale` names; the app's own lookup when no folder of the
/// locale has it; the key itself when nothing has it. Never fails.
QString localizedString(const QString& key, const QLocale& locale, const StringBundle& bundle = StringBundle::main());

} // namespace morvi
