/*
 * Maps a device idiom, asked for anew at each call, to an orientation mask.
 */
#include "Morvi_Comic/App/AppDelegate.h"

namespace morvi {

unsigned supportedInterfaceOrientations(UserInterfaceIdiom idiom)
{
    return idiom == UserInterfaceIdiom::Phone ? InterfaceOrientationMask::Portrait
                                              : InterfaceOrientationMask::AllOrientations;
}

// An empty source is replaced, as calling an empty std::function throws.
AppDelegate::AppDelegate(IdiomSource idiom)
    : m_idiom(idiom ? std::move(idiom) : IdiomSource([] { return UserInterfaceIdiom::Mac; }))
{
}

} // namespace morvi
