#pragma once

// Qt's AT-SPI bridge (6.4) passes on only checked, active, disabled and focused changes of a
// state. A screen reader's client keeps the states it was first told and learns a change only from
// such a signal, so a drop-down's list that opens would still be heard as collapsed. This sends
// the missing signal for a state on the bridge's own connection, under the path the bridge gives
// the object, as the bridge would; without a bridge on the bus it does nothing.

#include <QString>

class QAccessibleInterface;

namespace morvi {

/// Tells a listening screen reader that `state` (an AT-SPI state name such as "expanded") of the
/// object is now `on`.
void sendAtSpiStateChange(QAccessibleInterface* object, const QString& state, bool on);

} // namespace morvi
