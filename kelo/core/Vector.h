#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"

#include <climits>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

namespace kelo {

// What the numeric members take; their own headers define them (VectorExpr.h is included at the end of this one,
// the matrices come with Matrix.h and MatrixSym.h).
template <class E, class T>
class VectorExpr;
template <class T>
class Matrix;
template <class T>
class MatrixSym1;
template <class T>
class MatrixSym;

// A 0-based array on the heap with exact-size storage: a container allocates exactly the count asked for,
// appending to a full vector grows it by one element, and storage never shrinks (a smaller size only hides the
// elements beyond it, which come back unchanged when the size grows again within the storage).
// Scalars and pointers added without a value are left unset; strings and nested containers start empty.
// Copies are element by element (deep for nested containers; pointers are copied, never owned).
// A negative size or a failed allocation throws kelo::Error of kind 4.
//
// Comma fill: `v = a, b, c;` sets every element to a, then stores b and c in elements 1 and 2; values past the
// last element all land in the last one. The size never changes.
//
// Numeric members (compound assignments, reductions, products): each works on this vector without changing its
// size and returns it (a reduction returns its value). Sizes are not checked: the caller gives a result with
// enough elements and operands of matching sizes. Sums are formed in increasing index from 0.
// A vector of doubles is also built, given a value, added to or compared through element-wise formulas such as
// `Vector<double> d = (a - b) / s;`, evaluated one element at a time without a temporary vector (VectorExpr.h).
template <class T>
class Vector {
public:
    int size_;        // elements in use
    T* data_;         // capacity_ constructed elements; null while nothing is allocated
    int capacity_;    // elements in the storage
    int cursor_;      // position of the comma fill

    constexpr Vector() noexcept : size_(0), data_(nullptr), capacity_(0), cursor_(0) {}

    explicit Vector(int n) : Vector() {
        if (n < 0) sizeError(n);
        if (n > 0) {
            data_ = allocate(n, n);
            size_ = capacity_ = n;
        }
    }

    Vector(int n, T value) : Vector(n) {
        for (int i = 0; i < n; ++i) data_[i] = value;
    }

    // The list constructor: n elements taken in order from first, second and the rest; values beyond n are
    // ignored. The rest are converted to T, so Vector<double>(3, 0.0, 1.0, 2) is safe.
    template <class... Rest>
        requires(std::is_convertible_v<Rest, T> && ...)
    Vector(int n, T first, T second, Rest... rest) : Vector(n) {
        if (n > 0) data_[0] = first;
        if (n > 1) data_[1] = second;
        if constexpr (sizeof...(Rest) > 0) {
            const T values[] = {static_cast<T>(rest)...};
            for (int k = 0; k < static_cast<int>(sizeof...(Rest)) && k + 2 < n; ++k) data_[k + 2] = values[k];
        }
    }

    Vector(const Vector& other) : Vector() {
        int n = other.size_;
        if (n > 0) {
            T* storage = allocate(n, n);
            try {
                for (int i = 0; i < n; ++i) storage[i] = other.data_[i];
            } catch (...) {
                delete[] storage;
                allocationError(n);
            }
            data_ = storage;
            size_ = capacity_ = n;
        }
    }

    // A vector of exactly the expression's count holding its elements.
    template <class E>
    Vector(VectorExpr<E, T> e) : Vector(e.size()) {
        for (int i = 0; i < size_; ++i) data_[i] = e[i];
    }

    // Takes the source's size; the storage grows when needed and never shrinks. The fill position stays.
    Vector& operator=(const Vector& other) {
        if (this == &other) return *this;
        resize(other.size_);
        for (int i = 0; i < size_; ++i) data_[i] = other.data_[i];
        return *this;
    }

    ~Vector() { delete[] data_; }

    int size() const { return size_; }
    int capacity() const { return capacity_; }

    // Unchecked: the caller keeps 0 <= i < size().
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }

