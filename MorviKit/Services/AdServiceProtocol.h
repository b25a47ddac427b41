#pragma once

#include "MorviKit/Records/Ads.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class AdServiceProtocol {
public:
    virtual ~AdServiceProtocol() = default;

    /// The ad of one zone, or nothing. Never throws: any failure simply means no ad.
    virtual QCoro::Task<std::optional<Ad>> fetchAd(QString zone) = 0;
};

} // namespace morvi
