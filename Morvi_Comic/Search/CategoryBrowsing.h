#pragma once

// Browsing by category: the grid of the search screen's browse mode and the comic list of one
// category. The grid reloads page 1 each time it is shown and keeps its tiles when that fails; the
// list loads when it is shown empty, pages by token, sorts by one of four orders (choosing the
// current one reloads too) and asks for its ad once, after its first load.

#include "MorviKit/Records/Categories.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/CategoryServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "Morvi_Comic/Common/ActionError.h"
#include "Morvi_Comic/Common/PagedListModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Common/SortableComicList.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace morvi {

/// 3 columns in a compact window, 2 in a regular one or when the size class is not known.
int categoryGridColumnCount(std::optional<bool> isCompact);

class CategoryGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the search screen")
    /// [{ id, title, thumbnailUrl }] of the last page that loaded.
    Q_PROPERTY(QVariantList categories READ categoryList NOTIFY categoriesChanged)
    /// Why the categories could not be loaded while none are shown ("" otherwise): the grid shows
    /// the error with Retry instead of a blank page.
    Q_PROPERTY(QString error READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    /// Why the last load failed while tiles were shown, for the kit's notice ("" when it did not):
    /// the tiles stay, and the reader hears that they were not refreshed.
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged)

public:
    static constexpr qint64 pageSize = 20;

    /// Without a category service nothing is ever asked for and the grid stays empty.
    explicit CategoryGridModel(std::shared_ptr<CategoryServiceProtocol> service, QObject* parent = nullptr);

    const QList<Category>& categories() const { return m_categories; }
    QVariantList categoryList() const;
    Q_INVOKABLE QVariantMap categoryAt(int index) const;

    /// Page 1 again; a failure keeps the tiles shown, or, with none, is the grid's error.
    QCoro::Task<void> load();
    Q_INVOKABLE void appeared();
    /// The error's Retry.
    Q_INVOKABLE void retry() { appeared(); }

    QString errorMessage() const { return m_error.text(); }
    bool isLoading() const { return m_isLoading; }
    QString actionError() const { return m_actionError.text(); }
    Q_INVOKABLE void dismissActionError() { m_actionError.clear(); }

Q_SIGNALS:
    void categoriesChanged();
    void stateChanged();
    void actionErrorChanged();

private:
    void setState(bool loading, ErrorText error);

    ErrorText m_error;
    ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };
    bool m_isLoading = false;
    std::shared_ptr<CategoryServiceProtocol> m_service;
    QList<Category> m_categories;
    Generation m_generation;
};

// The base is named with its namespace: QML's type registrar does not resolve a base class name
// inside one.
class CategoryComicListModel : public morvi::SortableComicList {
    Q_OBJECT
    QML_ELEMENT
    /// The category as the grid hands it on: { id, title, thumbnailUrl }.
    Q_PROPERTY(QVariantMap category READ categoryMap WRITE setCategoryMap NOTIFY categoryChanged)
    /// Where the comic and ad services come from when the screen is built in QML.
    Q_PROPERTY(morvi::ScreenFactory* screenFactory READ screenFactory WRITE setScreenFactory NOTIFY screenFactoryChanged)
    Q_PROPERTY(QString title READ title NOTIFY categoryChanged)

public:
    static constexpr qint64 defaultPageSize = 20;
    static constexpr int adEvery = 20;
    static const QString adZone;

    explicit CategoryComicListModel(QObject* parent = nullptr);
    CategoryComicListModel(Category category, std::shared_ptr<ComicServiceProtocol> comics,
        std::shared_ptr<AdServiceProtocol> ads, QObject* parent = nullptr);

    QVariantMap categoryMap() const;
    void setCategoryMap(const QVariantMap& category);
    ScreenFactory* screenFactory() const { return m_factory; }
    void setScreenFactory(ScreenFactory* factory);

    QString title() const { return m_category.title; }

    /// The list came into view: with rows it keeps them; empty, it loads page 1, then the ad.
    QCoro::Task<void> appear();
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void categoryChanged();
    void screenFactoryChanged();

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;

private:
    Category m_category;
    std::shared_ptr<ComicServiceProtocol> m_comics;
    std::shared_ptr<AdServiceProtocol> m_ads;
    ScreenFactory* m_factory = nullptr;
    Generation m_lifetime;
};

} // namespace morvi
