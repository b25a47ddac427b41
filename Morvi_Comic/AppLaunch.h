#pragma once

#include <functional>

namespace morvi {

class MorviComicApp;

// Starts the app and runs it until it quits: settings, the window, the event loop. `started` runs
// once the window is there, before the event loop: the executables that start the app to watch
// it (the start-up probes, the soak) hook in there; the app itself passes nothing.
int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started = {});

} // namespace morvi
