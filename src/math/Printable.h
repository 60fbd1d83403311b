#pragma once

#include <iosfwd>
#include <string>

namespace orvex::math {

/// Base of every math value: a stream writes it as its `toString()`.
template <class Value>
struct Printable {
    template <class Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& stream,
                                                        const Value& value) {
        return stream << value.toString();
    }
};

}  // namespace orvex::math
