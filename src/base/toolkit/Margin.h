#pragma once

#include <cstring>

namespace orvex::base::toolkit {

/// Four insets, the horizontal pair first. The default is (0, 0, 1, 1), not `Zero()`.
template <class T>
struct MarginT {
    constexpr MarginT() = default;
    constexpr explicit MarginT(T all) : MarginT(all, all, all, all) {}
    constexpr MarginT(T left, T right, T top, T bottom)
        : left(left), right(right), top(top), bottom(bottom) {}

    /// Compares bits: 0.0 and -0.0 differ.
    bool operator==(const MarginT& other) const {
        return std::memcmp(this, &other, sizeof other) == 0;
    }

    static const MarginT _Zero;
    static constexpr const MarginT& Zero() { return _Zero; }

    T left = 0;
    T right = 0;
    T top = 1;
    T bottom = 1;
};

template <class T>
constexpr MarginT<T> MarginT<T>::_Zero{0, 0, 0, 0};

using MarginI = MarginT<int>;
using MarginF = MarginT<float>;

}  // namespace orvex::base::toolkit
