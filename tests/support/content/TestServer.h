#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/asset/AssetManager.h"
#include "service/Http2Server.h"
#include "support/base/TempDirectory.h"

namespace orvex::test {

/// Keeps libcurl from sending this process's loopback requests to a proxy.
void exemptLoopbackFromProxy();

/// An HTTP/2 server on a free port, with what a client needs to use it: a trust file and an empty
/// cache directory.
class TestServer : public service::Http2Server {
public:
    TestServer();

    /// The address of a path that begins with "/".
    std::string url(const std::string& path) const { return baseAddress() + path; }

    /// Answers every path that begins with `prefix` with this body.
    void serve(const std::string& prefix, std::string body, service::Headers headers = {});

    /// The paths requested so far, in order.
    std::vector<std::string> requestedPaths() const;

    std::string trustFile() const { return _directory.path("trust.pem"); }

    /// Ends with "/".
    std::string cacheDirectory() const { return _directory.path("cache") + "/"; }

    /// Makes content managers on these assets trust this server and use its cache directory.
    void configure(content::asset::AssetManager& assets) const;

    /// Assets over the built bundle, configured for this server, whose fonts are downloaded from
    /// its "/font" path.
    std::shared_ptr<content::asset::AssetManager> bundleAssetsWithFonts() const;

private:
    TempDirectory _directory;
};

}  // namespace orvex::test
