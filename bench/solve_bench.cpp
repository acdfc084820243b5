// Solves plane truss ground structures of growing size with every solver path that the build offers, and prints
// per size and path the time to prepare the model (numbering, loads, element matrices), the time to solve
// (assembly, factorisation or iteration, reactions) and the peak memory of the process.
//
// Each size and path runs in a child process of its own, so that its peak memory is its own.
//
//   bench_solve_bench [largest grid side (default 40)]

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A grid of side x side joints at unit spacing, every pair joined by a bar; the joints of the left column
// fixed, a downward load at the middle joint of the right column.
class GroundStructure : public kelo::Fem {
public:
    kelo::Material material;

    explicit GroundStructure(int side) {
        numStates_ = 2;
        renumber_ = false;  // as the truss program runs its models
        material.young_ = 2.1e11;
        material.density_ = 7850;
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                auto* n = new kelo::Node(2, 2, 1, numStates_, 1);
                n->coordinates_[0] = i;
                n->coordinates_[1] = j;
                if (i == 0) {
                    n->restrained_[0][0] = true;
                    n->restrained_[0][1] = true;
                }
                nodes_.push_back(n);
            }
        }
        nodes_[(side - 1) * side + side / 2]->forces_[1][1] = -1e5;
        // The list is sized once: appending grows it by one element at a time.
        const int count = nodes_.size();
        elements_.resize(count * (count - 1) / 2);
        int k = 0;
        for (int a = 0; a < count; ++a) {
            for (int b = a + 1; b < count; ++b) {
                auto* e = new kelo::ElementMatrixBarLink(2, numStates_, 1);
                e->material_ = &material;
                e->nodes_[0] = nodes_[a];
                e->nodes_[1] = nodes_[b];
                e->values_[0] = 1e-4;
                e->fullMatrices(false);
                elements_[k++] = e;
            }
        }
        searchElementsNodes();
    }

    int numDimensions() const override { return 2; }
    void mesh(kelo::ProgressCallback) override {}
    void applyLoads(kelo::ProgressCallback) override {
        for (int i = 0; i < nodes_.size(); ++i) {
            kelo::Node* node = nodes_[i];
            node->loads_.resize(node->forces_.rows());
            for (int r = 1; r < node->forces_.rows(); ++r) {
                node->loads_[r].resize(2);
                for (int j = 0; j < 2; ++j) node->loads_[r][j] = node->forces_[0][j] + node->forces_[r][j];
            }
        }
    }
    void imposeDisplacements(kelo::ProgressCallback) override {}
};

struct Path {
    const char* name;
    int storage;
    bool iterative;
};

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One size and path, in the calling (child) process; prints one line.
void run(int side, const Path& path) {
    auto start = std::chrono::steady_clock::now();
    GroundStructure model(side);
    double build = seconds(start);
    model.storage_ = path.storage;
    model.iterative_ = path.iterative;
    kelo::AnalysisStaticLineal analysis(&model);
    try {
        start = std::chrono::steady_clock::now();
        model.fem(nullptr, false);
        model.calculateElements(nullptr);
        double prepare = seconds(start);
        start = std::chrono::steady_clock::now();
        bool failed = analysis.solveSystem(nullptr, true, 0.0);
        double solve = seconds(start);
        double largest = 0;
        for (int i = 0; i < model.nodes_.size(); ++i)
            for (int j = 0; j < 2; ++j) largest = std::max(largest, std::abs(model.nodes_[i]->displacements_[1][j]));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%5dx%-3d %7d %9d %6d  %-20s %8.2f %8.2f %8.2f %9.1f  %6d  %.6e%s\n", side, side,
                    model.nodes_.size(), model.elements_.size(), model.numDofs_, path.name, build, prepare, solve,
                    usage.ru_maxrss / 1024.0, model.iterations_, largest, failed ? "  (failed)" : "");
    } catch (const kelo::Error& e) {
        std::printf("%5dx%-3d %-20s error: %s\n", side, side, path.name, e.message_.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int largest = argc > 1 ? std::atoi(argv[1]) : 40;
    std::vector<Path> paths = {{"skyline full", 0, false}, {"skyline band", 1, false}, {"skyline profile", 2, false}};
#ifndef QORWIN_X86
    paths.push_back({"sparse Cholesky", 3, false});
    paths.push_back({"conjugate gradient", 3, true});
#endif
    std::printf("%-9s %7s %9s %6s  %-20s %8s %8s %8s %9s  %6s  %s\n", "grid", "joints", "bars", "dofs", "path",
                "build s", "prep s", "solve s", "peak MB", "iter", "max |u|");
    std::fflush(stdout);
    for (int side = 10; side <= largest; side += 10) {
        for (const Path& path : paths) {
            pid_t child = fork();
            if (child == 0) {
                run(side, path);
                std::_Exit(0);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("%5dx%-3d %-20s the run did not finish\n", side, side, path.name);
            }
        }
    }
    return 0;
}
