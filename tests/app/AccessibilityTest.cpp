// The app as a screen reader and a keyboard meet it, against the local stand-in service: every
// screen that can be reached (sign-in, registration, password reset, each destination in the tab
// and the split layout, the profile sheet and every screen registered with the screen factory)
// is walked for controls without a name, a role or a working press action; presses through the
// accessibility interface do what clicks do; page titles are headings; focus scrolls into view.
// In English and in Simplified Chinese.

#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Search/CategoryBrowsing.h"
#include "ShellTestSupport.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Episodes.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"

#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;
using AppLocale = LocaleManager::AppLocale;

namespace {

const int kWait = 10000;
const QUrl kRootView(QStringLiteral("qrc:/qt/qml/MorviComic/RootView.qml"));

QQuickItem* findIn(QQuickItem* scope, const QString& name)
{
    if (!scope)
        return nullptr;
    QList<QQuickItem*> queue { scope };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        if (item->objectName() == name)
            return item;
        queue << item->childItems();
    }
    return nullptr;
}

bool shows(QmlTestHarness& qml, const char* name)
{
    return isOnScreen(findInWindow(qml.window(), QString::fromLatin1(name)));
}

/// A spinner, a loading indicator or a shimmer placeholder is shown.
bool isLoading(QQuickWindow* window)
{
    bool loading = false;
    QList<QQuickItem*> queue { window->contentItem() };
    while (!queue.isEmpty() && !loading) {
        QQuickItem* item = queue.takeFirst();
        if (!item->isVisible())
            continue;
        const QByteArray type = item->metaObject()->className();
        loading = type.startsWith("MorviSpinner") || type.startsWith("LoadingIndicator")
            || type.startsWith("ShimmerPlaceholder") || type.contains("BusyIndicator");
        queue << item->childItems();
    }
    return loading;
}

/// What the stand-in holds that pushed screens are opened with.
struct Catalogue {
    QList<Comic> comics;
    Comic comic;
    Creator creator;
    Episode episode;
};

class AppAccessibility;

// How a screen registered with the screen factory is opened.
enum class Opening { Push, Cover };

struct RegisteredScreen {
    const char* name;
    Opening opening;
    // The properties it is opened with: real ids of the stand-in's catalogue, nothing that acts.
    std::function<QJSValue(AppAccessibility&)> properties;
};

/// The app, signed out, in a real offscreen window over the stand-in, with the screen factory
/// and the string catalogue of the language under test.
class AppAccessibility : public ::testing::TestWithParam<AppLocale> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        enableAccessibility();
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        shell->locale->setLocale(GetParam());
        appearance = std::make_unique<AppAppearance>(*shell->theme, *shell->locale);
        appearance->addEngine(&qml.engine());
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 },
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell->root.get()) } }));
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::AccountFlow && page("loginView"); }, kWait));
    }

    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        appearance.reset();
        factory.reset();
        shell.reset();
    }

    QQuickWindow* window() const { return qml.window(); }
    AppRouter* router() const { return shell->root->router(); }

    /// The account flow's page when it is the one shown and settled.
    QQuickItem* page(const char* name = nullptr)
    {
        QQuickItem* stack = qml.find(QStringLiteral("accountStack"));
        if (!stack || stack->property("busy").toBool())
            return nullptr;
        auto* current = qvariant_cast<QQuickItem*>(stack->property("currentItem"));
        return current && (!name || current->objectName() == QLatin1String(name)) ? current : nullptr;
    }

    void settle()
    {
        qml.waitFor([&] { return !isLoading(window()); }, kWait);
        qml.settle();
    }

    /// Walks what is shown now: its faults are collected, and it must say what it is.
    void walk(const QString& screen)
    {
        settle();
        if (shownControls(window()).isEmpty())
            faults << screen + QStringLiteral(": no control found at all");
        faults << accessibilityFaults(window(), screen);
        if (shownHeadings(window()).isEmpty())
            faults << screen + QStringLiteral(": no heading says which page this is");
    }

    void pressAccessibly(QQuickItem* item, const char* what)
    {
        ASSERT_TRUE(item) << what;
        ASSERT_TRUE(accessiblePress(item)) << what << ": no press action";
    }

    /// The navigation stack of the destination shown now.
    QQuickItem* currentStack()
    {
        if (router()->splitLayout())
            return shownInWindow(window(), QStringLiteral("detailStack"));
        const QString raw = router()->tabs().at(router()->selectedTabIndex()).toMap().value(QStringLiteral("rawValue")).toString();
        return shownInWindow(window(), QStringLiteral("tabStack_") + raw);
    }

    QJSValue object(std::initializer_list<std::pair<const char*, QJSValue>> values)
    {
        QJSValue out = qml.engine().newObject();
        for (const auto& [key, value] : values)
            out.setProperty(QString::fromLatin1(key), value);
        return out;
    }

    void openRegistered(const RegisteredScreen& row, const QString& layout);
    void walkReaderSettings(const QString& screen);

    /// Signs in with the demo account from the sign-in screen, by the accessibility press.
    void signIn()
    {
        QQuickItem* username = findIn(page("loginView"), QStringLiteral("usernameField"));
        QQuickItem* password = findIn(page("loginView"), QStringLiteral("passwordField"));
        ASSERT_TRUE(username && password);
        qml.typeText(username, QStringLiteral("demo"));
        qml.typeText(password, QStringLiteral("demo-password"));
        pressAccessibly(findIn(page(), QStringLiteral("loginButton")), "Log In");
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::Main; }, kWait)) << "Log In did not sign in";
        settle();
    }

    /// Opens the profile sheet from the home destination by the accessibility press.
    void openProfile()
    {
        router()->selectTabIndex(0);
        qml.settle();
        pressAccessibly(shownInWindow(window(), QStringLiteral("profileButton")), "Profile button");
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(shownInWindow(window(), QStringLiteral("profileDoneButton"))); }, kWait));
    }

    void resizeTo(QSize size)
    {
        window()->resize(size);
        qobject_cast<QQuickItem*>(qml.rootObject())->setSize(QSizeF(size));
        ASSERT_TRUE(qml.waitFor([&] { return router()->splitLayout() == (size.width() >= 700); }));
    }

    // Listens from before the first screen is made until after the window is gone, as a screen
    // reader started before the app does.
    ScreenReaderListener listener;
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("6"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<AppAppearance> appearance;
    std::unique_ptr<ScreenFactory> factory;
    Catalogue catalogue;
    QStringList faults;
    QmlTestHarness qml;
};

