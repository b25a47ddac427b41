import QtQuick
import QtQuick.Controls

// A menu entry. Qt lists a press action on menu items that runs nothing, and names them only when
// accessibility was on as they were made; this one is named by its text, and a screen reader's
// press triggers it (and closes its menu) as a click does. Arrow keys and Enter are the menu's own.
MenuItem {
    id: item
    Accessible.role: Accessible.MenuItem
    Accessible.name: item.text
    Accessible.onPressAction: if (item.enabled) item.clicked()
}
