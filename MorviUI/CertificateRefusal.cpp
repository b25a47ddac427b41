/*
 * Turns a TLS fault into a fixed English sentence that doubles as its translation key.
 * QT_TRANSLATE_NOOP only marks the literal for extraction and returns it untranslated, so callers
 * must look it up in the "Morvi" context.
 */
#include "MorviUI/CertificateRefusal.h"

#include <QtGlobal>

namespace morvi {

const char* certificateRefusalKey(TlsFault fault)
{
    // What was wrong, in words a reader can pass on; never "try again", which would not help.
    switch (fault) {
    case TlsFault::Untrusted:
        return QT_TRANSLATE_NOOP("Morvi", "The service's certificate isn't trusted.");
    case TlsFault::SelfSigned:
        return QT_TRANSLATE_NOOP("Morvi", "The service's certificate is signed only by itself and isn't trusted.");
    case TlsFault::Expired:
        return QT_TRANSLATE_NOOP("Morvi", "The service's certificate has expired.");
    case TlsFault::NotYetValid:
        return QT_TRANSLATE_NOOP("Morvi", "The service's certificate isn't valid yet.");
    case TlsFault::WrongHost:
        return QT_TRANSLATE_NOOP("Morvi", "The service's certificate is for another server.");
    // Shares the general sentence below with any value outside the enum; having no default label
    // lets compilers warn about an unhandled new fault.
    case TlsFault::Handshake:
        break;
    }
    return QT_TRANSLATE_NOOP("Morvi", "A secure connection to the service couldn't be made.");
}

const char* plainHttpRefusalKey()
{
    return QT_TRANSLATE_NOOP("Morvi", "The picture's host doesn't use a secure connection.");
}

} // namespace morvi