// Every screen the shell registers, with what it is opened with. A screen registered without a
// row here fails the walk: add its row (the names below that nobody registers yet are skipped).
const QList<RegisteredScreen> kRegisteredScreens {
    { "comicDetail", Opening::Push, [](AppAccessibility& t) {
         return t.object({ { "comicId", QJSValue(t.catalogue.comic.id) } }); } },
    { "linkedComic", Opening::Push, [](AppAccessibility& t) {
         return t.object({ { "comicReference", QJSValue(t.catalogue.comic.id) } }); } },
    { "history", Opening::Push, [](AppAccessibility& t) { return t.object({}); } },
    { "categoryComics", Opening::Push, [](AppAccessibility& t) {
         const QJSValue first = t.qml.engine().evaluate(QStringLiteral("(function(grid) { return grid.categoryAt(0) })"))
                                    .call({ t.qml.engine().toScriptValue(t.router()->categoryGrid()) });
         return t.object({ { "category", first } }); } },
    { "reader", Opening::Cover, [](AppAccessibility& t) {
         return t.object({ { "episodeId", QJSValue(t.catalogue.episode.id) },
             { "totalPages", QJSValue(int(t.catalogue.episode.pagesCount)) },
             { "comicId", QJSValue(t.catalogue.comic.id) } }); } },
    { "commentList", Opening::Push, [](AppAccessibility& t) {
         return t.object({ { "comicId", QJSValue(t.catalogue.comic.id) } }); } },
    { "episodeList", Opening::Push, [](AppAccessibility& t) {
         return t.object({ { "comicId", QJSValue(t.catalogue.comic.id) } }); } },
    { "filteredComics", Opening::Push, [](AppAccessibility& t) {
         return t.object({ { "filterType", QJSValue(QStringLiteral("author")) },
             { "value", QJSValue(t.catalogue.comic.authors.value(0)) } }); } },
    { "knightComics", Opening::Push, [](AppAccessibility& t) {
         const Creator& c = t.catalogue.creator;
         return t.object({ { "creator", t.object({ { "id", QJSValue(c.id) }, { "displayName", QJSValue(c.displayName) },
                                            { "username", QJSValue(c.username) } }) } }); } },
    { "comicFullList", Opening::Push, [](AppAccessibility& t) {
         QJSValue comics = t.qml.engine().newArray(t.catalogue.comics.size());
         for (int i = 0; i < t.catalogue.comics.size(); ++i) {
             const Comic& c = t.catalogue.comics.at(i);
             comics.setProperty(i, t.object({ { "comicId", QJSValue(c.id) }, { "title", QJSValue(c.title) },
                                       { "authors", t.qml.engine().toScriptValue(QStringList(c.authors)) },
                                       { "thumbnailUrl", QJSValue(c.thumbnailUrl) } }));
         }
         return t.object({ { "title", QJSValue(QStringLiteral("Similar")) }, { "comics", comics },
             { "hasMore", QJSValue(false) } }); } },
    { "latestComics", Opening::Push, [](AppAccessibility& t) { return t.object({}); } },
    { "recommendations", Opening::Push, [](AppAccessibility& t) { return t.object({}); } },
};

