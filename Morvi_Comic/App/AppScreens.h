#pragma once

// The shell's side of the screen factory: which QML file each screen name opens, and the
// services pushed screens and the library area's screens are built with.

#include "Morvi_Comic/Library/LibraryScreens.h"

namespace morvi {

class DependencyContainer;
class ScreenFactory;
struct ScreenServices;

/// The services of the container that pushed screens receive.
ScreenServices screenServicesOf(DependencyContainer& container);

/// The services of the container that the library area's screens receive, with the build's
/// version for its About row.
LibraryScreens::Services libraryServicesOf(DependencyContainer& container);

/// Registers every area's screens under their names.
void registerAppScreens(ScreenFactory& factory);

} // namespace morvi
