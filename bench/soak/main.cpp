// The soak benchmark's app: the real app, started as it always is, with the driver that takes its
// window through a reader's loop (SoakDriver.h) hooked in before the event loop.
#include "Morvi_Comic/AppLaunch.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "MorviUI/ImageDecoder.h"
#include "bench/soak/SoakDriver.h"

#include <QCoreApplication>
#include <QImageReader>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What morvi-comic's main() sets for the whole process before anything runs, given the way glibc
// and Qt also take it: from the environment at start. This main() sets neither itself (the app's
// main() is the one place that does); it starts itself again with these in its environment. A
// GLIBC_TUNABLES that already names a threshold (a comparison run) is kept as given.
std::string tunables()
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    std::string value = given ? given : "";
    if (value.find("glibc.malloc.mmap_threshold=") == std::string::npos) {
        if (!value.empty())
            value += ':';
        value += "glibc.malloc.mmap_threshold=" + std::to_string(morvi::allocatorMmapThresholdBytes);
    }
    return value;
}

std::string imageLimit()
{
    const char* given = std::getenv("QT_IMAGEIO_MAXALLOC");
    return given ? given : std::to_string(morvi::imageAllocationLimitMegabytes);
}

constexpr const char* restarted = "MORVI_SOAK_AS_SHIPPED";

void startAsTheAppStarts(char* argv[])
{
    if (std::getenv(restarted))
        return;
    setenv("GLIBC_TUNABLES", tunables().c_str(), 1);
    setenv("QT_IMAGEIO_MAXALLOC", imageLimit().c_str(), 1);
    setenv(restarted, "1", 1);
    // By its own path, not /proc/self/exe, so that the process keeps its name.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = 0;
        execv(self, argv);
    }
    std::fprintf(stderr, "morvi-comic-soak: cannot start again with the app's settings: %s\n", std::strerror(errno));
    std::exit(3);
}

// Whether blocks of the threshold's size get mappings of their own even after a larger one was
// freed (glibc's own threshold would have risen to that one's size), and smaller ones do not.
// Asked first thing, while the heap has no free block that large to serve them from instead.
bool thresholdFixed()
{
    static void* volatile sink = nullptr;
    sink = std::malloc(4 << 20);
    std::free(sink);
    const auto mapped = [](std::size_t size) {
        const std::size_t before = mallinfo2().hblks;
        sink = std::malloc(size);
        const bool own = mallinfo2().hblks > before;
        std::free(sink);
        return own;
    };
    return mapped(morvi::allocatorMmapThresholdBytes) && !mapped(morvi::allocatorMmapThresholdBytes - 8192);
}

} // namespace

int main(int argc, char* argv[])
{
    // For a wrapper that must see the settings from the start (a heap profiler that preloads
    // itself): the environment to give this executable, one NAME=VALUE a line.
    if (argc > 1 && std::strcmp(argv[1], "--soak-environment") == 0) {
        std::printf("GLIBC_TUNABLES=%s\nQT_IMAGEIO_MAXALLOC=%s\n%s=1\n", tunables().c_str(), imageLimit().c_str(), restarted);
        return 0;
    }
    startAsTheAppStarts(argv);
    const bool fixed = thresholdFixed();
    return morvi::launch(argc, argv, [fixed](morvi::MorviComicApp& shell) {
        std::fprintf(stdout, "soak process: allocator mmap threshold %zu bytes %s, picture allocation limit %d MB\n",
            morvi::allocatorMmapThresholdBytes, fixed ? "fixed" : "NOT in effect", QImageReader::allocationLimit());
        std::fflush(stdout);
        if (!fixed || QImageReader::allocationLimit() != morvi::imageAllocationLimitMegabytes)
            std::fprintf(stderr, "morvi-comic-soak: not set up as morvi-comic is; the figures would not be the app's\n");
        morvi::bench::startSoak(shell.window(), QCoreApplication::arguments(), [&shell] { return shell.pauseGiveBacks(); });
    });
}
