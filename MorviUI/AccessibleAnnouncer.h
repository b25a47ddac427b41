#pragma once

// Tells a listening screen reader what QML alone cannot: that its point of regard moved to an
// item that does not take the keyboard focus itself. A drop-down list keeps the keys on its box
// while the arrows move a highlight through the open list; without an announcement the reader
// hears nothing as the highlight moves.
//
//     onHighlightedChanged: if (highlighted) AccessibleAnnouncer.focusMoved(entry)

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace morvi {

class AccessibleAnnouncer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AccessibleAnnouncer(QObject* parent = nullptr);

    enum ChoiceKind {
        Option, // a tab, a destination or an option of a segmented row: checked while chosen
        Toggle, // a toggle (a like): checked while on
    };
    Q_ENUM(ChoiceKind)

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
    /// A button that stands for a choice is told to a reader as its kind, with its state (and each
    /// change of it) from the control's boolean property `stateProperty`. Call as it is completed.
    Q_INVOKABLE void describeChoice(QQuickItem* control, morvi::AccessibleAnnouncer::ChoiceKind kind,
        const QString& stateProperty);
    Q_INVOKABLE void dropDownToggled(QQuickItem* box);

    Q_INVOKABLE void nameDialog(QObject* popup, const QString& name);
    /// The text a dialog says after its name (a confirmation's question), in the reader's language.
    Q_INVOKABLE void describeDialog(QObject* popup, const QString& description);

    /// A screen came into view (a pushed page, a chosen destination, the sign-in screen): the
    /// keyboard focus, and a reader's attention, go where it begins, never to the container that
    /// holds it. That is the control it was left from when the reader comes back to it; else the
    /// named control the screen gave the focus to itself (a search field); else its first named
    /// heading or control, in reading order. Whatever held the focus inside a screen shown before
    /// is kept as the place to come back to. Returns the item that took the focus, or null when
    /// the screen has nothing named to offer yet.
    Q_INVOKABLE QQuickItem* screenShown(QQuickItem* screen);

    /// Whether a screen reader listens and the keyboard focus is inside `area`.
    Q_INVOKABLE bool holdsReaderFocus(QQuickItem* area) const;

    /// New content the reader asked for arrived (search results by their count): the focus, and
    /// a reader's attention, go to the item that sums it up. Only while a screen reader listens.
    Q_INVOKABLE void contentArrived(QQuickItem* item);

    /// A popup (a sheet, a dialog) is about to open: what holds the focus now takes it back when
    /// the popup closes.
    Q_INVOKABLE void popupOpening(QObject* popup);
    /// The popup is open: the focus moves inside it as for a screen (unless something inside
    /// has it already), so a reader hears the popup's name and where it is in it.
    Q_INVOKABLE void popupOpened(QObject* popup);
    /// The popup closed: the focus goes back to what it was opened from, if that is still shown.
    Q_INVOKABLE void popupClosed(QObject* popup);

    /// The first item under `root`, in reading order, that a reader can land on: a named heading,
    /// or a named control that takes the focus by Tab. Null when there is none.
    static QQuickItem* firstLandingPlace(QQuickItem* root);

    /// The item's value (a drop-down list's choice) changed: a reader on it hears the new one.
    Q_INVOKABLE void valueChanged(QQuickItem* item);
    /// The item (a tab, a sidebar entry) became selected or stopped being so. Qt passes the
    /// selected state to a screen reader when asked, but tells of no change of it; this does.
    Q_INVOKABLE void selectionChanged(QQuickItem* item);

private:
    static void land(QQuickItem* item);
    static void tellSelection(QQuickItem* item);

    // Every screen shown, with the item inside it that held the focus when another screen came
    // over it.
    QHash<QQuickItem*, QPointer<QQuickItem>> m_leftFrom;
    QList<QPointer<QQuickItem>> m_screens;
    QHash<QObject*, QPointer<QQuickItem>> m_openedFrom;
};

} // namespace morvi
