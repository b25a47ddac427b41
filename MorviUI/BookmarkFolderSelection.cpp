#include "MorviUI/BookmarkFolderSelection.h"

#include <QVariantMap>

namespace morvi {

std::optional<QString> BookmarkFolderSelection::seededSelection(
    const std::optional<QString>& current, const QVariantList& folders)
{
    if (current)
        return current;
    for (const QVariant& folder : folders) {
        const QVariantMap map = folder.toMap();
        if (map.value(QStringLiteral("isDefault")).toBool())
            return map.value(QStringLiteral("id")).toString();
    }
    if (!folders.isEmpty())
        return folders.constFirst().toMap().value(QStringLiteral("id")).toString();
    return std::nullopt;
}

void BookmarkFolderSelection::setFolders(const QVariantList& folders)
{
    if (m_hasList && folders == m_folders)
        return;
    m_hasList = true;
    m_folders = folders;
    Q_EMIT foldersChanged();
    // The list the sheet opens with seeds too: a sheet opened a second time, with the folders
    // already known, has Save ready at once instead of waiting for a list that differs.
    const auto seeded = seededSelection(m_selected, m_folders);
    if (seeded != m_selected) {
        m_selected = seeded;
        Q_EMIT selectedFolderIdChanged();
    }
}

void BookmarkFolderSelection::select(const QString& folderId)
{
    std::optional<QString> next = folderId.isEmpty() ? std::nullopt : std::optional(folderId);
    if (next == m_selected)
        return;
    m_selected = std::move(next);
    Q_EMIT selectedFolderIdChanged();
}

} // namespace morvi