// The reader's settings, opened, walked and used as a screen reader does: the bars by Enter on
// the pages, the sheet by its button, the reading mode by the Toggle offered first for a choice;
// then the vertical strip pages by keys.
void AppAccessibility::walkReaderSettings(const QString& screen)
{
    // The reader builds its pages a slice at a time after it opens.
    QQuickItem* surface = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (surface = shownInWindow(window(), QStringLiteral("readerSurface"))); }, kWait));
    auto surfaceItem = [&] { return qvariant_cast<QQuickItem*>(surface->property("item")); };
    // Enter on the pages does what a tap does.
    surfaceItem()->forceActiveFocus();
    qml.keyClick(Qt::Key_Return);
    QQuickItem* settingsButton = shownInWindow(window(), QStringLiteral("readerSettingsButton"));
    ASSERT_TRUE(qml.waitFor([&] {
        settingsButton = shownInWindow(window(), QStringLiteral("readerSettingsButton"));
        return settingsButton && settingsButton->opacity() == 1;
    }, kWait)) << "Enter on the pages shows the bars";
    pressAccessibly(settingsButton, "Settings");
    QQuickItem* done = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(done = shownInWindow(window(), QStringLiteral("settingsDoneButton"))); }, kWait));
    walk(screen + QStringLiteral(" › Settings"));

    QQuickItem* picker = shownInWindow(window(), QStringLiteral("modePicker"));
    ASSERT_TRUE(picker);
    QList<QQuickItem*> options;
    for (const QString& name : { QStringLiteral("modePickerOption0"), QStringLiteral("modePickerOption1") }) {
        QQuickItem* option = shownInWindow(window(), name);
        if (option && option->inherits("QQuickAbstractButton") && picker->isAncestorOf(option))
            options.append(option);
    }
    ASSERT_EQ(options.size(), 2);
    for (const int chosen : { 1, 0 }) { // Horizontal, then Vertical
        QAccessibleInterface* option = accessibleOf(options.at(chosen));
        ASSERT_TRUE(option && option->actionInterface());
        const QStringList actions = option->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        // What a screen reader does first: the first action listed.
        option->actionInterface()->doAction(actions.first());
        settle();
        // The view just made for the mode keeps its handlers through a full collection.
        qml.engine().collectGarbage();
        settle();
        const char* expected = chosen == 1 ? "HorizontalReaderView" : "VerticalReaderView";
        EXPECT_TRUE(surfaceItem() && QByteArray(surfaceItem()->metaObject()->className()).startsWith(expected))
            << qPrintable(actions.first()) << " on " << qPrintable(option->text(QAccessible::Name)) << " did not switch the reader";
        int checked = 0;
        for (QQuickItem* item : options)
            checked += accessibleOf(item)->state().checked ? 1 : 0;
        EXPECT_EQ(checked, 1) << "choices that say they are checked";
    }
    pressAccessibly(done, "Done");
    ASSERT_TRUE(qml.waitFor([&] { return !shownInWindow(window(), QStringLiteral("settingsDoneButton")); }, kWait));

    // PageDown moves the strip by a screen, PageUp back.
    QQuickItem* strip = shownInWindow(window(), QStringLiteral("verticalStrip"));
    ASSERT_TRUE(strip);
    surfaceItem()->forceActiveFocus();
    const qreal top = strip->property("contentY").toReal();
    qml.keyClick(Qt::Key_PageDown);
    settle();
    EXPECT_GT(strip->property("contentY").toReal(), top) << "PageDown does not move the strip";
    qml.keyClick(Qt::Key_PageUp);
    settle();
    EXPECT_EQ(strip->property("contentY").toReal(), top) << "PageUp does not move it back";
}

