/*
 * Builds a P-256 key and an X.509 certificate signed with that same key, all in memory, and hands
 * both back as PEM text. A failed OpenSSL step throws, and owning pointers release whatever was
 * made before it. The certificate's fields are filled in first and signed last, because the
 * signature covers them.
 */
#include "service/Certificate.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace orvex::service {
namespace {

constexpr long kSecondsPerDay = 24 * 60 * 60;
constexpr long kValidDays = 365;
// With its top bit set, a 127-bit serial is never zero and fills exactly 16 bytes in DER, the sign
// bit staying clear.
constexpr int kSerialBits = 127;

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

void require(bool succeeded) {
    if (!succeeded) {
        throw std::runtime_error("cannot make the server's certificate");
    }
}

template <class T>
Owned<T> own(T* object, void (*release)(T*)) {
    require(object != nullptr);
    return {object, release};
}

void addExtension(X509* certificate, int id, const char* value) {
    X509V3_CTX context{};
    // Issuer and subject are the same certificate, as it is self-signed.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const auto extension =
        own(X509V3_EXT_conf_nid(nullptr, &context, id, value), X509_EXTENSION_free);
    // The certificate stores a copy, so the local extension is still freed here.
    require(X509_add_ext(certificate, extension.get(), -1));
}

void setRandomSerial(X509* certificate) {
    const auto serial = own(BN_new(), BN_free);
    require(BN_rand(serial.get(), kSerialBits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY));
    require(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)));
}

void setOwnName(X509* certificate, const char* commonName) {
    X509_NAME* name = X509_get_subject_name(certificate);
    require(X509_NAME_add_entry_by_NID(name, NID_commonName, MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                       0));
    // This copies the name, so the entry must already be in it.
    require(X509_set_issuer_name(certificate, name));
}

template <class Write>
std::string toPem(Write write) {
    const auto memory = own(BIO_new(BIO_s_mem()), BIO_free_all);
    require(write(memory.get()));
    char* text = nullptr;
    const long length = BIO_get_mem_data(memory.get(), &text);
    // `text` points into the BIO's own buffer; the string copies it before `memory` is released.
    return {text, static_cast<std::size_t>(length)};
}

}  // namespace

Certificate Certificate::MakeForLoopback() {
    const auto key = own(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const auto owner = own(X509_new(), X509_free);
    X509* certificate = owner.get();

    require(X509_set_version(certificate, X509_VERSION_3));
    setRandomSerial(certificate);
    setOwnName(certificate, "Orvex local map service");
    // Starting a day back admits clients whose clocks run up to a day slow; the whole span is thus
    // 366 days.
    require(X509_gmtime_adj(X509_getm_notBefore(certificate), -kSecondsPerDay));
    require(X509_gmtime_adj(X509_getm_notAfter(certificate), kValidDays * kSecondsPerDay));
    require(X509_set_pubkey(certificate, key.get()));
    addExtension(certificate, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(certificate, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, NID_ext_key_usage, "serverAuth");
    // `X509_sign` returns the signature's length, or 0 on failure.
    require(X509_sign(certificate, key.get(), EVP_sha256()) > 0);

    return {
        toPem([&](BIO* out) {
            return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        }),
        toPem([&](BIO* out) { return PEM_write_bio_X509(out, certificate); }),
    };
}

}  // namespace orvex::service
