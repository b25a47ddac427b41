// The reader benchmark's anchor: the plainest list of the same pages, in a process that links only
// Qt (no app library; bench_reader gives it the app's allocator settings), so that its figures are
// Qt's own. bench_reader starts it with the stand-in it runs and the episode's pages:
//
//   bench_reader_anchor --pages-file pages.json --admin http://127.0.0.1:PORT/admin --step 60 --size 390x844
//
// pages.json is an array of {"mediaUrl", "ratio", "pixelWidth"} in page order (pixelWidth 0 when
// not known); a page is drawn no wider than its pixels, in the middle of the view, as the reader
// draws it. The list is given them 25 at a time when within 5 of the end, as the reader's paging
// does; prints one "RESULT ..." line. With --jump end|slider it makes that jump of JumpRun.h instead of the scroll:
// the pages up to the target handed to the list at once, and the list put there.

#include "JumpRun.h"
#include "ScrollRun.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace scrollbench;

namespace {

// Qt's own Image loads and decodes the pages asynchronously through the engine's network manager;
// nothing is added to help it.
constexpr char kAnchorQml[] = R"(
import QtQuick
ListView {
    id: list
    objectName: "anchorList"
    function addPages(pages) { for (const page of pages) model.append(page) }
    model: ListModel {}
    boundsBehavior: Flickable.StopAtBounds
    focus: true
    Keys.onDownPressed: list.contentY = Math.min(list.contentY + list.height * 0.1, list.originY + Math.max(list.contentHeight - list.height, 0))
    Keys.onUpPressed: list.contentY = Math.max(list.contentY - list.height * 0.1, list.originY)
    delegate: Item {
        id: row
        required property string mediaUrl
        required property real ratio
        required property int pixelWidth
        objectName: "pageRow"
        width: ListView.view.width
        height: page.height
        // As wide as the view, but no wider than the picture's pixels, in the middle.
        Image {
            id: page
            objectName: "pageImage"
            x: Math.round((row.width - width) / 2)
            width: row.pixelWidth > 0 ? Math.min(row.width, row.pixelWidth / Screen.devicePixelRatio) : row.width
            height: width * row.ratio
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            sourceSize.width: width
            source: row.mediaUrl
        }
    }
}
)";

constexpr int kBatch = 25;

