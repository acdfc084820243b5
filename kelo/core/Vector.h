#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"

#include <climits>
#include <string>
#include <type_traits>

namespace kelo {

// A 0-based array on the heap with exact-size storage: a container allocates exactly the count asked for,
// appending to a full vector grows it by one element, and storage never shrinks (a smaller size only hides the
// elements beyond it, which come back unchanged when the size grows again within the storage).
// Scalars and pointers added without a value are left unset; strings and nested containers start empty.
// Copies are element by element (deep for nested containers; pointers are copied, never owned).
// A negative size or a failed allocation throws kelo::Error of kind 4.
//
// Comma fill: `v = a, b, c;` sets every element to a, then stores b and c in elements 1 and 2; values past the
// last element all land in the last one. The size never changes.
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

}  // namespace kelo
