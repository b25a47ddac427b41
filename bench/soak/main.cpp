// The soak benchmark's app: the real app, started as it always is, with the driver that takes its
// window through a reader's loop (SoakDriver.h) hooked in before the event loop.
#include "Morvi_Comic/AppLaunch.h"
#include "Morvi_Comic/App/MorviComicApp.h"
#include "bench/soak/SoakDriver.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    return morvi::launch(argc, argv, [](morvi::MorviComicApp& shell) {
        morvi::bench::startSoak(shell.window(), QCoreApplication::arguments());
    });
}
