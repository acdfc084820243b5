#pragma once

#include "kelo/core/Vector.h"

#include <cmath>
#include <type_traits>

namespace kelo {

// Element-wise formulas on vectors of doubles, such as a - b, (a - b) / s, s * v + w or abs(v) < tolerance,
// evaluated without temporary vectors: an operator applied to vectors, numbers or sub-expressions builds a small
// expression object that only refers to its operands, and the elements are computed one index at a time when
// the expression is consumed:
//   Vector<double> d = (a - b) / s;   // a new vector of exactly a's count
//   d = a - b;  d += s * v;  d -= w / 2.0;  v.dot(a - b);  r.vectorial(a - b, c - d);
//   norm(a - b);  all(abs(v) < 1e-6);  any(v != s);  all(flags || abs(v) < 1e-6);
// The consumers that give a vector its value (construction, assignment, +=, -=) and the vector's own reductions
// (dot, vectorial) are members of Vector; norm, all, any and count are here.
// An expression holds the counts and element pointers of the vectors it uses, taken when it is built: those
// vectors must outlive it and must not be resized while it exists.
//
// The element count of an expression is that of its left operand, or of its right one where the left one is a
// number (a number counts -1). Combining vectors of other counts reads past the shorter one: the caller's duty.

// Leaf of a vector: its count and a pointer to its first element.
template <class T>
class VectorIter {
public:
    int size_;
    const T* data_;

    explicit VectorIter(const Vector<T>& v) : size_(v.size_), data_(v.data_) {}

    T operator[](int i) const { return data_[i]; }
    int size() const { return size_; }
};

// Leaf of a number: the same value at every index, no count of its own.
template <class T>
class VectorScalar {
public:
    T value_;

    explicit VectorScalar(T value) : value_(value) {}

    T operator[](int) const { return value_; }
    int size() const { return -1; }
};

// Node of two operands: element i is Op::apply(a[i], b[i]).
template <class A, class B, class Op, class T>
class VectorExprBinaryOper {
public:
    A a_;
    B b_;

    VectorExprBinaryOper(const A& a, const B& b) : a_(a), b_(b) {}

    T operator[](int i) const { return Op::apply(a_[i], b_[i]); }
    int size() const { return a_.size() != -1 ? a_.size() : b_.size(); }
};

// Node of one operand: element i is Op::apply(a[i]).
template <class A, class Op, class T>
class VectorExprUnaryOper {
public:
    A a_;

    explicit VectorExprUnaryOper(const A& a) : a_(a) {}

    T operator[](int i) const { return Op::apply(a_[i]); }
    int size() const { return a_.size(); }
};

// The wrapper every operator returns, and what a vector is built from or given its value by.
template <class E, class T>
class VectorExpr {
public:
    E e_;

    explicit VectorExpr(const E& e) : e_(e) {}

