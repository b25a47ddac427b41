/*
 * Compiles the one shared copy of decodeEnvelope for EmptyData, the payload without fields.
 */
#include "MorviKit/Records/APIResponse.h"

namespace morvi {

MORVI_INSTANTIATE_PAYLOAD(EmptyData)

} // namespace morvi
