#pragma once

// How the account flow talks to whatever shows it. Registration signs the reader in, and the
// session turning authenticated would take the flow, with the recovery codes on it, off the screen
// at once; so registration holds the flow until the reader has the codes. The shell implements
// this; the account area knows nothing more about it.

namespace morvi {

class AccountFlowGate {
public:
    virtual ~AccountFlowGate() = default;
    /// While held, the account flow stays on screen even once the session is signed in.
    virtual void setAccountFlowHeld(bool held) = 0;
};

} // namespace morvi
