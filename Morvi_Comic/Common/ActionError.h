#pragma once

// What a view model tells the reader when one of their actions failed: one text at a time, shown
// by the kit's ActionNotice. It is kept as a catalogue key, so a notice on screen follows a change
// of the app's language; it goes when the reader dismisses it or starts the next action.
//
//     Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged)
//     ActionError m_actionError { this, [this] { Q_EMIT actionErrorChanged(); } };
//     ...
//     m_actionError.clear();                          // a new action starts
//     catch (...) { m_actionError.set(std::current_exception()); }

#include "Morvi_Comic/Common/ErrorText.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

namespace morvi {

class ActionError {
public:
    /// `changed` runs whenever the text shown changes, a change of language included; `owner`
    /// ends the language subscription.
    ActionError(QObject* owner, std::function<void()> changed);
    ~ActionError();
    ActionError(const ActionError&) = delete;
    ActionError& operator=(const ActionError&) = delete;

    /// The text in the app's language now; empty when no action failed.
    QString text() const { return m_error.text(); }
    bool isSet() const { return !m_error.isNull(); }
    const ErrorText& error() const { return m_error; }

    void set(ErrorText error);
    /// Worded from the failure's case (see actionErrorText).
    void set(const std::exception_ptr& failure) { set(actionErrorText(failure)); }
    void clear() { set(ErrorText()); }

private:
    ErrorText m_error;
    std::function<void()> m_changed;
    QMetaObject::Connection m_language;
};

} // namespace morvi
