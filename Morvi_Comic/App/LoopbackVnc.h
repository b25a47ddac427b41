#pragma once

// Keeps Qt's VNC platform on this machine. Qt 6.4's VNC server listens on every network interface
// and has no option to choose one, so anyone who can reach the machine could watch and drive a
// signed-in window. When the app runs on that platform, its listening socket is moved to the
// loopback interface before the first connection is accepted: a viewer on this machine (or one
// reaching it through an SSH tunnel) sees the window, nobody else does.

#include <QString>

namespace morvi::vnc {

/// Whether the platform named in QT_QPA_PLATFORM (or by -platform) is Qt's VNC platform.
bool requested(int argc, char** argv);

/// Right after the QGuiApplication is made, before its event loop runs: watches the objects made
/// from then on, so the platform's server can be found later. Does nothing more. The platform makes
/// its server's listening socket from the event loop's first turn, so nothing is missed; and no
/// code of ours runs inside the platform's own start-up, where the leak check leaves the plugin's
/// leaks alone (scripts/lsan-suppressions.txt).
void watchForServer();

/// Once the application runs: moves the VNC server to the loopback interface (same port) and stops
/// watching. Its address ("127.0.0.1:5900"), or an empty string with `error` set when the server
/// could not be found or moved; the caller must then stop, since the window would be reachable
/// from the network.
QString keepOnLoopback(QString* error);

} // namespace morvi::vnc
