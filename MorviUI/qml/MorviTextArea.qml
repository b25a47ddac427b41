import QtQuick
import QtQuick.Controls
import MorviUI

// The kit's multi-line text box. With `maximumCharacters` set it never holds more user-perceived
// characters than that: what is typed, pasted or committed by an input method past the limit is
// dropped where it would go in, before the box takes it (TextLimit), so nothing written changes,
// the cursor stays after what went in, and a huge paste costs no more than the part that fits.
// A screen's own key handlers on the box (Return to send) run first; keys they leave come here.
TextArea {
    id: root

    /// The most user-perceived characters the box takes; 0 for no limit.
    property int maximumCharacters: 0

    Keys.onPressed: event => event.accepted = limit.keyPressed(event.key, event.modifiers, event.text,
                                                               event.matches(StandardKey.Paste))

    TextLimit {
        id: limit
        target: root
        maximumCharacters: root.maximumCharacters
    }
}
