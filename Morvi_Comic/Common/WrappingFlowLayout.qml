import QtQuick

// Children left to right at their own size, wrapping onto a new row when the next one would pass
// the width; a child alone in its row stays there even when wider. Rows are as tall as their
// tallest child; `spacing` (8) separates children and rows. Give it a width; its height is that
// of all rows.
Flow {
    spacing: 8
    flow: Flow.LeftToRight
}
