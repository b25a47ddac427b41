#include "Morvi_Comic/Common/CommentCellRules.h"

#include "Morvi_Comic/Common/DateFormats.h"

#include <QCoreApplication>

namespace morvi {

RepliesSection repliesSection(const Comment& comment)
{
    const auto viewAll = [&] {
        return QCoreApplication::translate("Morvi", "View all %1 replies").arg(comment.totalReplies);
    };
    const qsizetype sent = comment.latestReplies ? comment.latestReplies->size() : 0;
    if (sent > 0)
        return { sent < comment.totalReplies ? viewAll() : QString(), sent };
    if (comment.totalReplies > 0)
        return { viewAll(), 0 };
    return {};
}

QString handleText(const QString& username)
{
    return QCoreApplication::translate("Morvi", "@%1").arg(username);
}

std::optional<QDateTime> commentTimestamp(QStringView text)
{
    if (auto date = iso8601::parseServiceTimestamp(text))
        return date;
    // The service also writes zoned times with fractional seconds; showing no time for them
    // would hide when a comment was written for no reason.
    return iso8601::parse(text, iso8601::Form::InternetDateTimeWithFraction);
}

QString commentTimeText(QStringView timestamp, const QDateTime& now, const QLocale& locale)
{
    const auto date = commentTimestamp(timestamp);
    return date ? relativeTimeText(*date, now, locale) : QString();
}

} // namespace morvi
