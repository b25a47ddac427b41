/*
 * Checks how the filter editor turns chosen filters and facet buckets into sections of chips, and
 * how its edits reach a search. Tests feed it through setFilters() and setFacets(), change it with
 * toggle() or the switch and clear calls, and read back either filters() or the variant maps from
 * sections(), which depend on both inputs. The last test adds a view model with a fake service: a
 * draft copied from the pending editor changes nothing there until applyDraft(), whereas edits
 * made through pendingEditor() change the pending set directly.
 */
#include "Morvi_Comic/Search/SearchFilterEditor.h"
#include "Morvi_Comic/Search/SearchViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvi;
using Section = SearchFilterEditor::Section;

namespace {

// Each bucket is counted 0. The section tests build on this, so a group shows because it has a
// bucket, whatever the bucket's count.
QList<FacetItem> buckets(QStringList keys)
{
    QList<FacetItem> out;
    for (const QString& key : keys)
        out.append(FacetItem { key, 0 });
    return out;
}

// Keys come back in display order, so comparing the lists checks the order of the sections as well
// as their presence.
QStringList sectionKeys(const SearchFilterEditor& editor)
{
    QStringList out;
    for (const QVariant& section : editor.sections())
        out.append(section.toMap().value(QStringLiteral("key")).toString());
    return out;
}

} // namespace

TEST(SearchFilterEditor, ChipTapsAppendOrTakeOutEveryOccurrence)
{
    SearchFilterEditor editor;
    SearchFilters start;
    // The duplicate "a" is deliberate: one tap must take out both, leaving only "b". Removing just
    // the first match would leave "b", "a".
    start.tags = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a") };
    editor.setFilters(start);
    // Attached after setFilters(), so the expected count of 3 stands for the three toggles alone.
    QSignalSpy edited(&editor, &SearchFilterEditor::edited);

    editor.toggle(Section::Tags, QStringLiteral("a"));
    EXPECT_EQ(editor.filters().tags, QList<QString> { QStringLiteral("b") });
    // The same operation by section name instead of enum value. Both forms must act on the same
    // list, so "c" lands behind the "b" left by the call above.
    editor.toggle(QStringLiteral("tags"), QStringLiteral("c"));
    EXPECT_EQ(editor.filters().tags, (QList<QString> { QStringLiteral("b"), QStringLiteral("c") }));
    // Keys are kept exactly: a language key with spaces goes into the list as it is.
    editor.toggle(Section::Languages, QStringLiteral(" ZH-tw "));
    EXPECT_EQ(editor.filters().languages, QList<QString> { QStringLiteral(" ZH-tw ") });
    EXPECT_EQ(edited.count(), 3);
}

TEST(SearchFilterEditor, CompletedSwitchWritesTrueOrAbsent)
{
    SearchFilterEditor editor;
    SearchFilters notFinished;
    // The value has three states: absent, false and true. The switch shows only on or off, so
    // false reads as off, and switching on and off again ends at absent rather than going back to
    // false.
    notFinished.finished = false;
    editor.setFilters(notFinished);
    EXPECT_FALSE(editor.finishedOn());
    editor.setFinishedOn(true);
    EXPECT_EQ(editor.filters().finished, std::optional<bool>(true));
    editor.setFinishedOn(false);
    EXPECT_FALSE(editor.filters().finished.has_value());
}

TEST(SearchFilterEditor, ClearFormsKeepOrDropTheSortOrder)
{
    SearchFilters edited;
    edited.tags = { QStringLiteral("x") };
    edited.finished = true;
    edited.sortOrder = SearchSortOrder::latest;

    SearchFilterEditor sheet;
    sheet.setFilters(edited);
    // clearAll() goes back to a default-built filter set, so the sort order is lost along with the
    // tags and the finished flag.
    sheet.clearAll();
    EXPECT_EQ(sheet.filters(), SearchFilters {});

    SearchFilterEditor panel;
    panel.setFilters(edited);
    panel.clearKeepingSortOrder();
    SearchFilters expected;
    expected.sortOrder = SearchSortOrder::latest;
    EXPECT_EQ(panel.filters(), expected);
    EXPECT_FALSE(panel.canClearLists()); // only the sort order differs now
}

