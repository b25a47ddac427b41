#include "Morvi_Comic/AppLaunch.h"
#include "MorviUI/ImageDecoder.h"

#include <QImageReader>

#include <malloc.h>

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = morvi::answerCommandLine(argc, argv))
        return *answered;
    // Decoded pictures, textures and network buffers are large blocks freed in any order. Left to
    // itself glibc raises its mmap threshold to the largest block freed so far (up to 32 MB), after
    // which those blocks are carved out of the thread arenas, where the holes they leave are
    // rarely returned: the soak's resident size then climbed by about 0.45 MB a loop, mostly free
    // space held in the arenas. A fixed threshold keeps every block from 256 KB up in a mapping of
    // its own that goes back to the system when it is freed.
    // The number of arenas is left to glibc: capped at 2 the soak climbed just as fast (297.5 MB at
    // loop 22 against 298.0 uncapped), for what still grows is memory in use on the render
    // thread (the scene graph's batch buffers, given back at a pause), not free space held.
    mallopt(M_MMAP_THRESHOLD, int(morvi::allocatorMmapThresholdBytes));
    // Qt's allocation limit is one for the whole process: set here once, large enough for the
    // largest picture the decoders let through, and never per decode.
    QImageReader::setAllocationLimit(morvi::imageAllocationLimitMegabytes);
    return morvi::launch(argc, argv);
}
