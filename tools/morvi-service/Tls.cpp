/*
 * Maintains a local certificate authority with a server certificate for loopback names, and builds
 * OpenSSL server contexts from them. Authority::prepare() loads four PEM files and keeps them only
 * if they fit together and last long enough; otherwise it makes and writes a whole new set.
 * faultyContext() then uses the kept keys, or fresh ones, to build contexts that a careful client
 * should refuse. OpenSSL objects live in shared pointers with their own free functions. Failure is
 * a null or empty result with a text in `error`, which must point to a string.
 */
#include "Tls.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace tls {

namespace {

using Key = std::shared_ptr<EVP_PKEY>;
using Certificate = std::shared_ptr<X509>;

// Lifetimes are in seconds; the longest, 825 days, is 71,280,000 and so fits even a 32-bit long.
constexpr long kDay = 24 * 3600;
// Long enough for any demo, short enough that a kept authority is renewed now and then.
constexpr long kAuthorityLifetime = 825 * kDay;
constexpr long kServerLifetime = 397 * kDay;
// A kept certificate this close to its end is made anew rather than left to expire mid-run.
constexpr long kRenewBefore = 7 * kDay;
// OpenSSL's subjectAltName syntax: "IP:::1" is the prefix "IP:" followed by the address "::1".
// Clients match the host they connect to against this list, so a new listening name or address
// must be added here.
constexpr const char* kServerNames = "IP:127.0.0.1,IP:::1,DNS:localhost";

QString lastError(const char* what)
{
    // Takes the oldest queued error, usually the one nearest the cause. The rest are cleared so
    // that they do not turn up in a later, unrelated message. With an empty queue only `what` is
    // returned.
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code != 0 ? QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(text)) : QLatin1String(what);
}

Key newKey()
{
    // On failure the pointer holds null, which callers must test before use.
    return Key(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

bool addExtension(X509* certificate, X509V3_CTX* context, int nid, const char* value)
{
    // `value` is in OpenSSL's configuration syntax, such as "critical,CA:FALSE". X509_add_ext()
    // stores a copy, so the extension is freed here whether or not it was added; -1 appends it at
    // the end.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

struct CertificatePlan
{
    const char* commonName;
    long validFrom = -kDay; // seconds from now; a day back, so clocks a little apart agree
    long validUntil = kServerLifetime;
    bool authority = false;
    // Read only when `authority` is false; an authority gets no alternative names.
    const char* names = kServerNames;
};

// Issued by `issuer` with `issuerKey`, or signed by itself when they are null.
Certificate issue(const CertificatePlan& plan, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey)
{
    Certificate certificate(X509_new(), X509_free);
    X509* x = certificate.get();
    // Versions count from zero, so 2 means X.509 v3, which the extensions below require.
    if (!x || X509_set_version(x, 2) != 1)
        return nullptr;
    // A random 64-bit serial keeps certificates of one issuer apart without storing a counter. The
    // value is copied into the certificate's own serial field, so the BIGNUM is freed on both
    // outcomes.
    BIGNUM* serial = BN_new();
    const bool serialSet = serial && BN_rand(serial, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1
        && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(x));
    BN_free(serial);
    if (!serialSet)
        return nullptr;
    if (!X509_gmtime_adj(X509_getm_notBefore(x), plan.validFrom) || !X509_gmtime_adj(X509_getm_notAfter(x), plan.validUntil))
        return nullptr;
    if (X509_set_pubkey(x, key) != 1)
        return nullptr;
    X509_NAME* name = X509_get_subject_name(x);
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("morvi-service"), -1, -1, 0) != 1
        || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(plan.commonName), -1, -1, 0) != 1)
        return nullptr;
    // `name` points into the certificate itself, so a self-signed one must have both entries added
    // before they are copied as its issuer.
    if (X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name) != 1)
        return nullptr;
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Gives the extension code both certificates to read: "hash" is computed from the subject's
    // public key, set above, and "keyid:always" is taken from the issuer's key identifier.
    X509V3_set_ctx(&context, issuer ? issuer : x, x, nullptr, nullptr, 0);
    bool ok = addExtension(x, &context, NID_subject_key_identifier, "hash");
    if (plan.authority) {
        // pathlen:0 lets this authority sign server certificates but no further authorities.
        ok = ok && addExtension(x, &context, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
            && addExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(x, &context, NID_key_usage, "critical,digitalSignature")
            && addExtension(x, &context, NID_ext_key_usage, "serverAuth")
            && addExtension(x, &context, NID_subject_alt_name, plan.names);
    }
    if (issuer)
        ok = ok && addExtension(x, &context, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers all the fields and extensions above.
    // X509_sign() returns the signature's length, so success is any positive value.
    if (!ok || X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return certificate;
}

Context makeContext(X509* certificate, EVP_PKEY* key, QString* error)
{
    Context context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    // The context takes its own references to the certificate and key, so callers may drop theirs
    // afterwards. The last check catches a key that does not belong to the certificate.
    if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1
        || SSL_CTX_use_certificate(context.get(), certificate) != 1 || SSL_CTX_use_PrivateKey(context.get(), key) != 1
        || SSL_CTX_check_private_key(context.get()) != 1) {
        *error = lastError("cannot set up a TLS context");
        return nullptr;
    }
    // Resumed sessions are what lets a client open a second connection cheaply; the counters
    // tell them from full handshakes.
    SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_SERVER);
    // OpenSSL resumes a session only under the id context it was made with. The size leaves out
    // the terminating zero, giving 13 bytes.
    static const unsigned char sessionId[] = "morvi-service";
    SSL_CTX_set_session_id_context(context.get(), sessionId, sizeof sessionId - 1);
    return context;
}

