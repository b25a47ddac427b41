/*
 * Copies a code and raises a flag for QML, which a scheduled reset lowers again. The clipboard and
 * the timer are passed in as functions, so the class can run without the real ones.
 */
#include "Morvi_Comic/ComicDetail/MorCodeCopyFeedback.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace morvi {

MorCodeCopyFeedback::MorCodeCopyFeedback(QObject* parent)
    : MorCodeCopyFeedback(
          [](const QString& text) {
              if (QClipboard* clipboard = QGuiApplication::clipboard())
                  clipboard->setText(text);
          },
          [](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
              QTimer::singleShot(delay, context, std::move(action));
          },
          parent)
{
}

MorCodeCopyFeedback::MorCodeCopyFeedback(ClipboardWriter clipboard, Scheduler scheduler, QObject* parent)
    : QObject(parent)
    , m_clipboard(std::move(clipboard))
    , m_scheduler(std::move(scheduler))
{
}

void MorCodeCopyFeedback::copy(const QString& code)
{
    m_clipboard(code);
    setDidCopy(true);
    // Copies at 0 and 800 ms get the numbers 1 and 2. The reset at 1200 ms finds m_copies at 2 and
    // does nothing; the one at 2000 ms clears the mark.
    const quint64 copy = ++m_copies;
    m_scheduler(resetDelay, this, [this, copy] {
        if (copy == m_copies)
            setDidCopy(false);
    });
}

void MorCodeCopyFeedback::setDidCopy(bool value)
{
    if (m_didCopy == value)
        return;
    m_didCopy = value;
    Q_EMIT didCopyChanged();
}

} // namespace morvi
