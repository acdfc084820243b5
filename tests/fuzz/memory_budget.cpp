#include "memory_budget.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// Memory held by the program, and the part of it an input may take while it runs (0: no limit).
std::size_t heldBytes = 0;
std::size_t heldLimit = 0;

void* take(std::size_t size) {
    if (heldLimit != 0 && heldBytes + size > heldLimit) throw std::bad_alloc();
    void* p = std::malloc(size != 0 ? size : 1);
    if (!p) throw std::bad_alloc();
    heldBytes += malloc_usable_size(p);
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    heldBytes -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

MemoryBudget::MemoryBudget(std::size_t bytes) { heldLimit = heldBytes + bytes; }
MemoryBudget::~MemoryBudget() { heldLimit = 0; }

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return take(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
