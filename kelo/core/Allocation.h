#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "kelo/core/Error.h"

namespace kelo {

// The one way the containers get their storage. Going through it lets a test make a request fail without
// asking the system for gigabytes: Linux grants almost any request and fails only when the memory is touched,
// so a real failure cannot be provoked reliably. A refused request throws std::bad_alloc, exactly as the
// allocator does when memory runs out; each container turns that into its kind-4 error.
class Allocation {
public:
    // Largest number of bytes one request may take; a larger one fails. No limit by default.
    static inline std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
    // How many more requests may succeed before every further one fails; negative: no count (the default).
    static inline long long remaining_ = -1;

    // Storage for `count` (> 0) elements of T made by new T[count]: scalars and pointers are left unset,
    // class types are default-constructed. Throws std::bad_alloc when the request is refused, when count × the
    // element size does not fit the address range, or when the allocator fails.
    template <class T>
    static T* array(long long count) {
        grant(count, sizeof(T));
        return new T[static_cast<std::size_t>(count)];
    }

    // Refuses (std::bad_alloc) a request of count elements of `size` bytes that the limits above or the
    // address range do not allow; otherwise counts it.
    static void grant(long long count, std::size_t size) {
        if (count < 0) throw std::bad_alloc();
        unsigned __int128 bytes = static_cast<unsigned __int128>(count) * size;
        if (bytes > static_cast<unsigned __int128>(std::numeric_limits<std::ptrdiff_t>::max()) || bytes > limit_)
            throw std::bad_alloc();
        if (remaining_ == 0) throw std::bad_alloc();
        if (remaining_ > 0) --remaining_;
    }

    // count × size written in full in decimal, however large (the byte count of the containers' messages).
    static std::string bytes(long long count, std::size_t size) {
        bool negative = count < 0;
        unsigned __int128 value = static_cast<unsigned __int128>(negative ? -static_cast<__int128>(count) : count);
        value *= size;
        std::string digits;
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
            value /= 10;
        } while (value != 0);
        if (negative && digits != "0") digits.insert(digits.begin(), '-');
        return digits;
    }
};

// Sets the limits of Allocation for as long as it lives and restores the former ones after.
//   kelo::AllocationLimit limit(1000);         // requests above 1000 bytes fail
//   kelo::AllocationLimit limit(UINT64_MAX, 2); // the first two requests succeed, the rest fail
class AllocationLimit {
public:
    explicit AllocationLimit(std::uint64_t bytes, long long remaining = -1)
        : bytes_(Allocation::limit_), remaining_(Allocation::remaining_) {
        Allocation::limit_ = bytes;
        Allocation::remaining_ = remaining;
    }
    ~AllocationLimit() {
        Allocation::limit_ = bytes_;
        Allocation::remaining_ = remaining_;
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::uint64_t bytes_;
    long long remaining_;
};

// Runs `work` and returns what it returns. An allocation that fails inside it without the library's own error
// (std::bad_alloc from new or a standard container, std::length_error for a size none can hold) leaves as the
// kind-4 error "Error en asignación de memoria: " + what, instead of ending the program.
template <class Work>
decltype(auto) memoryGuard(const char* what, Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw Error("Error en asignación de memoria: ", what, 4);
    } catch (const std::length_error&) {
        throw Error("Error en asignación de memoria: ", what, 4);
    }
}

}  // namespace kelo
