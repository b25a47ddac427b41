#include "Morvi_Comic/App/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace morvi {

namespace {

constexpr int kSignals[] = { SIGTERM, SIGINT };

// The handler sees only these; they are set before the handlers go in and cleared after they go.
volatile sig_atomic_t g_writeEnd = -1;
int g_pipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) {
        [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
    }
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(g_writeEnd < 0);
    if (g_writeEnd >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = g_pipe[1];
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::received);
    setHandler(onSignal);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    g_writeEnd = -1;
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitOnSignal::received()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) > 0) {
    }
    // One clean end is asked for; a second signal ends a teardown that hangs.
    setHandler(SIG_DFL);
    QCoreApplication::quit();
}

} // namespace morvi
