/*
 * Serves a list of maps to QML views. A role is Qt::UserRole plus the key's position in m_keys,
 * and reading, naming and change signals share that mapping, so the keys must keep their order.
 */
#include "Morvi_Comic/ComicDetail/RecordListModel.h"

namespace morvi {

RecordListModel::RecordListModel(QByteArrayList keys, QObject* parent)
    : QAbstractListModel(parent)
    , m_keys(std::move(keys))
{
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    const int key = role - Qt::UserRole;
    // Built-in roles such as Qt::DisplayRole lie below Qt::UserRole, give a negative key and get
    // an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || key < 0 || key >= m_keys.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_keys.at(key)));
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_keys.size(); ++i)
        names.insert(Qt::UserRole + i, m_keys.at(i));
    return names;
}

int RecordListModel::roleOf(const QByteArray& key) const
{
    return Qt::UserRole + int(m_keys.indexOf(key));
}

QVariantMap RecordListModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

void RecordListModel::replace(QList<QVariantMap> rows)
{
    // Compared before the move overwrites m_rows. Replacing 20 rows with 20 others resets the
    // model but leaves `count` unannounced.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void RecordListModel::append(QList<QVariantMap> rows)
{
    // With no rows, the last index would fall below the first, a range beginInsertRows does not
    // accept.
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The last index is inclusive: 5 rows added to 20 are announced as 20 to 24.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
    Q_EMIT countChanged();
}

} // namespace morvi