TEST(SearchFilterEditor, SectionsShowOnlyGroupsWithBuckets)
{
    struct Case {
        const char* name;
        std::optional<SearchFacets> facets;
        QStringList sections;
    };
    SearchFacets onlyFinished;
    // Finished buckets give no section of their own, so a reply holding only these counts as
    // having no facets to show.
    onlyFinished.finished = buckets({ QStringLiteral("true") });
    SearchFacets onlyTags;
    onlyTags.tags = buckets({ QStringLiteral("action") });
    // A list that is present but empty must hide its section just like one that was never set.
    onlyTags.categories = QList<FacetItem> {};
    SearchFacets all;
    all.categories = buckets({ QStringLiteral("c") });
    all.tags = buckets({ QStringLiteral("t") });
    all.translationTeams = buckets({ QStringLiteral("team") });
    all.languages = buckets({ QStringLiteral("en") });
    const Case cases[] = {
        { "absent", std::nullopt, {} },
        { "five empty lists", SearchViewModel::emptyFacets(), {} },
        { "only the finished list", onlyFinished, {} },
        { "only tags", onlyTags, { QStringLiteral("tags") } },
        { "all four in order", all,
            { QStringLiteral("categories"), QStringLiteral("tags"), QStringLiteral("translationTeams"), QStringLiteral("languages") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFilterEditor editor;
        editor.setFacets(c.facets);
        EXPECT_EQ(sectionKeys(editor), c.sections);
        // hasAnyFacet() has to agree with the sections in every case: true exactly when at least
        // one is expected.
        EXPECT_EQ(editor.hasAnyFacet(), !c.sections.isEmpty());
    }
}

// A filtered search without results has no buckets: the chosen filters still show as chips,
// counted 0, rather than the "Filters unavailable" note, and one taken off keeps its chip so it
// can be put back.
TEST(SearchFilterEditor, ChosenFiltersKeepTheirChipsWhereTheFacetsLackThem)
{
    // Writes each chip as key:count, with a star when selected, so "romance:0*" is a chosen tag
    // without a bucket. The section argument is a position among the sections shown, not the enum
    // value: with only tags and languages present, languages is 1.
    const auto chipsOf = [](const SearchFilterEditor& editor, int section) {
        QStringList out;
        for (const QVariant& chip : editor.sections().at(section).toMap().value(QStringLiteral("chips")).toList()) {
            const QVariantMap map = chip.toMap();
            out.append(map.value(QStringLiteral("key")).toString() + QLatin1Char(':') + map.value(QStringLiteral("count")).toString()
                + (map.value(QStringLiteral("selected")).toBool() ? QStringLiteral("*") : QString()));
        }
        return out;
    };
    SearchFilters chosen;
    chosen.tags = { QStringLiteral("romance") };
    chosen.languages = { QStringLiteral("fr") };

    SearchFilterEditor editor;
    editor.setLanguageName([](const QString& key) { return key; });
    editor.setFacets(SearchViewModel::emptyFacets());
    // The facets are empty at this point, so both sections and their chips come from the chosen
    // filters alone.
    editor.setFilters(chosen);
    EXPECT_TRUE(editor.hasAnyFacet());
    EXPECT_EQ(sectionKeys(editor), (QStringList { QStringLiteral("tags"), QStringLiteral("languages") }));
    EXPECT_EQ(chipsOf(editor, 0), QStringList { QStringLiteral("romance:0*") });
    EXPECT_EQ(chipsOf(editor, 1), QStringList { QStringLiteral("fr:0*") });

    // Taking the tag off removes only the star. The editor has to remember the key, since neither
    // the filters nor the facets hold it any more.
    editor.toggle(Section::Tags, QStringLiteral("romance"));
    EXPECT_EQ(chipsOf(editor, 0), QStringList { QStringLiteral("romance:0") });

    // Buckets come first; a chosen value among them is not shown twice.
    SearchFacets facets;
    // "romance" now has a bucket, so its chip takes the count 2 and the bucket's place. "comedy",
    // chosen next, has none and is added behind the buckets with count 0.
    facets.tags = QList<FacetItem> { { QStringLiteral("action"), 3 }, { QStringLiteral("romance"), 2 } };
    editor.setFacets(facets);
    editor.toggle(Section::Tags, QStringLiteral("comedy"));
    EXPECT_EQ(chipsOf(editor, 0), (QStringList { QStringLiteral("action:3"), QStringLiteral("romance:2"), QStringLiteral("comedy:0*") }));

    // Nothing chosen and no buckets: the note.
    SearchFilterEditor plain;
    plain.setFacets(SearchViewModel::emptyFacets());
    plain.setFilters(SearchFilters {});
    EXPECT_FALSE(plain.hasAnyFacet());
}

TEST(SearchFilterEditor, LanguageChipsAreNamedButKeepTheirKey)
{
    SearchFilterEditor editor;
    SearchFacets facets;
    // A reader hears a language facet by its name: a code the comic table does not hold is named
    // in words as well (a screen reader spells "vi" out); a key that is no language code stays.
    facets.languages = buckets({ QStringLiteral(" ZH-tw "), QStringLiteral("fr"), QStringLiteral("vi"),
        QStringLiteral("zh"), QStringLiteral("qqq") });
    // No naming function is set here, so the labels come from the editor's default one.
    editor.setFacets(facets);
    // Only the language group has buckets, which is why the first section is the right one.
    const QVariantList chips = editor.sections().first().toMap().value(QStringLiteral("chips")).toList();
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Traditional Chinese"));
    EXPECT_EQ(chips[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("French"));
    EXPECT_EQ(chips[2].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Vietnamese"));
    EXPECT_EQ(chips[3].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Chinese"));
    EXPECT_EQ(chips[4].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("qqq"));
    // The untrimmed key must be sent back: the name is found despite the spaces and capitals, but
    // the filter holds the key exactly as the facet gave it.
    editor.toggle(QStringLiteral("languages"), QStringLiteral(" ZH-tw "));
    EXPECT_EQ(editor.filters().languages, QList<QString> { QStringLiteral(" ZH-tw ") });
}

TEST(SearchFilterEditor, ChipsMarkSelectionAndNameLanguages)
{
    SearchFilterEditor editor;
    // Replaces the default naming. It cleans the key only for the lookup and the label, so the
    // test can tell a changed label from a changed key.
    editor.setLanguageName([](const QString& key) { return key.trimmed().toLower() == QStringLiteral("zh-tw") ? QStringLiteral("Traditional Chinese") : key.trimmed(); });
    SearchFacets facets;
    facets.languages = buckets({ QStringLiteral(" ZH-tw "), QStringLiteral("fr") });
    editor.setFacets(facets);
    editor.toggle(Section::Languages, QStringLiteral("fr"));
    const QVariantList chips = editor.sections().first().toMap().value(QStringLiteral("chips")).toList();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Traditional Chinese"));
    EXPECT_EQ(chips[0].toMap().value(QStringLiteral("key")).toString(), QStringLiteral(" ZH-tw "));
    EXPECT_FALSE(chips[0].toMap().value(QStringLiteral("selected")).toBool());
    EXPECT_TRUE(chips[1].toMap().value(QStringLiteral("selected")).toBool());
}

// The sheet edits a private draft: a swipe (no apply) leaves the pending set alone; "Apply" writes
// the pending set, then applies it.
TEST(SearchFilterEditor, SheetDraftReachesTheSearchOnlyThroughApply)
{
    auto service = std::make_shared<morvi::test::FakeSearchService>();
    // Both calls get an empty answer before the model is built, so none of its requests stays
    // pending.
    service->searchCalls.answer(SearchResultsData {});
    service->getFiltersCalls.answer(FiltersData {});
    SearchViewModel model(service);

    SearchFilterEditor draft;
    // The draft gets its own copy of the filters: the toggle below must not show in
    // pendingFilters(), nor start a search.
    draft.copyFrom(model.pendingEditor());
    draft.toggle(Section::Tags, QStringLiteral("drama"));
    EXPECT_TRUE(model.pendingFilters().tags.isEmpty());
    EXPECT_EQ(service->searchCalls.count(), 0);

    draft.copyFrom(model.pendingEditor()); // opened again: the edits are gone
    EXPECT_TRUE(draft.filters().tags.isEmpty());
    draft.toggle(Section::Tags, QStringLiteral("drama"));
    model.applyDraft(&draft);
    // The search need not have been sent when applyDraft() returns, so the test waits for it
    // before reading the arguments of the last call.
    ASSERT_TRUE(service->searchCalls.waitForCalls(1));
    EXPECT_EQ(std::get<1>(service->searchCalls.lastArguments()).tags, QList<QString> { QStringLiteral("drama") });
    EXPECT_EQ(model.appliedFilters().tags, QList<QString> { QStringLiteral("drama") });

    // The inline panel edits the pending set in place and enables "Apply" only when it differs.
    EXPECT_FALSE(model.pendingDiffersFromApplied());
    // Pending becomes "drama", "comedy" while the applied set keeps its one tag. That difference
    // is what pendingDiffersFromApplied() reports.
    model.pendingEditor()->toggle(Section::Tags, QStringLiteral("comedy"));
    EXPECT_TRUE(model.pendingDiffersFromApplied());
    EXPECT_EQ(model.appliedFilters().tags.size(), 1);
}
