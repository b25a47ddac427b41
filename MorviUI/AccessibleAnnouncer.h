#pragma once

// Tells a listening screen reader what QML alone cannot: that its point of regard moved to an
// item that does not take the keyboard focus itself. A drop-down list keeps the keys on its box
// while the arrows move a highlight through the open list; without an announcement the reader
// hears nothing as the highlight moves.
//
//     onHighlightedChanged: if (highlighted) AccessibleAnnouncer.focusMoved(entry)

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace morvi {

class AccessibleAnnouncer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AccessibleAnnouncer(QObject* parent = nullptr);

    /// The item (shown, and in the accessibility tree) is where the reader's attention is now.
    /// Does nothing while no screen reader listens.
    Q_INVOKABLE void focusMoved(QQuickItem* item);

    /// A password field is named by its placeholder like any other field (Qt Quick names none),
    /// while its text stays hidden. Call as the field is completed.
    Q_INVOKABLE void describePasswordField(QQuickItem* field);

    /// A popup (a sheet, a cover, an open list) is shown to a screen reader as a dialog, which Qt
    /// names only for its Dialog type, by a title: others stay unnamed. Names the popup's dialog
    /// in the reader's language; call as it is completed and again when its name changes.
    /// A drop-down list says its choice as its value and whether its list is open. Call as the
    /// box is completed, and dropDownToggled() as its list opens or closes.
    Q_INVOKABLE void describeDropDown(QQuickItem* box);
    Q_INVOKABLE void dropDownToggled(QQuickItem* box);

    Q_INVOKABLE void nameDialog(QObject* popup, const QString& name);

    /// The item's value (a drop-down list's choice) changed: a reader on it hears the new one.
    Q_INVOKABLE void valueChanged(QQuickItem* item);
    /// The item (a tab, a sidebar entry) became selected or stopped being so. Qt passes the
    /// selected state to a screen reader when asked, but tells of no change of it; this does.
    Q_INVOKABLE void selectionChanged(QQuickItem* item);
};

} // namespace morvi
