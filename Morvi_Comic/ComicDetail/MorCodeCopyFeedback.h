#pragma once

// The short-code copy button: puts the code on the clipboard and shows a check mark until 1.2 s
// after the last copy. A new copy within that time restarts the wait, so two quick copies keep the
// mark until 1.2 s after the second.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace morvi {

class MorCodeCopyFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged)

public:
    static constexpr std::chrono::milliseconds resetDelay { 1200 };
    /// Runs `action` after `delay` unless this object is gone by then.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> action)>;
    using ClipboardWriter = std::function<void(const QString&)>;

    /// By default the system clipboard and a real timer.
    explicit MorCodeCopyFeedback(QObject* parent = nullptr);
    MorCodeCopyFeedback(ClipboardWriter clipboard, Scheduler scheduler, QObject* parent = nullptr);

    bool didCopy() const { return m_didCopy; }

    Q_INVOKABLE void copy(const QString& code);

Q_SIGNALS:
    void didCopyChanged();

private:
    void setDidCopy(bool value);

    ClipboardWriter m_clipboard;
    Scheduler m_scheduler;
    bool m_didCopy = false;
    quint64 m_copies = 0; // only the reset of the latest copy clears the mark
};

} // namespace morvi
