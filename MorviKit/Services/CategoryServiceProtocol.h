/*
 * Declares an abstract, awaitable call for listing categories, so that callers depend on no
 * particular way of fetching them.
 */
#pragma once

#include "MorviKit/Records/Categories.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class CategoryServiceProtocol {
public:
    virtual ~CategoryServiceProtocol() = default;

    virtual QCoro::Task<CategoriesListData> listCategories(qint64 pageSize, std::optional<QString> pageToken) = 0;
};

} // namespace morvi