    void resize(int n) {
        if (n < 0) sizeError(n);
        if (n <= capacity_) {
            size_ = n;
            return;
        }
        reallocate(n, n, size_);
        size_ = n;
    }

    // As resize(n), and every element from the old size up to n - 1 gets the value.
    void resize(int n, T value) {
        int old = size_;
        resize(n);
        for (int i = old; i < n; ++i) data_[i] = value;
    }

    void push_back(T value) {
        if (size_ == capacity_) {
            if (capacity_ == INT_MAX) allocationError(size_);
            T* storage = allocate(capacity_ + 1, size_);
            try {
                for (int i = 0; i < size_; ++i) storage[i] = data_[i];
                storage[size_] = value;
            } catch (...) {
                delete[] storage;
                allocationError(size_);
            }
            delete[] data_;
            data_ = storage;
            ++capacity_;
        } else {
            try {
                data_[size_] = value;
            } catch (...) {
                allocationError(size_);
            }
        }
        ++size_;
    }

    // Inserts the value before position index (0 to size(); size() appends).
    void insert(int index, T value) {
        if (size_ == INT_MAX) allocationError(size_);
        resize(size_ + 1);
        for (int i = size_ - 1; i > index; --i) data_[i] = data_[i - 1];
        data_[index] = value;
    }

    // Removes the element at index; the storage stays and the former last element remains hidden behind it.
    void erase(int index) {
        for (int i = index + 1; i < size_; ++i) data_[i - 1] = data_[i];
        --size_;
    }

    // Starts the comma fill: every element gets the value.
    Vector& operator=(T value) {
        cursor_ = 0;
        for (int i = 0; i < size_; ++i) data_[i] = value;
        return *this;
    }

    // Continues the comma fill. On a vector without elements there is nowhere to write: nothing happens.
    Vector& operator,(T value) {
        if (size_ == 0) return *this;
        if (cursor_ < size_ - 1) ++cursor_;
        else cursor_ = size_ - 1;  // also brings back a position left beyond a size since reduced
        data_[cursor_] = value;
        return *this;
    }

    // Takes the expression's count and elements; the storage grows when needed and never shrinks, the fill
    // position stays. The formula may read this vector: element i is read before it is written, and when the
    // storage must grow the elements are computed into the new storage before the old one is released.
    template <class E>
    Vector& operator=(VectorExpr<E, T> e) {
        int n = e.size();
        if (n <= capacity_) {
            size_ = n;
            for (int i = 0; i < n; ++i) data_[i] = e[i];
            return *this;
        }
        T* storage = allocate(n, n);
        for (int i = 0; i < n; ++i) storage[i] = e[i];
        delete[] data_;
        data_ = storage;
        size_ = capacity_ = n;
        return *this;
    }

    // Every element times x, divided by x, plus w's element, or'ed with w's element.
    Vector& operator*=(double x)
        requires std::is_arithmetic_v<T>
    {
        for (int i = 0; i < size_; ++i) data_[i] = static_cast<T>(x * data_[i]);
        return *this;
    }
    Vector& operator/=(double x)
        requires std::is_arithmetic_v<T>
    {
        for (int i = 0; i < size_; ++i) data_[i] = static_cast<T>(data_[i] / x);
        return *this;
    }
    Vector& operator+=(const Vector& w)
        requires std::is_arithmetic_v<T>
    {
        for (int i = 0; i < size_; ++i) data_[i] += w.data_[i];
        return *this;
    }
    Vector& operator|=(const Vector& w)
        requires std::is_same_v<T, bool>
    {
        for (int i = 0; i < size_; ++i) data_[i] = data_[i] || w.data_[i];
        return *this;
    }

    // Adds (subtracts) the expression's element to every element of this vector's own count; no resize.
    template <class E>
    Vector& operator+=(VectorExpr<E, T> e) {
        for (int i = 0; i < size_; ++i) data_[i] += e[i];
        return *this;
    }
    template <class E>
    Vector& operator-=(VectorExpr<E, T> e) {
        for (int i = 0; i < size_; ++i) data_[i] -= e[i];
        return *this;
    }

