#pragma once

// The horizontal pager's tabs: the start ad (when there is one), one tab per loaded page, the tab
// of the pages still to come (while there are: loading, or the failed batch with Retry), the end
// ad (when there is one). Pages appended to the episode become tabs inserted before the tabs that
// follow them, and those come and go one by one, so the tabs already shown keep their items (and
// the pager its place); anything else rebuilds the tabs.

#include "Morvi_Comic/Reader/ReaderPagesModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ReaderTabsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(morvi::ReaderPagesModel* pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(bool hasStartAd READ hasStartAd WRITE setHasStartAd NOTIFY hasStartAdChanged)
    Q_PROPERTY(bool hasEndAd READ hasEndAd WRITE setHasEndAd NOTIFY hasEndAdChanged)
    /// Pages are still to come: a tab for them follows the pages loaded.
    Q_PROPERTY(bool hasMoreTab READ hasMoreTab WRITE setHasMoreTab NOTIFY hasMoreTabChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, ///< "startAd", "page", "more" or "endAd"
        PageIndexRole,               ///< -1 on an ad tab
        PageIdRole,
        MediaUrlRole,
        PageWidthRole,
        PageHeightRole,
    };

    explicit ReaderTabsModel(QObject* parent = nullptr);

    ReaderPagesModel* pages() const { return m_pages; }
    void setPages(ReaderPagesModel* pages);
    bool hasStartAd() const { return m_hasStartAd; }
    void setHasStartAd(bool has);
    bool hasEndAd() const { return m_hasEndAd; }
    void setHasEndAd(bool has);
    bool hasMoreTab() const { return m_hasMoreTab; }
    void setHasMoreTab(bool has);
    int count() const { return rowCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void pagesChanged();
    void hasStartAdChanged();
    void hasEndAdChanged();
    void hasMoreTabChanged();
    void countChanged();

private:
    int pageCount() const { return m_pages ? m_pages->count() : 0; }
    void rebuild();

    QPointer<ReaderPagesModel> m_pages;
    bool m_hasStartAd = false;
    bool m_hasEndAd = false;
    bool m_hasMoreTab = false;
};

} // namespace morvi