void AppAccessibility::openRegistered(const RegisteredScreen& row, const QString& layout)
{
    const QString name = QString::fromLatin1(row.name);
    const QString screen = layout + QStringLiteral(" › ") + name;
    const QJSValue properties = row.properties(*this);
    if (row.opening == Opening::Cover) {
        // As the screens that open it do: a cover made by the component's createObject over the
        // window, owned by it, that closes itself. (Made from C++ and handed to the collector with
        // no parent and no reference, the cover and the data of every view it makes could be
        // collected while still shown.)
        const QJSValue made = qml.engine()
            .evaluate(QStringLiteral("(function(url, parent, properties) {"
                                     " return Qt.createComponent(url).createObject(parent, properties) })"))
            .call({ QJSValue(factory->url(name).toString()), qml.engine().toScriptValue(window()->contentItem()),
                properties });
        QObject* cover = made.toQObject();
        ASSERT_TRUE(cover) << qPrintable(made.toString());
        QPointer<QObject> alive(cover);
        ASSERT_TRUE(qml.waitFor([&] { return alive && alive->property("opened").toBool(); }, kWait));
        // A full collection while it is shown takes nothing of it away.
        qml.engine().collectGarbage();
        settle();
        ASSERT_TRUE(alive) << row.name << " was collected while shown";
        walk(screen);
        if (name == QLatin1String("reader"))
            walkReaderSettings(screen);
        // Escape closes it as its close button does.
        qml.keyClick(Qt::Key_Escape);
        if (alive && alive->property("visible").toBool())
            QMetaObject::invokeMethod(cover, "close");
        EXPECT_TRUE(qml.waitFor([&] { return !alive; }, kWait)) << row.name << " stays after closing";
        return;
    }
    QQuickItem* stack = currentStack();
    ASSERT_TRUE(stack);
    const int depth = stack->property("depth").toInt();
    const QJSValue pushed = factory->push(qml.engine().toScriptValue(stack), name, properties);
    ASSERT_TRUE(pushed.isQObject()) << row.name;
    ASSERT_TRUE(qml.waitFor([&] {
        return !stack->property("busy").toBool() && qvariant_cast<QQuickItem*>(stack->property("currentItem")) == pushed.toQObject();
    }, kWait)) << row.name;
    walk(screen);
    qml.engine().evaluate(QStringLiteral("(function(stack, depth) { while (stack.depth > depth) stack.pop(null) })"))
        .call({ qml.engine().toScriptValue(stack), QJSValue(depth) });
    ASSERT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool() && stack->property("depth").toInt() == depth; }, kWait));
}

// Signing out with a screen reader listening, after the profile's drop-down lists were opened
// and used, in both layouts: the signed-in screens are torn down without a crash and the sign-in
// screen comes back. Offscreen Qt passes no accessibility event to a listener, so the crash a
// listening screen reader set off here (Qt's own drop-down list, torn down with the profile) is
// caught by the same visit over the real AT-SPI bus, in tests/screenreader.
TEST_P(AppAccessibility, SigningOutWithAScreenReaderListeningAfterUsingTheProfileLists)
{
    for (const QSize size : { QSize(390, 844), QSize(1024, 768) }) {
        SCOPED_TRACE(size.width());
        signIn();
        resizeTo(size);
        openProfile();
        for (const char* name : { "picker_theme", "picker_language", "picker_imageQuality" }) {
            QQuickItem* picker = shownInWindow(window(), QString::fromLatin1(name));
            ASSERT_TRUE(picker) << name;
            picker->forceActiveFocus(Qt::TabFocusReason);
            qml.keyClick(Qt::Key_Space);
            ASSERT_TRUE(qml.waitFor([&] { return picker->property("popup").value<QObject*>()->property("opened").toBool(); }, kWait))
                << name << " opens its list";
            qml.keyClick(Qt::Key_Down);
            qml.keyClick(Qt::Key_Up);
            qml.keyClick(Qt::Key_Return);
            ASSERT_TRUE(qml.waitFor([&] { return !picker->property("popup").value<QObject*>()->property("visible").toBool(); }, kWait))
                << name << " closes its list";
        }
        pressAccessibly(shownInWindow(window(), QStringLiteral("logoutButton")), "Log Out");
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(shownInWindow(window(), QStringLiteral("logoutConfirm"))); }, kWait));
        pressAccessibly(shownInWindow(window(), QStringLiteral("logoutConfirm")), "Log Out in the confirmation");
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::AccountFlow && page("loginView"); }, kWait));
        settle();
        EXPECT_FALSE(shownInWindow(window(), QStringLiteral("logoutDialog"))) << "the confirmation stays behind";
        EXPECT_FALSE(shownInWindow(window(), QStringLiteral("profileDoneButton"))) << "the profile stays behind";
        walk(QStringLiteral("Sign-in after signing out"));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << qPrintable(faults.join(u'\n'));
}

