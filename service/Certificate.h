#pragma once

#include <string>

namespace orvex::service {

/// A private key and the self-signed certificate that goes with it, both as PEM text.
struct Certificate {
    std::string key;
    std::string certificate;

    /// Makes a new pair that is valid for "localhost" and 127.0.0.1.
    /// Throws `std::runtime_error` when OpenSSL fails.
    static Certificate MakeForLoopback();
};

}  // namespace orvex::service
