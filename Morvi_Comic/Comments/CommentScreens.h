#pragma once

// What the comments screen the screen factory opens ("commentList" with { comicId }) is built
// from: its view model over the factory's comment service, and the relative time of a comment in
// the app's language.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace morvi {

class CommentListViewModel;
class ScreenFactory;

class CommentScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Clock = std::function<QDateTime()>;

    explicit CommentScreens(ScreenFactory* factory, QObject* parent = nullptr);
    static CommentScreens* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// Tests fix the moment relative times count from.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// A new view model for the comic's comments, owned by `owner`; null without a comic id or a
    /// comment service (the screen then has no content).
    Q_INVOKABLE morvi::CommentListViewModel* createViewModel(const QString& comicId, QObject* owner) const;
    /// A comment's timestamp relative to now in the app's language; "" when it is no timestamp.
    Q_INVOKABLE QString timeText(const QString& timestamp) const;

private:
    QPointer<ScreenFactory> m_factory;
    Clock m_clock;
};

} // namespace morvi