/// The entries of a drop-down list's open list, in order, as the accessibility tree shows them.
QList<QQuickItem*> listEntries(QQuickItem* box)
{
    QList<QQuickItem*> entries;
    auto* popup = box->property("popup").value<QObject*>();
    auto* list = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return entries;
    QList<QQuickItem*> children = content->childItems();
    std::sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    for (QQuickItem* child : children) {
        if (isShown(child) && child->inherits("QQuickAbstractButton"))
            entries.append(child);
    }
    return entries;
}

bool listOpen(QQuickItem* box)
{
    auto* popup = box->property("popup").value<QObject*>();
    return popup && popup->property("opened").toBool();
}

// The profile's drop-down lists, as a screen reader uses them: a press opens a list showing all its
// entries; each entry is a named list item with a press; a press on an entry chooses it, and the
// box then shows that choice, the language box too after the whole interface changed language.
// (That the arrows announce the entry they move to is heard over the real AT-SPI bus, in
// tests/screenreader: offscreen Qt has no platform accessibility and passes no event on.)
TEST_P(AppAccessibility, TheProfileListsAnnounceTheirEntriesAndShowWhatWasChosen)
{
    signIn();
    openProfile();
    const auto tr = [](const char* text) { return QCoreApplication::translate("Morvi", text); };
    for (const char* name : { "picker_theme", "picker_language", "picker_imageQuality" }) {
        SCOPED_TRACE(name);
        QQuickItem* box = shownInWindow(window(), QString::fromLatin1(name));
        ASSERT_TRUE(box);
        // Closed, the box says it can be expanded and that it is not, and its choice is its value.
        QAccessibleInterface* closed = accessibleOf(box);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(closed->state().expandable);
        EXPECT_FALSE(closed->state().expanded);
        EXPECT_EQ(closed->text(QAccessible::Value), box->property("displayText").toString());
        EXPECT_FALSE(closed->text(QAccessible::Value).isEmpty());
        pressAccessibly(box, name);
        ASSERT_TRUE(qml.waitFor([&] { return listOpen(box); }, kWait)) << "a press opens the list";
        ASSERT_TRUE(qml.waitFor([&] { return listEntries(box).size() == box->property("count").toInt(); }, kWait))
            << listEntries(box).size() << " entries shown of " << box->property("count").toInt();
        EXPECT_TRUE(accessibleOf(box)->state().expanded) << "open, the box says it is expanded";
        // The open list is a dialog named as its box.
        auto* listContent = box->property("popup").value<QObject*>()->property("contentItem").value<QQuickItem*>();
        QAccessibleInterface* dialog = listContent ? accessibleOf(listContent->parentItem()) : nullptr;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->role(), QAccessible::Dialog);
        EXPECT_EQ(dialog->text(QAccessible::Name), accessibleOf(box)->text(QAccessible::Name));
        const QList<QQuickItem*> entries = listEntries(box);
        for (QQuickItem* entry : entries) {
            QAccessibleInterface* iface = accessibleOf(entry);
            ASSERT_TRUE(iface) << "an entry is not in the accessibility tree";
            EXPECT_EQ(iface->role(), QAccessible::ListItem);
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
            EXPECT_TRUE(iface->actionInterface()
                && iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
        qml.keyClick(Qt::Key_Escape);
        ASSERT_TRUE(qml.waitFor([&] { return !listOpen(box); }, kWait));
        EXPECT_TRUE(qml.waitFor([&] { return !accessibleOf(box)->state().expanded; }, kWait)) << "closed again";
    }

    // Chosen by pressing an entry: the choice is made and the closed box shows it.
    auto choose = [&](const char* name, int index) {
        QQuickItem* box = shownInWindow(window(), QString::fromLatin1(name));
        pressAccessibly(box, name);
        ASSERT_TRUE(qml.waitFor([&] { return listOpen(box); }, kWait));
        pressAccessibly(listEntries(box).value(index), "entry");
        ASSERT_TRUE(qml.waitFor([&] { return !listOpen(box); }, kWait)) << "a press on an entry closes the list";
        settle();
    };
    const bool chinese = GetParam() == AppLocale::ZhHans;
    const QList<std::tuple<AppLocale, QString>> languages { { chinese ? AppLocale::En : AppLocale::ZhHans,
                                                               chinese ? QStringLiteral("English") : QStringLiteral("简体中文") },
        { GetParam(), chinese ? QStringLiteral("简体中文") : QStringLiteral("English") } };
    for (const auto& [locale, text] : languages) {
        SCOPED_TRACE(text.toStdString());
        choose("picker_language", int(locale));
        EXPECT_EQ(shell->locale->locale(), locale);
        QQuickItem* box = shownInWindow(window(), QStringLiteral("picker_language"));
        EXPECT_EQ(box->property("displayText").toString(), text) << "the box shows the stored choice";
        EXPECT_TRUE(accessibleOf(box)->text(QAccessible::Description).contains(text)) << "and says it";
        EXPECT_EQ(accessibleOf(box)->text(QAccessible::Name), tr("Language"));
        EXPECT_EQ(shownInWindow(window(), QStringLiteral("picker_theme"))->property("displayText").toString(), tr("System"))
            << "the other boxes keep theirs";
    }
    choose("picker_theme", 2);
    EXPECT_EQ(shell->theme->mode(), ThemeManager::Mode::Dark);
    EXPECT_EQ(shownInWindow(window(), QStringLiteral("picker_theme"))->property("displayText").toString(), tr("Dark"));
}

TEST_P(AppAccessibility, EveryReachableScreenNamesItsControlsAndPressesDoWhatClicksDo)
{
    // Names are in the app's language: the catalogue's text, which in Chinese is not the English.
    const bool chinese = GetParam() == AppLocale::ZhHans;
    const QList<std::pair<const char*, const char*>> labels {
        { "loginButton", "Log In" }, { "usernameField", "Username" }, { "registerLink", "Register" } };
    for (const auto& [name, english] : labels) {
        QQuickItem* item = findIn(page(), QString::fromLatin1(name));
        QQuickItem* area = findIn(item, QStringLiteral("primaryButtonArea"));
        QAccessibleInterface* element = accessibleOf(area ? area : item);
        ASSERT_TRUE(element) << name;
        const QString translated = QCoreApplication::translate("Morvi", english);
        EXPECT_EQ(element->text(QAccessible::Name), translated) << name;
        EXPECT_EQ(translated != QLatin1String(english), chinese) << name;
    }
    // The password field is named like any other field, and says it is one: its text stays hidden.
    QQuickItem* password = findIn(page(), QStringLiteral("passwordField"));
    qml.typeText(password, QStringLiteral("secret"));
    QAccessibleInterface* passwordField = accessibleOf(password);
    ASSERT_TRUE(passwordField);
    EXPECT_EQ(passwordField->text(QAccessible::Name), QCoreApplication::translate("Morvi", "Password"));
    EXPECT_TRUE(passwordField->state().passwordEdit) << "announced as a password field, so its text is not read out";
    EXPECT_FALSE(passwordField->text(QAccessible::Value).contains(QStringLiteral("secret")));
    qml.keyClick(Qt::Key_A, Qt::ControlModifier);
    qml.keyClick(Qt::Key_Backspace);

    // The account screens, moved through with the accessibility interface's presses.
    walk(QStringLiteral("Sign-in"));
    pressAccessibly(findIn(page(), QStringLiteral("registerLink")), "Register link");
    ASSERT_TRUE(qml.waitFor([&] { return page("registerView"); }, kWait)) << "a press on Register opens registration";
    walk(QStringLiteral("Registration"));
    pressAccessibly(qml.find(QStringLiteral("backButton")), "Back");
    ASSERT_TRUE(qml.waitFor([&] { return page("loginView"); }, kWait)) << "a press on Back goes back";
    pressAccessibly(findIn(page(), QStringLiteral("forgotPasswordLink")), "Forgot password link");
    ASSERT_TRUE(qml.waitFor([&] { return page("forgotPasswordView"); }, kWait));
    walk(QStringLiteral("Password reset"));
    pressAccessibly(qml.find(QStringLiteral("backButton")), "Back");
    ASSERT_TRUE(qml.waitFor([&] { return page("loginView"); }, kWait));

    // A wrong password: the error row is announced as an alert.
    qml.typeText(findIn(page(), QStringLiteral("usernameField")), QStringLiteral("demo"));
    qml.typeText(findIn(page(), QStringLiteral("passwordField")), QStringLiteral("wrong-password"));
    pressAccessibly(findIn(page(), QStringLiteral("loginButton")), "Log In");
    ASSERT_TRUE(qml.waitFor([&] { return !shownAlerts(window()).isEmpty(); }, kWait)) << "the error row is no alert";
    walk(QStringLiteral("Sign-in with an error"));

    // "Log In" pressed as a screen reader does signs in, as a click does.
    password = findIn(page(), QStringLiteral("passwordField"));
    qml.typeText(password, QString());
    qml.keyClick(Qt::Key_A, Qt::ControlModifier);
    qml.typeText(password, QStringLiteral("demo-password"));
    pressAccessibly(findIn(page(), QStringLiteral("loginButton")), "Log In");
    ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::Main; }, kWait)) << "Log In did not sign in";

    const auto comics = test::await(shell->container->comicService()->listComics(5, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_FALSE(comics.comics.isEmpty());
    catalogue.comics = comics.comics;
    catalogue.comic = comics.comics.first();
    catalogue.creator = test::await(shell->container->comicService()->getComic(catalogue.comic.id)).creator;
    const auto episodes = test::await(shell->container->episodeService()->listEpisodes(catalogue.comic.id, 5, std::nullopt, std::nullopt));
    ASSERT_FALSE(episodes.episodes.isEmpty());
    catalogue.episode = episodes.episodes.first();

    for (const QSize size : { QSize(390, 844), QSize(1024, 768) }) {
        window()->resize(size);
        qobject_cast<QQuickItem*>(qml.rootObject())->setSize(QSizeF(size));
        ASSERT_TRUE(qml.waitFor([&] { return router()->splitLayout() == (size.width() >= 700); }));
        const QString layout = router()->splitLayout() ? QStringLiteral("Split") : QStringLiteral("Tabs");
        const QString prefix = router()->splitLayout() ? QStringLiteral("sidebarRow_") : QStringLiteral("tab_");
        for (int i = 3; i >= 0; --i) {
            const QVariantMap tab = router()->tabs().at(i).toMap();
            const QString raw = tab.value(QStringLiteral("rawValue")).toString();
            SCOPED_TRACE((layout + u' ' + raw).toStdString());
            // A press on the tab (or sidebar row) switches to it, as a click does.
            pressAccessibly(shownInWindow(window(), prefix + raw), "destination");
            ASSERT_EQ(router()->selectedTabIndex(), i);
            walk(layout + QStringLiteral(" › ") + raw);
            if (raw == QLatin1String("library")) {
                // The library's name dialog: its buttons are pressed like any other.
                pressAccessibly(shownInWindow(window(), QStringLiteral("newFolderButton")), "New Folder");
                ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(shownInWindow(window(), QStringLiteral("nameCancel"))); }, kWait));
                walk(layout + QStringLiteral(" › library › New Folder"));
                pressAccessibly(shownInWindow(window(), QStringLiteral("nameCancel")), "Cancel");
                EXPECT_TRUE(qml.waitFor([&] { return !shownInWindow(window(), QStringLiteral("nameCancel")); }, kWait))
                    << "a press on Cancel closes the dialog";
            }
        }

        // The profile sheet, opened and closed with presses.
        router()->selectTabIndex(0);
        qml.settle();
        pressAccessibly(shownInWindow(window(), QStringLiteral("profileButton")), "Profile button");
        ASSERT_TRUE(qml.waitFor([&] { return isOnScreen(shownInWindow(window(), QStringLiteral("profileDoneButton"))); }, kWait));
        walk(layout + QStringLiteral(" › Profile"));
        pressAccessibly(shownInWindow(window(), QStringLiteral("profileDoneButton")), "Done");
        EXPECT_FALSE(router()->showProfile()) << "a press on Done closes the profile";
        ASSERT_TRUE(qml.waitFor([&] { return !shownInWindow(window(), QStringLiteral("profileDoneButton")); }, kWait));

        // Every screen the factory knows, opened over the home destination.
        router()->selectTabIndex(0);
        qml.settle();
        QStringList names = factory->names();
        names.sort();
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const auto row = std::find_if(kRegisteredScreens.begin(), kRegisteredScreens.end(),
                [&](const RegisteredScreen& r) { return name == QLatin1String(r.name); });
            if (row == kRegisteredScreens.end()) {
                ADD_FAILURE() << qPrintable(name) << " is registered but has no row in kRegisteredScreens";
                continue;
            }
            openRegistered(*row, layout);
        }
    }

    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << qPrintable(faults.join(u'\n'));
}

