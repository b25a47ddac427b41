#pragma once

// How every comic page is built: a new view model for the comic's id over the opener's services
// and user defaults, and the resolver of a comment's comic link. The shell makes one with its
// services and hands it to the screen factory; a comic page passes the same one to the pages it
// opens, so a similar comic or a linked one gets the same services and store.

#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"
#include "Morvi_Comic/ComicDetail/LinkedComicResolver.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ComicDetailScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell with its services")

public:
    explicit ComicDetailScreens(ComicDetailDependencies dependencies, QObject* parent = nullptr);

    const ComicDetailDependencies& dependencies() const { return m_dependencies; }

    /// A new view model for the comic, owned by `owner` (the page showing it), already loading.
    Q_INVOKABLE morvi::ComicDetailViewModel* createViewModel(const QString& comicId, QObject* owner) const;
    /// The lookup behind a comment's comic link, owned by `owner`.
    Q_INVOKABLE morvi::LinkedComicResolver* createResolver(const QString& comicReference, QObject* owner) const;

private:
    ComicDetailDependencies m_dependencies;
};

} // namespace morvi
