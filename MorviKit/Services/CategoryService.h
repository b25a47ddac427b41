/*
 * Declares the category listing that runs over a shared API client, behind the
 * CategoryServiceProtocol interface.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/CategoryServiceProtocol.h"

#include <memory>

namespace morvi {

class CategoryService final : public CategoryServiceProtocol {
public:
    explicit CategoryService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<CategoriesListData> listCategories(qint64 pageSize, std::optional<QString> pageToken) override;

private:
    // Held as a shared pointer, so the service co-owns the client.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
