/*
 * Declares one awaitable tag listing whose page token and keyword may each be absent.
 */
#pragma once

#include "MorviKit/Records/Tags.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class TagServiceProtocol {
public:
    virtual ~TagServiceProtocol() = default;

    virtual QCoro::Task<TagsListData> listTags(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<QString> keyword)
        = 0;
};

} // namespace morvi
