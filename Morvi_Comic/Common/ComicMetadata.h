#pragma once

// A comic's categories and tags as a row of chips, and the display names of its language codes.

#include "Morvi_Comic/Common/LocalizedString.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace morvi {

/// One chip: a category or a tag with its name as the service sent it.
class ComicListMetadataBadgeItem {
    Q_GADGET
    QML_VALUE_TYPE(comicListMetadataBadgeItem)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool isCategory READ isCategory CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    enum class Kind { Category, Tag };
    Q_ENUM(Kind)

    ComicListMetadataBadgeItem() = default;
    ComicListMetadataBadgeItem(Kind kind, QString title)
        : m_kind(kind)
        , m_title(std::move(title))
    {
    }

    Kind kind() const { return m_kind; }
    bool isCategory() const { return m_kind == Kind::Category; }
    QString title() const { return m_title; }

    /// The categories' chips in their order, then the tags'. Nothing is trimmed, dropped or
    /// merged: an empty name is an empty chip, a repeated name a repeated chip.
    static QList<ComicListMetadataBadgeItem> items(const QStringList& categories, const QStringList& tags);

    bool operator==(const ComicListMetadataBadgeItem&) const = default;

private:
    Kind m_kind = Kind::Category;
    QString m_title;
};

size_t qHash(const ComicListMetadataBadgeItem& item, size_t seed = 0);

/// The display name of one language code in the language `locale` names: the code is trimmed,
/// then looked up without regard to case and with "-" read as "_" ("en", "ja", "ko", "zh_tw",
/// "zh_cn", "other"); a code not in the table comes back trimmed, as it was written; a blank code
/// gives an empty text.
QString comicLanguageDisplayName(const QString& code, const QLocale& locale = QLocale(),
    const StringBundle& bundle = StringBundle::main());

/// The names of every non-blank code, in order, repeats kept.
QStringList comicLanguageDisplayNames(const QStringList& codes, const QLocale& locale = QLocale(),
    const StringBundle& bundle = StringBundle::main());

} // namespace morvi
