// The general model reader's share of the input-language fuzz target: the bytes are read as a whole model
// text, checked and completed, and the remembered expressions are evaluated again, which touches every
// value they point into. Data errors (kelo::Error) are the expected outcome of bad input. The reading has the
// budgets of bytes read, of reading work and of memory of an input.

#include <streambuf>
#include <string>

#include <new>

#include "budget_text.h"
#include "memory_budget.h"

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"

// Reads the bytes as a model text; an odd first byte asks for the model's checks and completion as well.
void fuzzModel(const std::string& bytes) {
    kelo::Fem model;
    model.readWorkLimit_ = fuzzReadWork;
    model.readWorkPerMade_ = fuzzReadWorkPerMade;
    BudgetText text(300000);
    std::ios& stream = model.input_;
    std::streambuf* own = stream.rdbuf(&text);
    try {
        MemoryBudget memory;
        const bool check = !bytes.empty() && (bytes[0] & 1);
        model.read(bytes.c_str(), false, check, 0);
    } catch (const kelo::Error&) {
    } catch (const OutOfBudget&) {
    }
    try {
        model.expression_.actualize(nullptr, nullptr);
    } catch (const kelo::Error&) {
    }
    stream.rdbuf(own);
}
