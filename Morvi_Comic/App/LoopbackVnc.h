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

/// Before the QGuiApplication exists: watches the objects the platform creates, so its server
/// can be found later. Does nothing more.
void watchForServer();

/// Once the application runs: moves the VNC server to the loopback interface (same port) and stops
/// watching. Its address ("127.0.0.1:5900"), or an empty string with `error` set when the server
/// could not be found or moved; the caller must then stop, since the window would be reachable
/// from the network.
QString keepOnLoopback(QString* error);

} // namespace morvi::vnc