    // Sum of the elements; 0 for an empty vector.
    T sum() const
        requires std::is_arithmetic_v<T>
    {
        T s = 0;
        for (int i = 0; i < size_; ++i) s += data_[i];
        return s;
    }

    // Smallest and largest element; 0 for an empty vector.
    T min() const
        requires std::is_arithmetic_v<T>
    {
        if (size_ == 0) return 0;
        T m = data_[0];
        for (int i = 1; i < size_; ++i)
            if (data_[i] < m) m = data_[i];
        return m;
    }
    T max() const
        requires std::is_arithmetic_v<T>
    {
        if (size_ == 0) return 0;
        T m = data_[0];
        for (int i = 1; i < size_; ++i)
            if (data_[i] > m) m = data_[i];
        return m;
    }

    // Scalar product with w, or with an expression, over this vector's own count.
    double dot(const Vector& w) const
        requires std::is_same_v<T, double>
    {
        double s = 0.0;
        for (int i = 0; i < size_; ++i) s += data_[i] * w.data_[i];
        return s;
    }
    template <class E>
    double dot(VectorExpr<E, T> e) const
        requires std::is_same_v<T, double>
    {
        double s = 0.0;
        for (int i = 0; i < size_; ++i) s += e[i] * data_[i];
        return s;
    }

    // Euclidean norm.
    double norm() const
        requires std::is_same_v<T, double>
    {
        return std::sqrt(dot(*this));
    }

    // Scales to unit length; a vector of zeros (or an empty one) is left as it is.
    void normalize()
        requires std::is_same_v<T, double>
    {
        double s = dot(*this);
        if (s > 0) *this /= std::sqrt(s);
    }

    // The triple product of a, b and c, decided by this vector's size: with two elements, c × (a × b) in the
    // plane, that is (w c1, -w c0) with w = a0 b1 - a1 b0; otherwise (a × b) × c into elements 0 to 2.
    Vector& vectorial(const Vector& a, const Vector& b, const Vector& c)
        requires std::is_same_v<T, double>
    {
        if (size_ == 2) {
            double w = a[0] * b[1] - a[1] * b[0];
            data_[0] = w * c[1];
            data_[1] = -w * c[0];
            return *this;
        }
        double p0 = a[1] * b[2] - a[2] * b[1];
        double p1 = a[2] * b[0] - a[0] * b[2];
        double p2 = a[0] * b[1] - a[1] * b[0];
        data_[0] = p1 * c[2] - p2 * c[1];
        data_[1] = p2 * c[0] - p0 * c[2];
        data_[2] = p0 * c[1] - p1 * c[0];
        return *this;
    }

    // The cross product e × f of two expressions (such as a - b and c - d) into elements 0 to 2; for plane
    // operands (e of two elements) only the third component is formed and the first two are 0.
    template <class E, class F>
    Vector& vectorial(VectorExpr<E, T> e, VectorExpr<F, T> f)
        requires std::is_same_v<T, double>
    {
        if (e.size() == 2) {
            data_[0] = 0;
            data_[1] = 0;
            data_[2] = e[0] * f[1] - e[1] * f[0];
        } else {
            data_[0] = e[1] * f[2] - e[2] * f[1];
            data_[1] = e[2] * f[0] - e[0] * f[2];
            data_[2] = e[0] * f[1] - e[1] * f[0];
        }
        return *this;
    }

