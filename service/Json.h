/*
 * Lets a nested document be written as nested calls, since object(), arrayOf() and array() return
 * values that the next call takes as members.
 */
#pragma once

#include <json/value.h>

#include <initializer_list>
#include <string>
#include <utility>

/// Literals for building JSON documents.
namespace orvex::service {

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members);

template <typename Range>
Json::Value arrayOf(const Range& elements) {
    // Typed from the start, so an empty range gives [] and not null.
    Json::Value result(Json::arrayValue);
    for (const auto& element : elements) {
        result.append(element);
    }
    return result;
}

inline Json::Value array(std::initializer_list<Json::Value> elements) {
    return arrayOf(elements);
}

/// Compact UTF-8 text.
std::string toText(const Json::Value& value);

}  // namespace orvex::service
