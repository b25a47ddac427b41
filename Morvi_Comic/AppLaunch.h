#pragma once

#include <cstddef>
#include <functional>
#include <optional>

class QQuickWindow;

namespace morvi {

class MorviComicApp;

// Blocks from this size up get a mapping of their own, returned to the system when freed
// (main.cpp says why). A constant here so that the soak, which starts the app from a main() of its
// own, runs with the same figure.
inline constexpr std::size_t allocatorMmapThresholdBytes = 256 * 1024;

// The desktop entry's name without ".desktop", also the AppStream id: the desktop matches the
// app's windows to its menu entry and icon by it.
inline constexpr char desktopFileName[] = "org.morvi.Comic";

// What the command line asks of the app itself, answered before anything else is started (no
// window, no bus, no network): the help, the version, a check of the settings, or an option it
// does not take, refused by name. The exit status when it has answered; nothing when the app is
// to start. The executables that start the app to watch it take options of their own, and do not
// ask this.
std::optional<int> answerCommandLine(int argc, char* argv[]);

// Starts the app and runs it until it quits: settings, the window, the event loop. `started` runs
// once the window is there, before the event loop: the executables that start the app to watch
// it (the start-up probes, the soak) hook in there; the app itself passes nothing. Without usable
// settings the app shows a window that says how to give them instead, and ends with exit status 2
// when it closes; `configurationNeeded` runs once that window is there.
int launch(int argc, char* argv[], const std::function<void(MorviComicApp&)>& started = {},
    const std::function<void(QQuickWindow&)>& configurationNeeded = {});

} // namespace morvi
