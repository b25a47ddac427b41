#pragma once

#include <cstddef>
#include <functional>

namespace morvi {

class MorviComicApp;

// Blocks from this size up get a mapping of their own, returned to the system when freed
// (main.cpp says why). A constant here so that the soak, which starts the app from a main() of its
// own, runs with the same figure.
inline constexpr std::size_t allocatorMmapThresholdBytes = 256 * 1024;

// Starts the app and runs it until it quits: settings, the window, the event loop. `started` runs
// once the window is there, before the event loop: the executables that start the app to watch
// it (the start-up probes, the soak) hook in there; the app itself passes nothing.
int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started = {});

} // namespace morvi
