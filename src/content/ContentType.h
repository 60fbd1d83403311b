#pragma once

#include <compare>
#include <string>
#include <utility>

namespace orvex::content {

/// The name of a kind of content. It pairs a request with the type reader that reads its bytes.
class ContentType {
public:
    ContentType() = default;
    ContentType(std::string name) : _name(std::move(name)) {}
    ContentType(const char* name) : _name(name) {}

    const std::string& getName() const { return _name; }

    friend auto operator<=>(const ContentType&, const ContentType&) = default;

private:
    std::string _name = "unknown";
};

}  // namespace orvex::content
