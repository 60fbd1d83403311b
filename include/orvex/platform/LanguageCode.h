#pragma once

#include <string>
#include <utility>

namespace orvex::platform {

/// A language, named by its ISO 639 code, such as "en" or "ko".
class LanguageCode {
public:
    explicit LanguageCode(std::string identifier) : _identifier(std::move(identifier)) {}

    bool operator==(const LanguageCode&) const = default;

    const std::string& identifier() const { return _identifier; }

private:
    std::string _identifier;
};

}  // namespace orvex::platform
