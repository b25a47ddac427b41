/*
 * Holds one set of search filters and turns it, together with the facet buckets of a search, into
 * the sections and chips a view shows. Changes by the user build a modified copy and go through
 * edit(), which stores it and sends `edited`; setFilters stores without that signal, so an owner
 * can write back without causing a loop. A fixed table of sections drives the lookups, so keys,
 * titles and facet lists stay in step. Chips come from three sources: the buckets, the set last
 * handed over and the current set.
 */
#include "Morvi_Comic/Search/SearchFilterEditor.h"

#include "Morvi_Comic/Common/ComicMetadata.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QVariantMap>

#include <array>

namespace morvi {

namespace {

// Ties a section to the key QML passes to toggle, its title and its list inside SearchFacets. The
// member pointer lets one loop read all four facet lists.
struct SectionRow {
    SearchFilterEditor::Section section;
    const char* key;
    const char* title;
    std::optional<QList<FacetItem>> SearchFacets::*facets;
};

// The order of the rows is the order in which sections appear. Titles are only marked for
// translation here and translated when read, since this table is built once and would otherwise
// freeze the language of the first call.
const std::array<SectionRow, 4>& sectionRows()
{
    static const std::array<SectionRow, 4> rows { {
        { SearchFilterEditor::Section::Categories, "categories", QT_TRANSLATE_NOOP("Morvi", "Categories"), &SearchFacets::categories },
        { SearchFilterEditor::Section::Tags, "tags", QT_TRANSLATE_NOOP("Morvi", "Tags"), &SearchFacets::tags },
        { SearchFilterEditor::Section::TranslationTeams, "translationTeams", QT_TRANSLATE_NOOP("Morvi", "Translation Teams"),
            &SearchFacets::translationTeams },
        { SearchFilterEditor::Section::Languages, "languages", QT_TRANSLATE_NOOP("Morvi", "Languages"), &SearchFacets::languages },
    } };
    return rows;
}

// Languages the comic table does not name, in words: a facet is read out and chosen by its name,
// and a reader hears "vi" as two letters.
const QHash<QLocale::Language, const char*>& moreLanguageNames()
{
    static const QHash<QLocale::Language, const char*> names {
        { QLocale::Chinese, QT_TRANSLATE_NOOP("Morvi", "Chinese") },
        { QLocale::Vietnamese, QT_TRANSLATE_NOOP("Morvi", "Vietnamese") },
        { QLocale::French, QT_TRANSLATE_NOOP("Morvi", "French") },
        { QLocale::Spanish, QT_TRANSLATE_NOOP("Morvi", "Spanish") },
        { QLocale::German, QT_TRANSLATE_NOOP("Morvi", "German") },
        { QLocale::Portuguese, QT_TRANSLATE_NOOP("Morvi", "Portuguese") },
        { QLocale::Italian, QT_TRANSLATE_NOOP("Morvi", "Italian") },
        { QLocale::Russian, QT_TRANSLATE_NOOP("Morvi", "Russian") },
        { QLocale::Thai, QT_TRANSLATE_NOOP("Morvi", "Thai") },
        { QLocale::Indonesian, QT_TRANSLATE_NOOP("Morvi", "Indonesian") },
    };
    return names;
}

QString languageFacetName(const QString& key)
{
    // Getting the trimmed key back counts as the table having no name for it.
    const QString named = comicLanguageDisplayName(key, QLocale());
    if (named != key.trimmed())
        return named;
    // A code the table does not hold: its language in words when it is a language code at all,
    // in the app's language where the catalogue has it, else in English; anything else as sent.
    const QString code = key.trimmed();
    // The length and space checks keep plain words from being parsed as a locale: "Brazilian
    // Portuguese" has 20 characters and is returned as it came.
    if (code.size() < 2 || code.size() > 8 || code.contains(QLatin1Char(' ')))
        return named;
    // QLocale falls back to the C locale for a code it does not know, so C here means no language
    // was recognised. "nl" is recognised, is missing from the extra names, and ends as "Dutch"
    // unless the comic table names it.
    const QLocale::Language language = QLocale(code).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return named;
    const auto found = moreLanguageNames().constFind(language);
    if (found != moreLanguageNames().cend())
        return QCoreApplication::translate("Morvi", *found);
    return QLocale::languageToString(language);
}

} // namespace

SearchFilterEditor::SearchFilterEditor(QObject* parent)
    : QObject(parent)
    // Language names in the app's language; the filter keeps the key exactly as the service sent it.
    , m_languageName(&languageFacetName)
{
}

void SearchFilterEditor::setFilters(const SearchFilters& filters)
{
    if (m_filters == filters)
        return;
    // Set before store(), because the signals sent there make views read sections(), which uses
    // this set. When an owner writes an edit straight back, the comparison above returns first, so
    // the handed-over set survives and a chip just taken off keeps its place.
    m_handedOver = filters;
    store(filters);
}

void SearchFilterEditor::store(const SearchFilters& filters)
{
    m_filters = filters;
    Q_EMIT filtersChanged();
    Q_EMIT sectionsChanged(); // selection marks follow the lists
}

void SearchFilterEditor::setFacets(std::optional<SearchFacets> facets)
{
    // No comparison is made, so each call makes the views read the sections again. Without facets,
    // the chosen values still give chips.
    m_facets = std::move(facets);
    Q_EMIT sectionsChanged();
}

void SearchFilterEditor::setLanguageName(LanguageName name)
{
    // An empty function is allowed: sections() then shows the language keys themselves.
    m_languageName = std::move(name);
    Q_EMIT sectionsChanged();
}

void SearchFilterEditor::edit(SearchFilters filters)
{
    if (m_filters == filters)
        return;
    // The new set is stored before `edited` goes out, because listeners read it back through
    // filters().
    store(filters);
    Q_EMIT edited();
}

// The reference points into the set passed in, so that set must outlive it. Callers that only read
// pass a local copy, since the parameter is not const. Languages leaves the switch to reach the
// final return.
QList<QString>& SearchFilterEditor::listOf(SearchFilters& filters, Section section) const
{
    switch (section) {
    case Section::Categories: return filters.categories;
    case Section::Tags: return filters.tags;
    case Section::TranslationTeams: return filters.translationTeams;
    case Section::Languages: break;
    }
    return filters.languages;
}

void SearchFilterEditor::setSortOrderIndex(int index)
{
    // The index is cast straight to the enum, so sortOrderLabels has to list its labels in the
    // order of the enumerators.
    if (index < 0 || index > int(SearchSortOrder::mostLiked))
        return;
    SearchFilters next = m_filters;
    next.sortOrder = SearchSortOrder(index);
    edit(next);
}

QStringList SearchFilterEditor::sortOrderLabels()
{
    return {
        QCoreApplication::translate("Morvi", "Relevance"),
        QCoreApplication::translate("Morvi", "Latest"),
        QCoreApplication::translate("Morvi", "Most Read"),
        QCoreApplication::translate("Morvi", "Most Bookmarked"),
        QCoreApplication::translate("Morvi", "Most Liked"),
    };
}

void SearchFilterEditor::setFinishedOn(bool on)
{
    SearchFilters next = m_filters;
    // canClearLists counts the switch as set as soon as it has a value, so a stored false would
    // still look like an active filter.
    next.finished = on ? std::optional<bool>(true) : std::nullopt;
    edit(next);
}

// With buckets A and B, C handed over and D chosen since in place of C, the keys are A, B, C, D. C
// stays on offer although it is no longer selected.
QList<QString> SearchFilterEditor::chipKeys(Section section) const
{
    QList<QString> keys;
    for (const SectionRow& row : sectionRows()) {
        if (row.section != section)
            continue;
        if (m_facets) {
            if (const auto& items = (*m_facets).*row.facets) {
                for (const FacetItem& item : *items)
                    keys.append(item.key);
            }
        }
    }
    SearchFilters handedOver = m_handedOver;
    SearchFilters current = m_filters;
    for (const QList<QString>* chosen : { &listOf(handedOver, section), &listOf(current, section) }) {
        for (const QString& key : *chosen) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

bool SearchFilterEditor::hasAnyFacet() const
{
    // Asks chipKeys as sections() does, so the two agree when there are no buckets but some values
    // are chosen.
    for (const SectionRow& row : sectionRows()) {
        if (!chipKeys(row.section).isEmpty())
            return true;
    }
    return false;
}

QVariantList SearchFilterEditor::sections() const
{
    QVariantList out;
    SearchFilters filters = m_filters;
    for (const SectionRow& row : sectionRows()) {
        const QList<QString> keys = chipKeys(row.section);
        if (keys.isEmpty())
            continue;
        QHash<QString, qint64> counts;
        if (m_facets) {
            if (const auto& items = (*m_facets).*row.facets) {
                for (const FacetItem& item : *items)
                    counts.insert(item.key, item.count);
            }
        }
        // Refers into the local copy made above, which lives until all sections are built.
        const QList<QString>& selection = listOf(filters, row.section);
        QVariantList chips;
        for (const QString& key : keys) {
            const bool language = row.section == Section::Languages;
            chips.append(QVariantMap {
                { QStringLiteral("key"), key },
                { QStringLiteral("label"), language && m_languageName ? m_languageName(key) : key },
                // The device's own number format, grouping included, whatever the app's language.
                { QStringLiteral("count"), QLocale::system().toString(counts.value(key, 0)) },
                { QStringLiteral("selected"), selection.contains(key) },
            });
        }
        out.append(QVariantMap {
            { QStringLiteral("key"), QString::fromLatin1(row.key) },
            { QStringLiteral("title"), QCoreApplication::translate("Morvi", row.title) },
            { QStringLiteral("chips"), chips },
        });
    }
    return out;
}

bool SearchFilterEditor::canClearLists() const
{
    return !m_filters.categories.isEmpty() || !m_filters.tags.isEmpty() || !m_filters.translationTeams.isEmpty()
        || !m_filters.languages.isEmpty() || m_filters.finished.has_value();
}

void SearchFilterEditor::toggle(const QString& section, const QString& key)
{
    for (const SectionRow& row : sectionRows()) {
        // An unknown section name matches no row and changes nothing.
        if (section == QLatin1String(row.key)) {
            toggle(row.section, key);
            return;
        }
    }
}

void SearchFilterEditor::toggle(Section section, const QString& key)
{
    // The change is made on a copy: edit() compares it with m_filters, and altering m_filters in
    // place would make the two equal and send no signal.
    SearchFilters next = m_filters;
    QList<QString>& list = listOf(next, section);
    // The match is exact, and all copies go at once: toggling a in [a, b, a] leaves [b].
    if (list.contains(key))
        list.removeAll(key);
    else
        list.append(key);
    edit(next);
}

void SearchFilterEditor::clearAll()
{
    // m_handedOver is left alone, so chips from the set handed over stay visible, unselected, and
    // can be chosen again.
    edit(SearchFilters {});
}

void SearchFilterEditor::clearKeepingSortOrder()
{
    if (!canClearLists())
        return;
    SearchFilters next;
    next.sortOrder = m_filters.sortOrder;
    edit(next);
}

void SearchFilterEditor::copyFrom(SearchFilterEditor* other)
{
    if (!other || other == this)
        return;
    // The copied set also becomes the handed-over one, and no `edited` is sent.
    setFilters(other->filters());
    setFacets(other->facets());
    // The constructor installs a naming function, so this applies only after setLanguageName has
    // been given an empty one.
    if (!m_languageName)
        m_languageName = other->m_languageName;
}

void SearchFilterEditor::copyFacetsFrom(SearchFilterEditor* other)
{
    if (other && other != this)
        setFacets(other->facets());
}

} // namespace morvi
