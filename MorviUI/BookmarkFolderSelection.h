#pragma once

// The folder the bookmark sheet has selected. Whenever a folder list is given (the one the sheet
// opens with included) and nothing is selected yet, the first default folder is chosen, else the
// first folder. Once something is selected only the reader changes it, even when that folder
// drops out of the list.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

class BookmarkFolderSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Each folder as {id, name, isDefault}.
    Q_PROPERTY(QVariantList folders READ folders WRITE setFolders NOTIFY foldersChanged)
    /// Empty while nothing is selected.
    Q_PROPERTY(QString selectedFolderId READ selectedFolderIdText WRITE select NOTIFY selectedFolderIdChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedFolderIdChanged)

public:
    explicit BookmarkFolderSelection(QObject* parent = nullptr) : QObject(parent) { }

    /// The selection rule for a list that changed: the current choice when there is one, else
    /// the first default folder's id, else the first folder's, else none.
    static std::optional<QString> seededSelection(const std::optional<QString>& current, const QVariantList& folders);

    QVariantList folders() const { return m_folders; }
    void setFolders(const QVariantList& folders);
    const std::optional<QString>& selectedFolderId() const { return m_selected; }
    QString selectedFolderIdText() const { return m_selected.value_or(QString()); }
    bool hasSelection() const { return m_selected.has_value(); }
    Q_INVOKABLE void select(const QString& folderId);

Q_SIGNALS:
    void foldersChanged();
    void selectedFolderIdChanged();

private:
    QVariantList m_folders;
    bool m_hasList = false;
    std::optional<QString> m_selected;
};

} // namespace morvi
