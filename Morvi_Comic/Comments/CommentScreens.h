#pragma once

// What the comments screen the screen factory opens ("commentList" with { comicId }) is built
// from: its view model over the factory's comment service.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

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
    explicit CommentScreens(ScreenFactory* factory, QObject* parent = nullptr);
    static CommentScreens* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// A new view model for the comic's comments, owned by `owner`; null without a comic id or a
    /// comment service (the screen then has no content).
    Q_INVOKABLE morvi::CommentListViewModel* createViewModel(const QString& comicId, QObject* owner) const;

private:
    QPointer<ScreenFactory> m_factory;
};

} // namespace morvi
