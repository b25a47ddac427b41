#pragma once

// The app's trust in a stand-in served over HTTPS: the system's authorities and the service's.

#include "support/StandInService.h"

#include "MorviKit/Networking/SecureNetwork.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvi::test {

/// The stand-in's faulty listeners ("--faulty-tls") and the fault the app reports for each.
struct CertificateFaultCase {
    const char* listener;
    TlsFault fault;
};
inline const std::vector<CertificateFaultCase>& certificateFaultCases()
{
    static const std::vector<CertificateFaultCase> cases {
        { "untrusted", TlsFault::Untrusted },
        { "selfSigned", TlsFault::SelfSigned },
        { "expired", TlsFault::Expired },
        { "notYetValid", TlsFault::NotYetValid },
        { "wrongHost", TlsFault::WrongHost },
        { "handshake", TlsFault::Handshake },
    };
    return cases;
}

inline TlsTrust standInTrust(const StandInService& service)
{
    QString problem;
    std::optional<TlsTrust> trust = TlsTrust::withAuthorityFile(service.caFile(), &problem);
    EXPECT_TRUE(trust.has_value()) << "the stand-in's authority " << qPrintable(service.caFile()) << ": "
                                   << qPrintable(problem);
    return trust ? *trust : TlsTrust();
}

} // namespace morvi::test