    // Products with a matrix, for every element i below this vector's count (VectorArithmetic.cpp):
    //   matmul(A, x):    Σ A(i, j) x[j] over A's order;
    //   matmul(x, A, B): xᵀ A B (= Bᵀ A x), Σ_j (Σ_k A(j, k) B(k, i)) x[j], j over A's order, k over B's rows;
    //   matmul(M, x):    M x, Σ x[j] M(i, j) over x's count;
    //   matmul(x, M):    xᵀ M, Σ x[j] M(j, i) over M's rows.
    Vector& matmul(const MatrixSym1<double>& A, const Vector<double>& x)
        requires std::is_same_v<T, double>;
    Vector& matmul(const Vector<double>& x, const MatrixSym1<double>& A, const Matrix<double>& B)
        requires std::is_same_v<T, double>;
    Vector& matmul(const Matrix<double>& M, const Vector<double>& x)
        requires std::is_same_v<T, double>;
    Vector& matmul(const Vector<double>& x, const Matrix<double>& M)
        requires std::is_same_v<T, double>;

    // The eigenvalues of the symmetric M of order 1, 2 or 3 into the first elements, as the roots of its
    // characteristic polynomial in the places polynomial() gives them (0 where a place holds no root). Any other
    // order leaves the vector as it is.
    Vector& eigen(const MatrixSym<double>& M)
        requires std::is_same_v<T, double>;

private:
    [[noreturn]] static void sizeError(int n) {
        throw Error("Error en asignación de memoria: Vector con ", n, " elementos", 4, nullptr);
    }

    [[noreturn]] static void allocationError(int n) {
        throw Error("Error en asignación de memoria: Vector con ", n,
                    " elementos (" + Allocation::bytes(n, sizeof(T)) + " bytes)", 4, nullptr);
    }

    // Storage for count elements; a failure reports `reported` elements.
    static T* allocate(int count, int reported) {
        try {
            return Allocation::array<T>(count);
        } catch (...) {
            allocationError(reported);
        }
    }

    // New storage of exactly n elements holding the first `keep` elements; the vector is unchanged on failure.
    void reallocate(int n, int reported, int keep) {
        T* storage = allocate(n, reported);
        if (keep > n) keep = n;  // never the case; it tells the optimiser the copy stays inside the new storage
        try {
            for (int i = 0; i < keep; ++i) storage[i] = data_[i];
        } catch (...) {
            delete[] storage;
            allocationError(reported);
        }
        delete[] data_;
        data_ = storage;
        capacity_ = n;
    }
};

// Empties a vector and frees its storage (resize(0) alone would keep it).
template <class T>
void freeVector(Vector<T>& v) {
    Vector<T> none;
    std::swap(v.size_, none.size_);
    std::swap(v.data_, none.data_);
    std::swap(v.capacity_, none.capacity_);
}

// Appends one element with spare room: a full vector first grows by half its size. push_back keeps the storage
// exact and copies the whole vector on every append to a full one; lists that a text may make as long as it
// likes (points, control statements) are appended through here, so that n appends cost time in proportion to n.
template <class T>
void appendGrowing(Vector<T>& v, T value) {
    const int n = v.size();
    if (n == v.capacity() && n >= 8) {
        const long long room = n + n / 2LL;
        v.resize(room > INT_MAX ? INT_MAX : int(room));
        v.resize(n);
    }
    v.push_back(value);
}

// The products with matrices and the eigenvalues are built once, in the core library.
extern template Vector<double>& Vector<double>::matmul(const MatrixSym1<double>&, const Vector<double>&);
extern template Vector<double>& Vector<double>::matmul(const Vector<double>&, const MatrixSym1<double>&,
                                                       const Matrix<double>&);
extern template Vector<double>& Vector<double>::matmul(const Matrix<double>&, const Vector<double>&);
extern template Vector<double>& Vector<double>::matmul(const Vector<double>&, const Matrix<double>&);
extern template Vector<double>& Vector<double>::eigen(const MatrixSym<double>&);

}  // namespace kelo

// Every user of a vector gets the element-wise formulas (VectorExpr.h includes this header in turn; the guard
// of whichever is read first stops the cycle, and both orders leave the vector complete before the formulas).
#include "kelo/core/VectorExpr.h"
