#include "Morvi_Comic/AppLaunch.h"
#include "MorviUI/ImageDecoder.h"

#include <QImageReader>

int main(int argc, char* argv[])
{
    // Qt's allocation limit is one for the whole process: set here once, large enough for the
    // largest picture the decoders let through, and never per decode.
    QImageReader::setAllocationLimit(morvi::imageAllocationLimitMegabytes);
    return morvi::launch(argc, argv);
}
