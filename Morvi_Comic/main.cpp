#include "Morvi_Comic/AppLaunch.h"

int main(int argc, char* argv[])
{
    return morvi::launch(argc, argv);
}
