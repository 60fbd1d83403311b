/*
 * Hashes bytes with OpenSSL in one call and spells the digest in hexadecimal; text is hashed as
 * its raw bytes.
 */
#include "platform/Md5.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <array>
#include <stdexcept>

#include "common/StringUtils.h"

namespace orvex::platform {

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
    std::array<unsigned char, MD5_DIGEST_LENGTH> digest;
    // Zero means failure, as where MD5 is disabled.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_md5(), nullptr)) {
        throw std::runtime_error("MD5 is not available");
    }
    std::string hex;
    for (const unsigned char byte : digest) {
        // Padding keeps leading zeros: 10 gives "0a", not "a".
        hex += common::StringUtils::StringWithUtf8Format("%02x", byte);
    }
    return hex;
}

std::string Md5Hex(std::string_view text) {
    return Md5Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace orvex::platform
