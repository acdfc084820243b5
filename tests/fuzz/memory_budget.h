// The memory an input of a fuzz target may take. Every target's binary replaces the global allocation
// functions with ones that count what is held (memory_budget.cpp): past the budget every allocation fails as
// on a full machine, which the readers must report as an error and survive. A text of a few bytes may rightly
// ask for much memory (a list of ten million numbers, a high load-state number); filling it is long work under
// the sanitizers and finds nothing, so each input gets a budget well below that.

#pragma once

#include <cstddef>

// What an input may hold on top of what is held before it, for as long as the object lives.
class MemoryBudget {
public:
    static constexpr std::size_t input = std::size_t(64) << 20;

    explicit MemoryBudget(std::size_t bytes = input);
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;
};
