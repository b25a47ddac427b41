#pragma once

// The words for a refused secure connection, wherever the app meets one: a call to the service
// and a picture alike. Kept as catalogue keys ("Morvi" context), put into words where shown.

#include "MorviKit/Networking/APIError.h"

namespace morvi {

/// The catalogue key naming what was wrong with the certificate or the handshake.
const char* certificateRefusalKey(TlsFault fault);

} // namespace morvi
