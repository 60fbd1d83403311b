#include "panorama/content/data/PanoramaResultBase.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "math/coords/GeoCoords2.h"

namespace orvex::content::data {

math::Vector3d PanoramaResultBase::photoXYto3857(double x, double y) {
    math::coords::GeoCoords2 place;
    place.from5181(math::Vector2d(x, y));
    const math::Vector2d world = place.to3857();
    return {world.x, world.y, 0};
}

namespace json {

namespace {

const Json::Value kNull;
const Json::Value kEmptyArray(Json::arrayValue);

/// A member that is there and is not null.
const Json::Value* present(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return nullptr;
    }
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member && !member->isNull() ? member : nullptr;
}

/// The decimal number that begins `text` after its white space, or 0 where none does or it is not
/// finite. Decimal only: the service writes no other form, and "0x10" is its leading 0.
double leadingDecimal(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return 0;
        }
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return error == std::errc() && std::isfinite(value) ? value : 0;
}

/// A real number as the service would have written it: the shortest text that reads back as it,
/// which keeps a fraction or an exponent, as 0.0 is not the integer 0. The library's own text
/// has seventeen digits, so that 2021.07 would read 2021.0699999999999.
std::string realText(double value) {
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    std::string text(digits.data(), end);
    if (text.find_first_of(".eE") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace

bool readText(const Json::Value& object, const char* key, std::string& text) {
    const Json::Value* member = present(object, key);
    if (!member || !(member->isString() || member->isNumeric() || member->isBool())) {
        return false;
    }
    const bool isReal = member->type() == Json::realValue && std::isfinite(member->asDouble());
    text = isReal ? realText(member->asDouble()) : member->asString();
    return true;
}

bool readNumber(const Json::Value& object, const char* key, double& number) {
    std::string text;
    if (!readText(object, key, text)) {
        return false;
    }
    number = leadingDecimal(text);
    return true;
}

const Json::Value& arrayMember(const Json::Value& object, const char* key) {
    const Json::Value* member = present(object, key);
    return member && member->isArray() ? *member : kEmptyArray;
}

const Json::Value& objectMember(const Json::Value& object, const char* key) {
    const Json::Value* member = present(object, key);
    return member && member->isObject() ? *member : kNull;
}

std::string displayDate(const std::string& date) {
    constexpr const char* kSeparators = " -.";
    std::vector<std::string> tokens;
    for (std::size_t start = date.find_first_not_of(kSeparators); start != std::string::npos;) {
        const std::size_t end = date.find_first_of(kSeparators, start);
        tokens.push_back(date.substr(start, end - start));
        start = date.find_first_not_of(kSeparators, end);
        if (tokens.size() == 2) {
            break;
        }
    }
    return tokens.size() < 2 ? date : tokens[0] + "." + tokens[1];
}

}  // namespace json

}  // namespace orvex::content::data
