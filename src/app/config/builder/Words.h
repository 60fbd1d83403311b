#pragma once

#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orvex::app::config::builder {

/// What a word of a document stands for. Words are matched whole and with their case.
template <class Value>
Value LookUp(
    std::string_view word, Value otherwise,
    std::initializer_list<std::pair<std::string_view, std::type_identity_t<Value>>> table) {
    for (const auto& [name, value] : table) {
        if (name == word) {
            return value;
        }
    }
    return otherwise;
}

}  // namespace orvex::app::config::builder
