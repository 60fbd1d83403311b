#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/container/ByteArray.h"

namespace orvex::content {

/// Parses a JSON document from an untrusted source; comments are allowed. Never throws: text that
/// is malformed, is nested too deeply or has millions of values gives nothing, with the reason in
/// `error` if that is given. Where memory runs short for it, the reason is `std::bad_alloc`'s
/// own, which says nothing of the text: also where the JSON library took a number that it had no
/// memory to read for one that is not a number.
///
/// The accessors of the result (`asInt`, `operator[]`) do throw on a value of the wrong kind.
std::optional<Json::Value> parseJson(std::string_view text, std::string* error = nullptr);

/// Parses all of `bytes`, whatever their position.
std::optional<Json::Value> parseJson(const base::container::ByteArray& bytes,
                                     std::string* error = nullptr);

}  // namespace orvex::content
