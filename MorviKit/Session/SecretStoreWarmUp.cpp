#include "MorviKit/Session/SecretStoreWarmUp.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace morvi {

// The store's library is loaded by name, as QtKeychain loads it: the app builds and runs without
// it, and then QtKeychain reports the store as missing on the first read.
struct SecretStoreWarmUp::Library {
    using ServiceGetSync = void* (*)(int flags, void* cancellable, void** error);
    using Unref = void (*)(void* object);
    using ErrorFree = void (*)(void* error);
    using CancellableNew = void* (*)();
    using Cancel = void (*)(void* cancellable);

    ServiceGetSync serviceGetSync = nullptr;
    Unref objectUnref = nullptr;
    ErrorFree errorFree = nullptr;
    CancellableNew cancellableNew = nullptr;
    Cancel cancel = nullptr;

    /// Resolved once for the process (warm-ups may overlap); null without the library.
    static Library* load()
    {
        static Library* const resolved = resolve();
        return resolved;
    }

private:
    static Library* resolve()
    {
#if defined(Q_OS_LINUX)
        // Never closed: a library that registered GObject types must not be unloaded, and
        // QtKeychain holds it too.
        void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static Library library;
        library.serviceGetSync = reinterpret_cast<ServiceGetSync>(dlsym(handle, "secret_service_get_sync"));
        library.objectUnref = reinterpret_cast<Unref>(dlsym(handle, "g_object_unref"));
        library.errorFree = reinterpret_cast<ErrorFree>(dlsym(handle, "g_error_free"));
        library.cancellableNew = reinterpret_cast<CancellableNew>(dlsym(handle, "g_cancellable_new"));
        library.cancel = reinterpret_cast<Cancel>(dlsym(handle, "g_cancellable_cancel"));
        if (!library.serviceGetSync || !library.objectUnref || !library.errorFree || !library.cancellableNew
            || !library.cancel)
            return nullptr;
        return &library;
#else
        return nullptr;
#endif
    }
};

namespace {

// libsecret's SECRET_SERVICE_OPEN_SESSION: the transfer session the reads use, agreed now.
constexpr int openSession = 1 << 1;

} // namespace

SecretStoreWarmUp::SecretStoreWarmUp()
{
    // Without a named bus the library would try to launch one; the read then says what is wrong.
    // "disabled:" names none: the app says so where there is no session bus (AppLaunch).
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus.isEmpty() || bus == "disabled:")
        return;
    // Loading the library is itself much of the work: it goes on the thread too, and the thread
    // hands back what it found through members read only after join().
    m_thread = std::thread([this] {
        Library* library = Library::load();
        if (!library)
            return;
        m_library = library;
        void* cancellable = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_quitting)
                return;
            m_cancellable = library->cancellableNew();
            cancellable = m_cancellable;
        }
        void* error = nullptr;
        m_service = library->serviceGetSync(openSession, cancellable, &error);
        if (error)
            library->errorFree(error);
    });
}

SecretStoreWarmUp::~SecretStoreWarmUp()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_quitting = true;
        if (m_cancellable)
            m_library->cancel(m_cancellable); // m_library is set before m_cancellable
    }
    m_thread.join();
    if (m_service)
        m_library->objectUnref(m_service);
    if (m_cancellable)
        m_library->objectUnref(m_cancellable);
}

} // namespace morvi
