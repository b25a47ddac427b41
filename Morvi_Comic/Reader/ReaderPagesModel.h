#pragma once

// The loaded pages of the episode being read, as the two readers show them. Pages only ever grow
// at the end while an episode is read, and the readers keep their rows (and the pictures in them)
// as long as the row's page stays where it was: a list that extends the current one is inserted,
// never reset. Anything else (another episode, another order) rebuilds every row.

#include "MorviKit/Records/ComicPages.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ReaderPagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the reader's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PageIdRole = Qt::UserRole + 1,
        MediaUrlRole,
        /// The picture's pixel size as the service reports it; -1 when it did not say.
        PageWidthRole,
        PageHeightRole,
    };
    Q_ENUM(Role)

    /// How a new list of page ids relates to the rows already shown.
    enum class Change { Unchanged, Append, Rebuild };
    static Change changeBetween(const QStringList& shownIds, const QStringList& newIds);

    explicit ReaderPagesModel(QObject* parent = nullptr);

    int count() const { return int(m_pages.size()); }
    const QList<ComicPage>& pages() const { return m_pages; }
    QStringList ids() const;

    /// Shows `pages`: appended rows when they extend what is shown, every row rebuilt otherwise.
    /// Returns what happened to the rows.
    Change setPages(QList<ComicPage> pages);
    void append(const QList<ComicPage>& pages);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ComicPage> m_pages;
};

} // namespace morvi