// The jump, in a list made afresh with its first batch and its first screen shown.
int runJump(QQmlEngine& engine, QQuickWindow& window, const QJsonArray& pages, QSize size, Jump jump)
{
    QStringList results;
    {
        QQmlComponent component(&engine);
        component.setData(kAnchorQml, QUrl(QStringLiteral("qrc:/bench/Anchor.qml")));
        std::unique_ptr<QQuickItem> list(qobject_cast<QQuickItem*>(component.create()));
        if (!list) {
            std::fprintf(stderr, "bench_reader_anchor: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        list->setParentItem(window.contentItem());
        list->setSize(QSizeF(size));
        list->forceActiveFocus();
        int loaded = 0;
        const auto addUpTo = [&](int count) {
            QVariantList batch;
            for (qsizetype i = loaded; i < std::min<qsizetype>(pages.size(), count); ++i)
                batch.append(pages.at(i).toObject().toVariantMap());
            QMetaObject::invokeMethod(list.get(), "addPages", Q_ARG(QVariant, QVariant(batch)));
            loaded = std::max(loaded, int(std::min<qsizetype>(pages.size(), count)));
        };
        addUpTo(kBatch);
        const auto indexAt = [&list](qreal y) {
            int index = -1;
            QMetaObject::invokeMethod(list.get(), "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 1), Q_ARG(qreal, y));
            return index;
        };
        JumpView view;
        view.window = &window;
        view.pagesInView = [&] {
            std::vector<QQuickItem*> inView;
            const qreal top = list->property("contentY").toReal();
            for (int index = std::max(0, indexAt(top + 1)); index >= 0 && index <= indexAt(top + list->height() - 1); ++index) {
                QQuickItem* row = nullptr;
                QMetaObject::invokeMethod(list.get(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
                QQuickItem* page = row ? row->findChild<QQuickItem*>(QStringLiteral("pageImage")) : nullptr;
                if (page && intersectsViewport(page, list.get()))
                    inView.push_back(page);
            }
            return inView;
        };
        view.pictureShown = [](QQuickItem* image) -> qreal {
            return image->property("status").toInt() == 1 ? image->opacity() : 0; // Image.Ready
        };
        const int target = jumpTarget(jump, int(pages.size()));
        view.arrived = [&](int page) {
            const qreal top = list->property("contentY").toReal();
            const int first = indexAt(top + 1);
            const int last = indexAt(top + list->height() - 1);
            return first <= page && (page <= last || last < 0);
        };
        const auto firstScreen = view.pagesInView;
        if (!waitFor([&] {
                const std::vector<QQuickItem*> shown = firstScreen();
                return !shown.empty() && std::all_of(shown.begin(), shown.end(), [&](QQuickItem* page) { return view.pictureShown(page) >= 1; });
            }, 30'000)) {
            std::fprintf(stderr, "bench_reader_anchor: the first page never showed\n");
            return 1;
        }
        // As the reader's End and slider do: what is missing up to the target is handed over, then
        // the list is put there (End at its end, the slider's page at the top).
        const auto input = [&] {
            addUpTo(jump == Jump::End ? int(pages.size()) : target + kBatch - target % kBatch);
            if (jump == Jump::End)
                QMetaObject::invokeMethod(list.get(), "positionViewAtEnd");
            else
                QMetaObject::invokeMethod(list.get(), "positionViewAtIndex", Q_ARG(int, target), Q_ARG(int, 0)); // ListView.Beginning
        };
        const std::optional<JumpTimes> times = timeJump(view, target, input, 60'000);
        if (!times) {
            std::fprintf(stderr, "bench_reader_anchor: the %s jump never showed its pages\n", jumpName(jump));
            return 1;
        }
        results.append(jumpResult(jump, *times));
    }
    std::printf("RESULT %s\n", qPrintable(results.join(u' ')));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption pagesFileOption(QStringLiteral("pages-file"), QStringLiteral("the pages, as JSON"), QStringLiteral("path"));
    const QCommandLineOption adminOption(QStringLiteral("admin"), QStringLiteral("the stand-in's admin address"), QStringLiteral("url"));
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("points scrolled per input event"), QStringLiteral("points"),
        QStringLiteral("60"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("the window's size"), QStringLiteral("WxH"),
        QStringLiteral("390x844"));
    const QCommandLineOption jumpOption(QStringLiteral("jump"), QStringLiteral("a jump into pages not loaded yet, not the scroll"),
        QStringLiteral("end|slider"));
    parser.addOptions({ pagesFileOption, adminOption, stepOption, sizeOption, jumpOption });
    parser.process(app);

    if (!parser.isSet(pagesFileOption)) {
        // scripts/bench.sh runs every benchmark; this one is bench_reader's part.
        std::puts("bench_reader_anchor: run by bench_reader");
        return 0;
    }
    QFile file(parser.value(pagesFileOption));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_reader_anchor: no pages file\n");
        return 1;
    }
    const QJsonArray pages = QJsonDocument::fromJson(file.readAll()).array();
    if (pages.size() < 30) {
        std::fprintf(stderr, "bench_reader_anchor: %lld pages are too few\n", qint64(pages.size()));
        return 1;
    }
    const QString admin = parser.value(adminOption);
    QNetworkAccessManager network;
    const auto imageFetches = [&]() -> qint64 {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(admin + QStringLiteral("/counts"))));
        waitFor([&] { return reply->isFinished(); }, 10'000);
        const QJsonObject counts = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return counts.value(QStringLiteral("routes")).toObject().value(QStringLiteral("images")).toInteger();
    };

    const QStringList sides = parser.value(sizeOption).split(u'x');
    const QSize size(sides.value(0).toInt(), sides.value(1).toInt());
    if (size.isEmpty()) {
        std::fprintf(stderr, "bench_reader_anchor: no size in %s\n", qPrintable(parser.value(sizeOption)));
        return 1;
    }
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(size);
    window.show();
    // As a window made by its engine: what is made asynchronously is sliced between frames.
    engine.setIncubationController(window.incubationController());
    if (parser.isSet(jumpOption)) {
        const std::optional<Jump> jump = jumpNamed(parser.value(jumpOption));
        if (!jump) {
            std::fprintf(stderr, "bench_reader_anchor: no jump \"%s\"\n", qPrintable(parser.value(jumpOption)));
            return 1;
        }
        return runJump(engine, window, pages, size, *jump);
    }
    QQmlComponent component(&engine);
    component.setData(kAnchorQml, QUrl(QStringLiteral("qrc:/bench/Anchor.qml")));
    auto* list = qobject_cast<QQuickItem*>(component.create());
    if (!list) {
        std::fprintf(stderr, "bench_reader_anchor: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    list->setParent(window.contentItem());
    list->setParentItem(window.contentItem());
    list->setSize(QSizeF(size));

    int loaded = 0;
    const auto addBatch = [&] {
        QVariantList batch;
        for (qsizetype i = loaded; i < std::min<qsizetype>(pages.size(), loaded + kBatch); ++i)
            batch.append(pages.at(i).toObject().toVariantMap());
        QMetaObject::invokeMethod(list, "addPages", Q_ARG(QVariant, QVariant(batch)));
        loaded += int(batch.size());
    };
    addBatch();

    const auto indexAt = [list](qreal y) {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 1), Q_ARG(qreal, y));
        return index;
    };
    ViewUnderTest view;
    view.flickable = list;
    view.pageInView = [list, indexAt] { return indexAt(list->property("contentY").toReal() + list->height() / 2); };
    view.loadedPages = [&loaded] { return loaded; };
    view.rowsInView = [list, indexAt] {
        std::vector<QQuickItem*> inView;
        const qreal top = list->property("contentY").toReal();
        const int first = indexAt(top + 1);
        const int last = indexAt(top + list->height() - 1);
        for (int index = std::max(0, first); index <= last; ++index) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
            // The picture's own item: on a wide window the row is wider than the page.
            QQuickItem* page = row ? row->findChild<QQuickItem*>(QStringLiteral("pageImage")) : nullptr;
            if (page && intersectsViewport(page, list))
                inView.push_back(page);
        }
        return inView;
    };
    view.pictureOpacity = [](QQuickItem* image) -> qreal {
        return image->property("status").toInt() == 1 ? image->opacity() : 0; // Image.Ready
    };
    // A touchpad's pixels move the list by as many pixels, as the reader moves by them: Flickable
    // eases them on its own (about a quarter slower at a fling's pace), and a list that moves
    // slower has an easier time showing its pictures.
    view.scrollPixels = [list](qreal pixels) {
        const qreal end = list->property("originY").toReal()
            + std::max<qreal>(list->property("contentHeight").toReal() - list->height(), 0);
        const qreal y = list->property("contentY").toReal();
        list->setProperty("contentY", std::clamp<qreal>(y + pixels, list->property("originY").toReal(), end));
    };
    view.onTick = [&, indexAt, list] {
        if (loaded < pages.size() && indexAt(list->property("contentY").toReal() + list->height() / 2) >= loaded - 5)
            addBatch();
    };
    view.idle = [&view] {
        const std::vector<QQuickItem*> images = view.rowsInView();
        return std::all_of(images.begin(), images.end(), [&](QQuickItem* image) {
            return image->property("status").toInt() != 2; // not Image.Loading
        });
    };
    view.fetches = imageFetches;
    return scrollRun(&window, view, int(pages.size()), std::max(1.0, parser.value(stepOption).toDouble()),
        QStringLiteral("anchor %1x%2").arg(size.width()).arg(size.height()));
}
