#pragma once

// A list for QML whose rows are small maps with a fixed set of keys (one role per key). A first
// page replaces the rows; a next page is inserted at the end, so the view keeps its place and its
// loaded images.

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class RecordListModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RecordListModel(QByteArrayList keys, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap>& rows() const { return m_rows; }
    /// The row as a map, for QML (an empty map outside the list).
    Q_INVOKABLE QVariantMap get(int row) const;

    void replace(QList<QVariantMap> rows);
    void append(QList<QVariantMap> rows);
    /// Changes one key in every row (a role changed for all of them, one dataChanged).
    template <typename F>
    void updateEach(const QByteArray& key, F valueOf)
    {
        if (m_rows.isEmpty())
            return;
        const QString name = QString::fromLatin1(key);
        for (QVariantMap& row : m_rows)
            row.insert(name, valueOf(row));
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { roleOf(key) });
    }

Q_SIGNALS:
    void countChanged();

private:
    int roleOf(const QByteArray& key) const;

    QByteArrayList m_keys;
    QList<QVariantMap> m_rows;
};

} // namespace morvi
