// Feeds arbitrary bytes to the general model reader and takes a model that reads on through what a user does
// with it next: the analysis, the results listing (every state and envelope), the summary and the system
// report, and the export to the batch file of the command language. Data errors and warnings (kelo::Error) are
// the expected outcome of bad input; anything else (a crash, a sanitizer report, another exception, a hang) is
// a finding.
//
// A text may rightly ask for long work: loops that read their bodies again, lines divided many times, many
// load states. The fuzzer is after faults, not long work, so the text goes through a budget of bytes read
// that counts every byte a loop reads again, the model's budget of reading work is lowered, its reading has a
// budget of memory, and a model larger than a small one is not analysed.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>

#include "budget_text.h"
#include "memory_budget.h"
#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/Line.h"
#include "kelo/model/Undefined.h"

namespace {

// What the analysis of a model may be asked for here: a few hundred points and lines, a few thousand nodes.
bool small(const kelo::Fem& model) {
    if (model.points_.size() > 200 || model.lines_.size() > 200 || model.numStates_ > 12) return false;
    long long divisions = 0;
    for (int i = 0; i < model.lines_.size(); ++i) {
        const kelo::Line* line = model.lines_[i];
        const int d = kelo::Undefined::is(line->divisions_) ? 1 : line->divisions_;
        if (d < 0 || d > 40) return false;
        divisions += d;
    }
    return divisions <= 1000;
}

// The export goes to a file of this process in memory where the system has such a folder, and is removed.
std::string exportName() {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/analysis_fuzzer_" + std::to_string(long(::getpid())) + ".inp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool vocabulary = (kelo::LanguageFem::initialize(), true);
    (void)vocabulary;
    static const std::string exported = exportName();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kelo::Fem model;
    model.readWorkLimit_ = fuzzReadWork;
    model.readWorkPerMade_ = fuzzReadWorkPerMade;
    BudgetText text(300000);
    std::ios& stream = model.input_;
    std::streambuf* own = stream.rdbuf(&text);
    bool read = false;
    try {
        MemoryBudget memory;
        read = !model.read(bytes.c_str(), false, true, 0);
    } catch (const kelo::Error&) {
    } catch (const OutOfBudget&) {
    }
    stream.rdbuf(own);
    if (!read || !small(model)) return 0;

    try {
        kelo::AnalysisStaticLineal analysis(&model);
        // An odd last byte asks for a condition limit, which the analysis checks on its own path.
        analysis.analyze(nullptr, true, true, size > 0 && (data[size - 1] & 1) ? 1e12 : 0.0);
    } catch (const kelo::Error&) {
        return 0;
    }
    try {
        std::string report;
        model.writeSummary(report);
        model.writeSystem(report);
        model.readResults(-1);
        for (int state = 1; state < model.numStates_ + model.envelopes_.rows(); ++state) model.readResults(state);
    } catch (const kelo::Error&) {
    }
    try {
        model.exportAnsys(exported.c_str());
    } catch (const kelo::Error&) {
    }
    std::remove(exported.c_str());
    return 0;
}