    T operator[](int i) const { return e_[i]; }
    int size() const { return e_.size(); }
};

// The element operations.
template <class T>
struct ApplySubstract {
    static T apply(T a, T b) { return a - b; }
};
template <class T>
struct ApplyAdd {
    static T apply(T a, T b) { return a + b; }
};
template <class T>
struct ApplyMultiply {
    static T apply(T a, T b) { return a * b; }
};
template <class T>
struct ApplyDivide {
    static T apply(T a, T b) { return a / b; }
};
// Comparisons give 1 when they hold and 0 otherwise; with a NaN only "not equal" holds.
template <class T>
struct ApplyEqual {
    static T apply(T a, T b) { return a == b ? T(1) : T(0); }
};
template <class T>
struct ApplyNotEqual {
    static T apply(T a, T b) { return a != b ? T(1) : T(0); }
};
template <class T>
struct ApplyLess {
    static T apply(T a, T b) { return a < b ? T(1) : T(0); }
};
template <class T>
struct ApplyGreater {
    static T apply(T a, T b) { return a > b ? T(1) : T(0); }
};
template <class T>
struct ApplyGreaterEqual {
    static T apply(T a, T b) { return a >= b ? T(1) : T(0); }
};
// Logical operations take any value other than 0 as true.
template <class T>
struct ApplyOr {
    static T apply(T a, T b) { return (a != T(0) || b != T(0)) ? T(1) : T(0); }
};
template <class T>
struct ApplyAnd {
    static T apply(T a, T b) { return (a != T(0) && b != T(0)) ? T(1) : T(0); }
};
template <class T>
struct ApplyNot {
    static T apply(T a) { return a == T(0) ? T(1) : T(0); }
};
template <class T>
struct ApplyAbs {
    static T apply(T a) { return std::fabs(a); }
};

namespace detail {

template <class X>
struct IsVectorExpr : std::false_type {};
template <class E>
struct IsVectorExpr<VectorExpr<E, double>> : std::true_type {};

// What an operand of a formula on doubles may be: a vector of doubles, an expression, or a number.
template <class X>
concept NumericVector = std::is_same_v<X, Vector<double>> || IsVectorExpr<X>::value;
template <class X>
concept Number = std::is_arithmetic_v<X>;
template <class X>
concept NumericOperand = NumericVector<X> || Number<X>;
// What a logical operation combines: a vector of bool, or an expression (a comparison, a negation).
template <class X>
concept LogicalOperand = std::is_same_v<X, Vector<bool>> || IsVectorExpr<X>::value;

inline VectorIter<double> leaf(const Vector<double>& v) { return VectorIter<double>(v); }
inline VectorIter<bool> leaf(const Vector<bool>& v) { return VectorIter<bool>(v); }
template <class E>
const VectorExpr<E, double>& leaf(const VectorExpr<E, double>& e) {
    return e;
}
template <Number X>
VectorScalar<double> leaf(X x) {
    return VectorScalar<double>(static_cast<double>(x));
}

template <class X>
using Leaf = std::decay_t<decltype(leaf(std::declval<const X&>()))>;

template <template <class> class Op, class L, class R>
VectorExpr<VectorExprBinaryOper<Leaf<L>, Leaf<R>, Op<double>, double>, double> combine(const L& l, const R& r) {
    using Node = VectorExprBinaryOper<Leaf<L>, Leaf<R>, Op<double>, double>;
    return VectorExpr<Node, double>(Node(leaf(l), leaf(r)));
}

template <template <class> class Op, class X>
VectorExpr<VectorExprUnaryOper<Leaf<X>, Op<double>, double>, double> apply(const X& x) {
    using Node = VectorExprUnaryOper<Leaf<X>, Op<double>, double>;
    return VectorExpr<Node, double>(Node(leaf(x)));
}

}  // namespace detail

// Arithmetic: a vector, a number or an expression on either side, at least one of them not a number.
template <detail::NumericOperand L, detail::NumericOperand R>
    requires(detail::NumericVector<L> || detail::NumericVector<R>)
auto operator-(const L& l, const R& r) {
    return detail::combine<ApplySubstract>(l, r);
}
template <detail::NumericOperand L, detail::NumericOperand R>
    requires(detail::NumericVector<L> || detail::NumericVector<R>)
auto operator+(const L& l, const R& r) {
    return detail::combine<ApplyAdd>(l, r);
}
template <detail::NumericOperand L, detail::NumericOperand R>
    requires(detail::NumericVector<L> || detail::NumericVector<R>)
auto operator*(const L& l, const R& r) {
    return detail::combine<ApplyMultiply>(l, r);
}
template <detail::NumericOperand L, detail::NumericOperand R>
    requires(detail::NumericVector<L> || detail::NumericVector<R>)
auto operator/(const L& l, const R& r) {
    return detail::combine<ApplyDivide>(l, r);
}

// Comparisons: a vector or an expression (such as abs(v)) on the left, a vector or a number on the right.
template <detail::NumericVector L, detail::NumericOperand R>
auto operator==(const L& l, const R& r) {
    return detail::combine<ApplyEqual>(l, r);
}
template <detail::NumericVector L, detail::NumericOperand R>
auto operator!=(const L& l, const R& r) {
    return detail::combine<ApplyNotEqual>(l, r);
}
template <detail::NumericVector L, detail::NumericOperand R>
auto operator<(const L& l, const R& r) {
    return detail::combine<ApplyLess>(l, r);
}
template <detail::NumericVector L, detail::NumericOperand R>
auto operator>(const L& l, const R& r) {
    return detail::combine<ApplyGreater>(l, r);
}
template <detail::NumericVector L, detail::NumericOperand R>
auto operator>=(const L& l, const R& r) {
    return detail::combine<ApplyGreaterEqual>(l, r);
}

// The magnitude of every element.
template <detail::NumericVector X>
auto abs(const X& x) {
    return detail::apply<ApplyAbs>(x);
}

// Logical operations of a vector of bool (or its negation) with a comparison, in either order.
template <detail::LogicalOperand L, detail::LogicalOperand R>
auto operator||(const L& l, const R& r) {
    return detail::combine<ApplyOr>(l, r);
}
template <detail::LogicalOperand L, detail::LogicalOperand R>
auto operator&&(const L& l, const R& r) {
    return detail::combine<ApplyAnd>(l, r);
}
inline auto operator!(const Vector<bool>& v) { return detail::apply<ApplyNot>(v); }

// Euclidean norm of the expression.
template <class E>
double norm(const VectorExpr<E, double>& e) {
    double s = 0.0;
    int n = e.size();
    for (int i = 0; i < n; ++i) s += e[i] * e[i];
    return std::sqrt(s);
}

// True when no element is 0 (also without elements); stops at the first element that decides.
template <class E>
bool all(const VectorExpr<E, double>& e) {
    int n = e.size();
    for (int i = 0; i < n; ++i)
        if (e[i] == 0) return false;
    return true;
}

// True when some element is not 0 (a NaN is not 0); stops at the first element that decides.
template <class E>
bool any(const VectorExpr<E, double>& e) {
    int n = e.size();
    for (int i = 0; i < n; ++i)
        if (e[i] != 0) return true;
    return false;
}

// The same tests on a vector of bool, and the number of its true elements.
inline bool all(const Vector<bool>& v) {
    for (int i = 0; i < v.size_; ++i)
        if (!v.data_[i]) return false;
    return true;
}
inline bool any(const Vector<bool>& v) {
    for (int i = 0; i < v.size_; ++i)
        if (v.data_[i]) return true;
    return false;
}
inline int count(const Vector<bool>& v) {
    int n = 0;
    for (int i = 0; i < v.size_; ++i) n += v.data_[i] ? 1 : 0;
    return n;
}

}  // namespace kelo
