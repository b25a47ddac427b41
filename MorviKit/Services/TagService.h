/*
 * Declares the tag service that works through an API client and stores no tags.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/TagServiceProtocol.h"

#include <memory>

namespace morvi {

class TagService final : public TagServiceProtocol {
public:
    explicit TagService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<TagsListData> listTags(qint64 pageSize, std::optional<QString> pageToken,
        std::optional<QString> keyword) override;

private:
    // Running requests share ownership, so they may outlive the service.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
