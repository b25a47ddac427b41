#pragma once

// Comment text as the cells show it: the author's words taken literally, with every short comic
// code turned into an in-app link "morvi-comic://comic/<code>", and the check that tells such a
// link apart from any other when it is tapped. This is the only place that makes or accepts that
// link form.

#include <QObject>
#include <QVariantList>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi::CommentText {

/// The link a comic code opens, its normalised code percent-encoded where it is not plain ASCII.
QString comicLink(const QString& normalizedCode);

/// Styled markup for a text item (QML StyledText or RichText): the content HTML-escaped first, so
/// a tag, an entity or an image written in a comment shows as written and nothing is fetched; then
/// each code linked over exactly its characters as written. Line breaks and runs of spaces stay.
QString markup(const QString& content);

/// The code of a tapped in-app comic link, or nothing when the link is not one (the system may
/// then open it as usual). Scheme and host are compared as written, case-sensitively; the last
/// path segment must not be empty and is percent-decoded (kept as written when that fails).
std::optional<QString> comicCodeFromLink(QStringView link);

} // namespace morvi::CommentText

namespace morvi {

/// The same for QML, as the singleton `CommentText` of MorviComic.Common; CommentTextView uses it.
class CommentTextMarkup : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CommentText)
    QML_SINGLETON

public:
    explicit CommentTextMarkup(QObject* parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE static QString markup(const QString& content) { return CommentText::markup(content); }
    /// The code of a tapped in-app comic link; "" for any other link.
    Q_INVOKABLE static QString comicCode(const QString& link) { return CommentText::comicCodeFromLink(link).value_or(QString()); }
    /// The codes in the text, in text order, each as { text, code }: what a keyboard or screen
    /// reader user opens instead of tapping.
    Q_INVOKABLE static QVariantList links(const QString& content);
};

} // namespace morvi
