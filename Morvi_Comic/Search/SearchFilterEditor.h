#pragma once

// One filter set being edited: the sheet's private draft, or the search's pending filters that the
// wide layout's inline panel edits in place. QML lays the sort card, the "Completed" switch and the
// facet chips out; every decision (which sections show, which chip is selected, what a tap writes,
// what "Clear" empties) is made here.

#include "MorviKit/Records/Search.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace morvi {

class SearchFilterEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int sortOrder READ sortOrderIndex WRITE setSortOrderIndex NOTIFY filtersChanged)
    Q_PROPERTY(QStringList sortOrderLabels READ sortOrderLabels CONSTANT)
    Q_PROPERTY(bool finishedOn READ finishedOn WRITE setFinishedOn NOTIFY filtersChanged)
    /// One entry per facet group with buckets or with values the reader chose:
    /// { key, title, chips: [{ key, label, count, selected }] }. A chosen value the facets do not
    /// list (a search with no results has no buckets at all) keeps its chip, counted 0, so an
    /// active filter always shows and can be taken off.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    /// Some section shows; false gives the "Filters unavailable" note.
    Q_PROPERTY(bool hasAnyFacet READ hasAnyFacet NOTIFY sectionsChanged)
    /// A list or the "Completed" switch is set; the sort order does not count.
    Q_PROPERTY(bool canClearLists READ canClearLists NOTIFY filtersChanged)

public:
    enum class Section { Categories, Tags, TranslationTeams, Languages };

    /// How a language facet's key becomes its label; keys of the other groups show as they are.
    using LanguageName = std::function<QString(const QString&)>;

    explicit SearchFilterEditor(QObject* parent = nullptr);

    const SearchFilters& filters() const { return m_filters; }
    /// Replaces the whole set (no `edited` signal: nobody typed this).
    void setFilters(const SearchFilters& filters);
    const std::optional<SearchFacets>& facets() const { return m_facets; }
    void setFacets(std::optional<SearchFacets> facets);
    void setLanguageName(LanguageName name);

    int sortOrderIndex() const { return int(m_filters.sortOrder); }
    void setSortOrderIndex(int index);
    static QStringList sortOrderLabels();
    bool finishedOn() const { return m_filters.finished.value_or(false); }
    /// On writes true; off writes absent, never false.
    void setFinishedOn(bool on);
    QVariantList sections() const;
    bool hasAnyFacet() const;
    bool canClearLists() const;

    /// Appends the key, or takes out every occurrence of it.
    Q_INVOKABLE void toggle(const QString& section, const QString& key);
    void toggle(Section section, const QString& key);
    /// The sheet's "Clear": everything back to the defaults, sort order included.
    Q_INVOKABLE void clearAll();
    /// The inline panel's "Clear": the lists and the switch, keeping the sort order.
    Q_INVOKABLE void clearKeepingSortOrder();
    /// Takes over another editor's filters and facets (the sheet's draft from the pending set).
    Q_INVOKABLE void copyFrom(morvi::SearchFilterEditor* other);
    /// Takes over only the other editor's facets: buckets that arrive keep what was edited here.
    Q_INVOKABLE void copyFacetsFrom(morvi::SearchFilterEditor* other);

Q_SIGNALS:
    void filtersChanged();
    void sectionsChanged();
    /// The user changed the set through this editor.
    void edited();

private:
    void edit(SearchFilters filters);
    void store(const SearchFilters& filters);
    QList<QString>& listOf(SearchFilters& filters, Section section) const;
    /// The section's chip keys: its buckets, then the chosen values they lack (those chosen when
    /// the set was handed over first, so one taken off keeps its place and can be put back).
    QList<QString> chipKeys(Section section) const;

    SearchFilters m_filters;
    SearchFilters m_handedOver; // the set as last given by setFilters
    std::optional<SearchFacets> m_facets;
    LanguageName m_languageName;
};

} // namespace morvi
