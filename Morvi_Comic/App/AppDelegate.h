#pragma once

// Which interface orientations the app allows: phones stay in portrait, every other kind of
// device may rotate. A desktop never rotates its windows, but the rule is kept for the platforms
// that do, and as the one place that knows it.

#include <functional>

namespace morvi {

enum class UserInterfaceIdiom { Unspecified, Phone, Pad, TV, CarPlay, Mac, Vision };

/// The platform's orientation mask bits.
enum InterfaceOrientationMask : unsigned {
    Portrait = 1u << 1,
    PortraitUpsideDown = 1u << 2,
    LandscapeLeft = 1u << 4,
    LandscapeRight = 1u << 3,
    AllOrientations = Portrait | PortraitUpsideDown | LandscapeLeft | LandscapeRight,
};

/// Portrait only (2) on a phone; all four orientations (30) on anything else.
unsigned supportedInterfaceOrientations(UserInterfaceIdiom idiom);

class AppDelegate {
public:
    using IdiomSource = std::function<UserInterfaceIdiom()>;

    /// The desktop counts as a Mac-like idiom unless told otherwise.
    explicit AppDelegate(IdiomSource idiom = {});

    unsigned supportedInterfaceOrientations() const { return morvi::supportedInterfaceOrientations(m_idiom()); }

private:
    IdiomSource m_idiom;
};

} // namespace morvi
