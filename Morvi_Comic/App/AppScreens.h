#pragma once

// The shell's side of the screen factory: which QML file each screen name opens, and the
// services pushed screens are built with.

namespace morvi {

class DependencyContainer;
class ScreenFactory;
struct ScreenServices;

/// The services of the container that pushed screens receive.
ScreenServices screenServicesOf(DependencyContainer& container);

/// Registers every area's screens under their names.
void registerAppScreens(ScreenFactory& factory);

} // namespace morvi
