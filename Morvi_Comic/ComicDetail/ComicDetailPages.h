#pragma once

// The comic pages the screen factory opens ("comicDetail", "linkedComic") build their view models
// here, from the services the shell gave the factory.

#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"
#include "Morvi_Comic/ComicDetail/LinkedComicResolver.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace morvi {

class ScreenFactory;
struct ScreenServices;

class ComicDetailPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ComicDetailPages(ScreenFactory* factory, QObject* parent = nullptr);
    static ComicDetailPages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// What a comic page needs of the factory's services; none when a required one is missing.
    static std::optional<ComicDetailDependencies> dependenciesOf(const ScreenServices& services);

    /// A new view model for the comic, already loading, owned by `owner`; null without the
    /// services a comic page needs.
    Q_INVOKABLE morvi::ComicDetailViewModel* createViewModel(const QString& comicId, QObject* owner) const;
    /// The lookup behind a comment's comic link, owned by `owner`; null without a comic service.
    Q_INVOKABLE morvi::LinkedComicResolver* createResolver(const QString& comicReference, QObject* owner) const;

private:
    QPointer<ScreenFactory> m_factory;
};

} // namespace morvi
