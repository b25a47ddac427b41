#pragma once

// Qt 6.4's AT-SPI bridge gives a screen reader a role only from its own table of QAccessible
// roles, which has no toggle button: a like that stays on until pressed again reaches the desktop's
// screen reader as a push button or a check box, and it then never says "pressed". An interface
// of the kit that stands for such a control says which AT-SPI role it is (AtSpiRole), and the
// role questions about it are answered on the bridge's own connection before the bridge sees them.
// Everything else still goes to the bridge as it would have.

#include <QString>

namespace morvi {

/// Implemented by a kit interface whose AT-SPI role no QAccessible role maps to.
class AtSpiRole {
public:
    virtual ~AtSpiRole() = default;
    /// The role's number and name as AT-SPI has them (e.g. 62, "toggle button"); 0 where the
    /// bridge's own role for the interface is right.
    virtual unsigned atSpiRole() const = 0;
    virtual QString atSpiRoleName() const = 0;
};

/// AT-SPI's number for a toggle button.
constexpr unsigned kAtSpiToggleButton = 62;

/// Puts the kit's answer to role questions in front of the bridge, once the bridge is on the bus;
/// does nothing before that, or when it is in place already. Call whenever an interface with an
/// AtSpiRole is made.
void answerAtSpiRoles();

} // namespace morvi