QByteArray pemOf(X509* certificate, EVP_PKEY* key)
{
    // Pass either a certificate or a key and null for the other; the certificate wins if both are
    // given. The key is written without a passphrase, so its protection rests on the file
    // permissions that writeFile() sets.
    BIO* bio = BIO_new(BIO_s_mem());
    const bool ok = certificate ? PEM_write_bio_X509(bio, certificate) == 1
                                : PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    QByteArray bytes;
    if (ok) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // Copied out because BIO_free() releases the buffer that `data` points to.
        bytes = QByteArray(data, int(size));
    }
    BIO_free(bio);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, bool secret)
{
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so an
    // early return leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A key is readable by its owner only, before a byte of it is written.
    if (secret && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty bytes, which the PEM readers below turn into null.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Certificate certificateFrom(const QByteArray& pem)
{
    // The BIO reads `pem` in place without copying it, so it is freed before the bytes can go
    // away.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    return certificate;
}

Key keyFrom(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr), EVP_PKEY_free);
    BIO_free(bio);
    return key;
}

bool lastsAWhile(X509* certificate)
{
    // With six days left the answer is false, with eight it is true. X509_cmp_time() returns 0 on
    // error, so the strict comparisons also turn down a date that cannot be read.
    time_t soon = std::time(nullptr) + kRenewBefore;
    return X509_cmp_time(X509_get0_notAfter(certificate), &soon) > 0
        && X509_cmp_current_time(X509_get0_notBefore(certificate)) < 0;
}

} // namespace

// prepare() fills all four before it returns an Authority, which is why faultyContext() uses them
// without null checks.
struct Authority::Keys
{
    Key caKey;
    Certificate ca;
    Key serverKey;
    Certificate server;
};

const std::vector<FaultyIdentity>& faults()
{
    static const std::vector<FaultyIdentity> all{
        {Fault::Untrusted, "untrusted"},
        {Fault::SelfSigned, "selfSigned"},
        {Fault::Expired, "expired"},
        {Fault::NotYetValid, "notYetValid"},
        {Fault::WrongHost, "wrongHost"},
        {Fault::Handshake, "handshake"},
    };
    return all;
}

