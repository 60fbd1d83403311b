/*
 * Runs an HTTP/2 server for tests and points asset managers at it. Construction exempts loopback
 * addresses from proxies and writes the certificate to the path that `configure` later hands to a
 * client as its trust file, so client and server agree without further setup.
 */
#include "support/content/TestServer.h"

#include <cstdlib>
#include <memory>

#include "support/content/Assets.h"

namespace orvex::test {

void exemptLoopbackFromProxy() {
    // A static initializer runs once per process, even when several threads construct servers; the
    // 1 replaces a value that was already set.
    [[maybe_unused]] static const int once = setenv("no_proxy", "localhost,127.0.0.1", 1);
}

TestServer::TestServer() {
    exemptLoopbackFromProxy();
    writeCertificate(trustFile());
}

void TestServer::serve(const std::string& prefix, std::string body, service::Headers headers) {
    // Shared, since each request holds a copy of the handler until it is answered.
    const auto response = std::make_shared<const service::Response>(
        service::Response{.headers = std::move(headers), .body = std::move(body)});
    route(prefix, [response](const service::Request&) { return *response; });
}

std::vector<std::string> TestServer::requestedPaths() const {
    std::vector<std::string> paths;
    for (const service::Request& request : requests()) {
        paths.push_back(request.path);
    }
    return paths;
}

void TestServer::configure(content::asset::AssetManager& assets) const {
    content::ServiceSettings settings = assets.getServiceSettings();
    settings.trustFile = trustFile();
    assets.setServiceSettings(std::move(settings));
    assets.setCacheDirectoryPath(cacheDirectory());
}

std::shared_ptr<content::asset::AssetManager> TestServer::bundleAssetsWithFonts() const {
    auto assets = makeBundleAssets();
    configure(*assets);
    // Read again after `configure`, so that storing the font endpoint keeps the trust file.
    auto settings = assets->getServiceSettings();
    settings.fontEndpoint = url("/font");
    assets->setServiceSettings(settings);
    return assets;
}

}  // namespace orvex::test
