/*
 * Holds the matrix operations that are compiled once for each size and precision. The bodies need
 * `Matrix` to be a complete type, hence the includes of both derived headers and the
 * instantiations at the end.
 */
#include "math/algebra/SquareMatrix.h"

#include <algorithm>
#include <utility>

#include "math/Text.h"
#include "math/algebra/Matrix3.h"
#include "math/algebra/Matrix4.h"

namespace orvex::math::algebra {

template <class Matrix, class T, int N>
Matrix SquareMatrix<Matrix, T, N>::operator*(const Matrix& b) const {
    Matrix product;
    for (int column = 0; column < N; ++column) {
        // Each column of the product is a sum of this matrix's columns, weighted by one column of
        // `b`. The result is built apart from both operands, so `m * m` works.
        const T* weights = b._elements + column * N;
        for (int row = 0; row < N; ++row) {
            T sum = _elements[row] * weights[0];
            for (int k = 1; k < N; ++k) {
                sum += _elements[k * N + row] * weights[k];
            }
            product._elements[column * N + row] = sum;
        }
    }
    return product;
}

template <class Matrix, class T, int N>
Matrix& SquareMatrix<Matrix, T, N>::transpose() {
    auto& self = static_cast<Matrix&>(*this);
    for (int row = 1; row < N; ++row) {
        // Stays below the diagonal so that each pair is swapped once; a second swap would undo the
        // first.
        for (int column = 0; column < row; ++column) {
            std::swap(self(row, column), self(column, row));
        }
    }
    return self;
}

template <class Matrix, class T, int N>
Matrix SquareMatrix<Matrix, T, N>::transposeCopy() const {
    Matrix copy = static_cast<const Matrix&>(*this);
    return copy.transpose();
}

template <class Matrix, class T, int N>
std::int32_t SquareMatrix<Matrix, T, N>::getHashCode() const {
    // The upper bound is exclusive because 2^31 itself does not fit, and `float` cannot hold 2^31
    // - 1 exactly. NaN fails both comparisons and gives 0. A diagonal of (2, 3, 4) gives 24,
    // whatever the other elements are.
    constexpr T limit = 0x1p31;
    T product = 1;
    for (int i = 0; i < N; ++i) {
        product *= (*this)(i, i);
    }
    return product >= -limit && product < limit ? static_cast<std::int32_t>(product) : 0;
}

template <class Matrix, class T, int N>
std::string SquareMatrix<Matrix, T, N>::toString() const {
    detail::TextStream text;
    for (int row = 0; row < N; ++row) {
        text << (row == 0 ? "[( " : ")(") << (*this)(row, 0);
        for (int column = 1; column < N; ++column) {
            text << "," << (*this)(row, column);
        }
    }
    text << " )]";
    return text.str();
}

template <class Matrix, class T, int N>
bool SquareMatrix<Matrix, T, N>::_equals(const SquareMatrix& other) const {
    // A tolerance is not transitive: a may equal b and b equal c while a and c differ.
    return std::ranges::equal(_elements, other._elements,
                              [](T a, T b) { return nearlyEqual(a, b); });
}

template class SquareMatrix<Matrix3d, double, 3>;
template class SquareMatrix<Matrix3f, float, 3>;
template class SquareMatrix<Matrix4d, double, 4>;
template class SquareMatrix<Matrix4f, float, 4>;

}  // namespace orvex::math::algebra