std::optional<Authority> Authority::prepare(const QString& directory, QString* error)
{
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("cannot create %1").arg(directory);
        return std::nullopt;
    }
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString caFile = directory + QStringLiteral("/ca.pem");
    const QString caKeyFile = directory + QStringLiteral("/ca-key.pem");
    const QString serverFile = directory + QStringLiteral("/server.pem");
    const QString serverKeyFile = directory + QStringLiteral("/server-key.pem");

    auto keys = std::make_shared<Keys>();
    // On a first run none of the files exist. The readers then return null and queue errors, which
    // are cleared below so that lastError() does not report them later.
    keys->caKey = keyFrom(readFile(caKeyFile));
    keys->ca = certificateFrom(readFile(caFile));
    keys->serverKey = keyFrom(readFile(serverKeyFile));
    keys->server = certificateFrom(readFile(serverFile));
    ERR_clear_error();
    // The null checks come first because the later calls need real objects. Each key must match
    // its certificate, and the server certificate must carry this authority's signature;
    // X509_verify() looks at the signature alone, so dates are tested separately.
    const bool kept = keys->caKey && keys->ca && keys->serverKey && keys->server && lastsAWhile(keys->ca.get())
        && lastsAWhile(keys->server.get()) && X509_check_private_key(keys->ca.get(), keys->caKey.get()) == 1
        && X509_check_private_key(keys->server.get(), keys->serverKey.get()) == 1
        && X509_verify(keys->server.get(), keys->caKey.get()) == 1;
    ERR_clear_error();
    // The set is replaced as a whole, since a server certificate is worthless under a new
    // authority. Clients that trusted the old ca.pem have to load the new one.
    if (!kept) {
        keys->caKey = newKey();
        keys->serverKey = newKey();
        if (!keys->caKey || !keys->serverKey) {
            *error = lastError("cannot make a key");
            return std::nullopt;
        }
        keys->ca = issue({"morvi-service local authority", -kDay, kAuthorityLifetime, true}, keys->caKey.get(), nullptr, nullptr);
        if (keys->ca)
            keys->server = issue({"127.0.0.1"}, keys->serverKey.get(), keys->ca.get(), keys->caKey.get());
        if (!keys->ca || !keys->server) {
            *error = lastError("cannot make the certificates");
            return std::nullopt;
        }
        // The authority's key is written first and its certificate last. If writing stops in
        // between, the two do not match, so the next prepare() rejects the mixture and starts
        // again.
        if (!writeFile(caKeyFile, pemOf(nullptr, keys->caKey.get()), true)
            || !writeFile(serverKeyFile, pemOf(nullptr, keys->serverKey.get()), true)
            || !writeFile(serverFile, pemOf(keys->server.get(), nullptr), false)
            || !writeFile(caFile, pemOf(keys->ca.get(), nullptr), false)) {
            *error = QStringLiteral("cannot write the certificates to %1").arg(directory);
            return std::nullopt;
        }
    }

    Authority authority;
    authority.m_caFile = caFile;
    authority.m_keys = keys;
    authority.m_serverContext = makeContext(keys->server.get(), keys->serverKey.get(), error);
    if (!authority.m_serverContext)
        return std::nullopt;
    return authority;
}

Context Authority::faultyContext(Fault fault, QString* error) const
{
    const Key key = newKey();
    if (!key) {
        *error = lastError("cannot make a key");
        return nullptr;
    }
    Certificate certificate;
    switch (fault) {
    case Fault::Untrusted: {
        // The chain is well formed, but its issuer is made for this call and is not the one in
        // ca.pem.
        const Key otherKey = newKey();
        const Certificate other = otherKey ? issue({"another authority", -kDay, kAuthorityLifetime, true}, otherKey.get(), nullptr, nullptr) : nullptr;
        if (other)
            certificate = issue({"127.0.0.1"}, key.get(), other.get(), otherKey.get());
        break;
    }
    case Fault::SelfSigned:
        // A null issuer makes issue() sign with the certificate's own key.
        certificate = issue({"127.0.0.1"}, key.get(), nullptr, nullptr);
        break;
    case Fault::Expired:
        // Valid from two days ago until one day ago, so a small clock difference cannot make it
        // current. The next case mirrors it in the future, and both are signed by the kept
        // authority, leaving the dates as the only fault.
        certificate = issue({"127.0.0.1", -2 * kDay, -kDay}, key.get(), m_keys->ca.get(), m_keys->caKey.get());
        break;
    case Fault::NotYetValid:
        certificate = issue({"127.0.0.1", kDay, 2 * kDay}, key.get(), m_keys->ca.get(), m_keys->caKey.get());
        break;
    case Fault::WrongHost:
        // Issuer and dates are right; only the names differ from the host that the client connects
        // to.
        certificate = issue({"service.invalid", -kDay, kServerLifetime, false, "DNS:service.invalid"}, key.get(),
                            m_keys->ca.get(), m_keys->caKey.get());
        break;
    case Fault::Handshake:
        // The certificate is the ordinary one, so the context below needs the kept server key; the
        // fresh key would fail the match in makeContext().
        certificate = m_keys->server;
        break;
    }
    if (!certificate) {
        *error = lastError("cannot make a faulty certificate");
        return nullptr;
    }
    Context context = makeContext(certificate.get(), fault == Fault::Handshake ? m_keys->serverKey.get() : key.get(), error);
    if (context && fault == Fault::Handshake) {
        // A protocol no client accepts any more: the handshake fails before any certificate is
        // looked at.
        SSL_CTX_set_min_proto_version(context.get(), TLS1_VERSION);
        // makeContext() set the minimum to TLS 1.2, so both limits are moved to leave TLS 1.0
        // alone. OpenSSL 3 allows that version only at security level 0, hence the cipher list
        // below.
        SSL_CTX_set_max_proto_version(context.get(), TLS1_VERSION);
        SSL_CTX_set_cipher_list(context.get(), "DEFAULT:@SECLEVEL=0");
    }
    return context;
}

} // namespace tls
