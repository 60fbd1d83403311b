/*
 * Checks how Uri splits an address into its parts, how its helpers complete unfinished text, and
 * how PercentEncode escapes bytes.
 */
#include "base/io/Uri.h"

#include <gtest/gtest.h>

#include "base/io/PercentEncoding.h"

namespace orvex::base::io {
namespace {

TEST(Uri, SplitsAnAddressByItsExactPrefix) {
    const struct {
        std::string text;
        UriScheme scheme;
        std::string host, port, path, cacheKey;
    } cases[] = {
        {"http://tiles:8080/a/b?x=1", UriScheme::HTTP, "tiles", "8080", "/a/b?x=1", "/a/b?x=1"},
        {"https://h/c/?app_info=A&t=5", UriScheme::HTTPS, "h", "80", "/c/?app_info=A&t=5", "/c/?"},
        {"/var/cache/x.bin", UriScheme::FILE, "", "80", "/var/cache/x.bin", "/var/cache/x.bin"},
        {"files://data/a.png", UriScheme::FILE, "", "80", "/data/a.png", "/data/a.png"},
        {"http://h", UriScheme::HTTP, "h", "80", "", ""},
        {"name.txt", UriScheme::FILE, "name.txt", "80", "", ""},
        {"https://h/a?u=http://x", UriScheme::HTTPS, "h", "80", "/a?u=http://x", "/a?u=http://x"},
        {"HTTP://h/a", UriScheme::FILE, "HTTP", "", "//h/a", "//h/a"},
    };
    // One object takes every address in turn, so a part left over from the previous one would
    // show.
    Uri uri;
    for (const auto& c : cases) {
        uri = c.text;
        EXPECT_EQ(std::tie(uri.text, uri.scheme, uri.host, uri.port, uri.path, uri.cacheKey),
                  std::tie(c.text, c.scheme, c.host, c.port, c.path, c.cacheKey));
    }
    // The default port is filled in, yet the two addresses still differ.
    EXPECT_NE(Uri("http://h"), Uri("http://h:80"));
    EXPECT_EQ(Uri("files://a").getProtocol(), "");
}

TEST(Uri, CompletesSlashesAndSchemesOnce) {
    // Empty text stays empty in both, and "h:" gets a slash but no scheme ending.
    const std::array<std::string, 3> cases[] = {
        {"", "", ""}, {"http", "http/", "http://"}, {"a/", "a/", "a/"}, {"h:", "h:/", "h:"}};
    for (const auto& [given, withSlash, withScheme] : cases) {
        std::string text = given;
        Uri::CheckEndSlash(text);
        EXPECT_EQ(text, withSlash);
        text = given;
        Uri::CheckScheme(text);
        EXPECT_EQ(text, withScheme);
    }
}

TEST(PercentEncode, LeavesOnlyUnreservedBytes) {
    EXPECT_EQ(PercentEncode("aZ9-._~"), "aZ9-._~");
    EXPECT_EQ(PercentEncode("../a b?c&d=%"), "..%2Fa%20b%3Fc%26d%3D%25");
    // The length is given because the text starts with a zero byte.
    EXPECT_EQ(PercentEncode({"\0\xEA\xB0\x80", 4}), "%00%EA%B0%80");
}

}  // namespace
}  // namespace orvex::base::io