// After switching destination the tree says which page shows: its title is a heading, in the
// tab layout and in the split layout.
TEST(AccessibleHeadings, EachDestinationsTitleIsAHeading)
{
    enableAccessibility();
    Shell shell(true);
    shell.api->standing(kMePath, ScriptedApi::Answer::data(userJson(QStringLiteral("u1"))));
    shell.api->standing(kUpdatePath, ScriptedApi::Answer::data(updateJson(false, QStringLiteral("none"))));
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 844 },
        { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell.root.get()) } }));
    ASSERT_TRUE(qml.waitFor([&] { return shell.root->content() == Content::Main; }, kWait));
    AppRouter* router = shell.root->router();
    for (const QSize size : { QSize(390, 844), QSize(1024, 768) }) {
        qml.window()->resize(size);
        qobject_cast<QQuickItem*>(qml.rootObject())->setSize(QSizeF(size));
        ASSERT_TRUE(qml.waitFor([&] { return router->splitLayout() == (size.width() >= 700); }));
        for (const int i : { 1, 2, 3, 0 }) {
            router->selectTabIndex(i);
            const QString title = QCoreApplication::translate("Morvi", router->tabTitle(i).toUtf8().constData());
            SCOPED_TRACE((QString::number(size.width()) + u' ' + title).toStdString());
            EXPECT_TRUE(qml.waitFor([&] { return shownHeadings(qml.window()).contains(title); }))
                << "headings shown: " << qPrintable(shownHeadings(qml.window()).join(u", "));
        }
    }
}

