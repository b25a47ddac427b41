#pragma once

// Gets the desktop's secret store ready on a thread of its own while the app builds its window.
// The first read of the stored session otherwise does it all on the main thread, between the
// frames of start-up: load the Secret Service library, connect to the session bus and agree a
// session key with the store (about 20 ms), before the item itself is asked for. With the library
// loaded and the store's connection and session open (the library keeps one for the process), that
// read only has to ask for the item.
//
// Nothing is read or written here: whatever fails is left for the real read to meet and report.

#include <mutex>
#include <thread>

namespace morvi {

class SecretStoreWarmUp {
public:
    /// Starts at once when a session bus is named; without one there is no store to get ready.
    SecretStoreWarmUp();
    /// Cancels what is still under way (a store that does not answer must not hold up quitting),
    /// waits for the thread and lets go of the connection.
    ~SecretStoreWarmUp();

    SecretStoreWarmUp(const SecretStoreWarmUp&) = delete;
    SecretStoreWarmUp& operator=(const SecretStoreWarmUp&) = delete;

    /// Whether the thread was started (a session bus was named and the library was found).
    bool started() const { return m_thread.joinable(); }

private:
    struct Library;
    std::mutex m_mutex; // guards m_cancellable and m_quitting, which both threads touch
    void* m_cancellable = nullptr;
    bool m_quitting = false;
    Library* m_library = nullptr; // written by the thread, read after it has been joined
    void* m_service = nullptr; // likewise
    std::thread m_thread;
};

} // namespace morvi
