#pragma once

#include <cstdint>
#include <string>

#include "math/Printable.h"
#include "math/Scalar.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::algebra {

/// What the 3x3 and 4x4 matrices share. Elements are stored column by column, as shaders take them.
/// Vectors are columns, so in `a * b` it is `b` that acts first.
template <class Matrix, class T, int N>
class SquareMatrix : public Printable<Matrix> {
    using Axis = Vector3T<T>;

public:
    static constexpr int ElementCount = N * N;

    static const Matrix& Identity() {
        static constexpr Matrix identity;
        return identity;
    }

    static const Matrix& Zero() {
        static constexpr Matrix zero = Matrix() * T{0};
        return zero;
    }

    constexpr T& operator()(int row, int column) { return _elements[column * N + row]; }
    constexpr const T& operator()(int row, int column) const { return _elements[column * N + row]; }

    /// An element by its place in storage.
    constexpr T& operator[](int index) { return _elements[index]; }
    constexpr const T& operator[](int index) const { return _elements[index]; }

    constexpr T* data() { return _elements; }
    constexpr const T* data() const { return _elements; }

    constexpr Matrix operator*(T s) const {
        Matrix product;
        for (int i = 0; i < ElementCount; ++i) {
            product._elements[i] = _elements[i] * s;
        }
        return product;
    }

    Matrix operator*(const Matrix& b) const;

    /// Equal within `EPSILON`, element by element.
    friend bool operator==(const Matrix& a, const Matrix& b) { return a._equals(b); }

    Matrix& transpose();
    Matrix transposeCopy() const;

    /// The axes are the first three columns.
    constexpr Axis getAxisX() const { return _getColumn(0); }
    constexpr Axis getAxisY() const { return _getColumn(1); }
    constexpr Axis getAxisZ() const { return _getColumn(2); }
    constexpr void getAxes(Axis& x, Axis& y, Axis& z) const {
        x = getAxisX();
        y = getAxisY();
        z = getAxisZ();
    }

    constexpr void setAxisX(const Axis& axis) { _setColumn(0, axis, 0); }
    constexpr void setAxisY(const Axis& axis) { _setColumn(1, axis, 0); }
    constexpr void setAxisZ(const Axis& axis) { _setColumn(2, axis, 0); }
    constexpr void setAxes(const Axis& x, const Axis& y, const Axis& z) {
        setAxisX(x);
        setAxisY(y);
        setAxisZ(z);
    }

    /// The product of the diagonal, truncated; 0 when that does not fit.
    std::int32_t getHashCode() const;
    std::string toString() const;

protected:
    constexpr SquareMatrix() {
        for (int i = 0; i < N; ++i) {
            _elements[i * N + i] = 1;
        }
    }

    constexpr explicit SquareMatrix(const T (&columns)[N * N]) {
        for (int i = 0; i < ElementCount; ++i) {
            _elements[i] = columns[i];
        }
    }

    constexpr Axis _getColumn(int column) const {
        const T* top = _elements + column * N;
        return {top[0], top[1], top[2]};
    }

    /// `w` goes into the fourth row, where there is one.
    constexpr void _setColumn(int column, const Axis& xyz, [[maybe_unused]] T w) {
        T* top = _elements + column * N;
        top[0] = xyz.x;
        top[1] = xyz.y;
        top[2] = xyz.z;
        if constexpr (N > 3) {
            top[3] = w;
        }
    }

private:
    bool _equals(const SquareMatrix& other) const;

    T _elements[N * N] = {};
};

}  // namespace orvex::math::algebra
