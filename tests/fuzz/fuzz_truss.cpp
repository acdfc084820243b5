// Feeds arbitrary bytes to the truss model's reader: a whole data text, or (when the input holds a zero byte) a
// data text and a results file made of that text and the bytes after the zero. A model that reads is then
// meshed into its ground structure when it is small, its topology saved and restored, and its history
// written to a results file and read back. Data errors (kelo::Error) are the expected outcome of bad input;
// anything else (a crash, a sanitizer report, another exception, a hang, a written file that does not read
// back as it was) is a finding.
//
// A text may rightly ask for long work and much memory (many points, high load-state numbers); the fuzzer is
// after faults, so each input gets a budget of bytes read, of reading work and of memory held. Past the memory
// budget every allocation fails as on a full machine, which the model must report as an error and survive.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <streambuf>
#include <string>

#include "budget_text.h"
#include "memory_budget.h"
#include "kelo/core/Error.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/elements/Element.h"
#include "truss/FemQor.h"
#include "truss/PointQor.h"

namespace {

using kelo::FemQor;

// A model whose input goes through a budget.
class Model {
public:
    Model() : text_(300000) {
        own_ = static_cast<std::ios&>(model_.input_).rdbuf(&text_);
        model_.readWorkLimit_ = fuzzReadWork;
        model_.readWorkPerMade_ = fuzzReadWorkPerMade;
    }
    ~Model() { static_cast<std::ios&>(model_.input_).rdbuf(own_); }
    FemQor& operator*() { return model_; }
    FemQor* operator->() { return &model_; }

private:
    FemQor model_;
    BudgetText text_;
    std::streambuf* own_;
};

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

std::string temporaryName(const char* kind) {
    return "/tmp/fuzz_truss_" + std::to_string(long(getpid())) + "_" + kind + ".rst";
}

// Removes the file when the scope ends, whichever way it ends.
struct RemovedAtEnd {
    const std::string& name;
    ~RemovedAtEnd() { std::remove(name.c_str()); }
};

// What a model that has read its text does next: the ground structure of a small model, a saved and
// restored topology, and its history through a results file.
void exercise(FemQor& model) {
    try {
        model.checkOptimizationData();
    } catch (const kelo::Error&) {
    }
    if (model.points_.size() <= 40) {
        try {
            model.fem(nullptr, false);
            model.GradosLibertad(1);
            model.saveTopology(0);
            for (int e = 0; e < model.elements_.size(); e += 2) model.elements_[e]->active_ = false;
            model.EliminarNodosElementosInactivos(false);
            model.saveTopology(1);
            model.resumeTopology(0);
            model.resumeTopology(1);
            model.resumeTopology(0);
        } catch (const kelo::Error&) {
        }
    }

    // Times are written scaled; a state whose scaled time is not finite cannot be read back.
    if (model.iterationsStored_ == 0) return;
    for (int s = 1; s < model.iterationsStored_; ++s)
        if (!std::isfinite(model.historyValues_[0][s] * model.timeScale_ / 100.0)) return;
    const std::string name = temporaryName("saved");
    RemovedAtEnd removed{name};
    model.saveResultsFile(name.c_str(), false);
    Model again;
    again->text_ = model.text_;
    // States are read into a model with points.
    kelo::PointQor* point = new kelo::PointQor;
    again->points_.push_back(point);
    point->coordinates_.resize(2, 0.0);
    again->iterationLimit_ = 1;
    try {
        if (again->read(name.c_str(), true, false, 0)) finding("the results file just written does not open");
    } catch (const kelo::Error& e) {
        if (e.kind_ == 4) return;  // the memory budget ran out
        std::fprintf(stderr, "%s\n", e.message_.c_str());
        finding("the results file just written does not read back");
    }
    std::remove(name.c_str());
    if (again->iterationsStored_ != model.iterationsStored_) finding("states lost on the way through the file");
    for (int s = 0; s < model.iterationsStored_; ++s) {
        for (int k = 0; k < 3; ++k)
            if (again->historyCounts_[k][s] != model.historyCounts_[k][s]) finding("counts differ after reading back");
        if (model.historyCounts_[0][s] <= 0) continue;
        if (again->historyJointCount_[s] != model.historyJointCount_[s] ||
            again->historyBarCount_[s] != model.historyBarCount_[s])
            finding("rows differ after reading back");
        for (int j = 0; j < model.historyJointCount_[s]; ++j)
            if (again->historyJoints_[s][j] != model.historyJoints_[s][j] ||
                again->historyCoordinates_[s][j][0] != model.historyCoordinates_[s][j][0] ||
                again->historyCoordinates_[s][j][1] != model.historyCoordinates_[s][j][1])
                finding("joints differ after reading back");
        for (int e = 0; e < model.historyBarCount_[s]; ++e)
            if (again->historyBars_[s][e][0] != model.historyBars_[s][e][0] ||
                again->historyBars_[s][e][1] != model.historyBars_[s][e][1] ||
                again->historyAreas_[s][e] != model.historyAreas_[s][e])
                finding("bars differ after reading back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool vocabulary = (kelo::LanguageQor::initialize(), true);
    (void)vocabulary;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = bytes.find('\0');
    const std::string text = bytes.substr(0, zero);
    MemoryBudget memory;
    try {
        Model model;
        if (model->read(text.c_str(), false, true, 0)) finding("a text read as a missing file");
        if (zero != std::string::npos) {
            // A results file of this model: its data text, a line end, and the rest of the input.
            model->text_ = text;
            const std::string name = temporaryName("input");
            RemovedAtEnd removed{name};
            std::FILE* file = std::fopen(name.c_str(), "wb");
            if (!file) return 0;
            const std::string contents = text + "\r\n" + bytes.substr(zero + 1);
            std::fwrite(contents.data(), 1, contents.size(), file);
            std::fclose(file);
            const bool missing = model->read(name.c_str(), true, false, 0);
            std::remove(name.c_str());
            if (missing) return 0;
        }
        exercise(*model);
    } catch (const kelo::Error&) {
    } catch (const OutOfBudget&) {
    } catch (const std::bad_alloc&) {
        // The memory budget ran out where the library lets the system's failure through (its own
        // containers report it as a kind-4 error).
    }
    return 0;
}
