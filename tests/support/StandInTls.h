#pragma once

// The app's trust in a stand-in served over HTTPS: the system's authorities and the service's.

#include "support/StandInService.h"

#include "MorviKit/Networking/SecureNetwork.h"

#include <gtest/gtest.h>

namespace morvi::test {

inline TlsTrust standInTrust(const StandInService& service)
{
    QString problem;
    std::optional<TlsTrust> trust = TlsTrust::withAuthorityFile(service.caFile(), &problem);
    EXPECT_TRUE(trust.has_value()) << "the stand-in's authority " << qPrintable(service.caFile()) << ": "
                                   << qPrintable(problem);
    return trust ? *trust : TlsTrust();
}

} // namespace morvi::test
