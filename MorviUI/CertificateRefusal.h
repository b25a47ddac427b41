#pragma once

// The words for a refused secure connection, wherever the app meets one: a call to the service
// and a picture alike, and for a picture's host that offers no secure connection at all. Kept as catalogue keys ("Morvi" context), put into words where shown.

#include "MorviKit/Networking/APIError.h"

namespace morvi {

/// The catalogue key naming what was wrong with the certificate or the handshake.
const char* certificateRefusalKey(TlsFault fault);

/// The catalogue key for a host that would be reached over plain http from elsewhere than this
/// machine, which the app never asks (isFetchableUrl).
const char* plainHttpRefusalKey();

} // namespace morvi