// Moving through a form with Tab in a short window: whatever takes focus (each field, then the
// button below the window's edge) is scrolled into view; Shift+Tab brings the first field back.
TEST(AccessibleFocus, TabScrollsWhatTakesFocusIntoView)
{
    Shell shell;
    const EnglishCatalogue english;
    QmlTestHarness qml;
    ASSERT_TRUE(qml.loadUrl(kRootView, { 390, 500 },
        { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell.root.get()) } }));
    ASSERT_TRUE(qml.waitFor([&] { return shows(qml, "accountFlow"); }, kWait));
    QMetaObject::invokeMethod(findInWindow(qml.window(), QStringLiteral("accountFlow")), "showRegister");
    QQuickItem* form = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        form = findInWindow(qml.window(), QStringLiteral("registerForm"));
        QQuickItem* stack = findInWindow(qml.window(), QStringLiteral("accountStack"));
        return form && isOnScreen(form) && !stack->property("busy").toBool();
    }, kWait));
    const QRectF viewport = QmlTestHarness::sceneRect(form);
    QQuickItem* submit = findIn(findIn(form, QStringLiteral("createAccountButton")), QStringLiteral("primaryButtonArea"));
    ASSERT_TRUE(submit);
    ASSERT_FALSE(viewport.contains(QmlTestHarness::sceneRect(submit))) << "the button starts below the edge";

    const QList<std::pair<const char*, QString>> fields {
        { "usernameField", QStringLiteral("reader_one") },
        { "displayNameField", QStringLiteral("Reader One") },
        { "passwordField", QStringLiteral("password123") },
        { "confirmPasswordField", QStringLiteral("password123") },
    };
    qml.click(findIn(form, QStringLiteral("usernameField")));
    for (int tabs = 0; tabs < 10 && !submit->hasActiveFocus(); ++tabs) {
        QQuickItem* focused = qml.window()->activeFocusItem();
        for (const auto& [name, text] : fields) {
            if (focused && focused->objectName() == QLatin1String(name))
                qml.typeText(focused, text);
        }
        qml.keyClick(Qt::Key_Tab);
        qml.settle();
        focused = qml.window()->activeFocusItem();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(viewport.contains(QmlTestHarness::sceneRect(focused)))
            << qPrintable(focused->objectName()) << " at y " << QmlTestHarness::sceneRect(focused).y()
            << " in a viewport ending at " << viewport.bottom();
    }
    ASSERT_TRUE(submit->hasActiveFocus()) << "Tab never reaches Create Account; enabled " << submit->isEnabled()
        << ", focus on " << qPrintable(qml.window()->activeFocusItem() ? qml.window()->activeFocusItem()->objectName() : QString())
;

    QQuickItem* first = findIn(form, QStringLiteral("usernameField"));
    for (int tabs = 0; tabs < 10 && !first->hasActiveFocus(); ++tabs)
        qml.keyClick(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(first->hasActiveFocus());
    qml.settle();
    EXPECT_TRUE(viewport.contains(QmlTestHarness::sceneRect(first)));
}

INSTANTIATE_TEST_SUITE_P(Languages, AppAccessibility, ::testing::Values(AppLocale::En, AppLocale::ZhHans),
    [](const auto& info) { return info.param == AppLocale::En ? std::string("English") : std::string("SimplifiedChinese"); });

} // namespace
