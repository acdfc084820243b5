// Reads a model file in the library's input language (Spanish or English keywords), runs the linear static
// analysis and prints, for every load state from 1 on (combinations included), the displacements of the
// nodes, the reactions of the supported nodes and the section forces at both ends of every bar element.
// Then it prints the library's own listings of the model: the summary, the report of the system of
// equations and the results listing of every state and envelope; given a second file name, it also writes the
// model as an ANSYS batch file there. A developer tool.
//
//   bench_fem_tool <model file> [ANSYS file]
//
// Exit status 0 when the model reads and solves, 1 with the error's text otherwise.

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"

namespace {

// The program's texts are Latin-1; the terminal reads UTF-8.
// Line ends become plain LF, and the column marks of the listings plain spaces.
std::string utf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c == '\r') continue;
        if (c == 0xA0) {
            out += ' ';
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool supported(const kelo::Node* node, int state) {
    const kelo::Matrix<bool>& restrained = node->restrained_;
    for (int r : {0, state})
        if (r < restrained.rows())
            for (int j = 0; j < restrained[r].size(); ++j)
                if (restrained[r][j]) return true;
    return false;
}

void printState(const kelo::Fem& fem, int state) {
    const bool combination = state >= fem.numStates_ - fem.combinations_.rows();
    std::printf("\nLoad state %d%s\n", state, combination ? " (combination)" : "");

    std::printf("Node displacements\n  node          x          y            ux            uy            rz\n");
    for (int i = 0; i < fem.nodes_.size(); ++i) {
        const kelo::Node* node = fem.nodes_[i];
        if (!node->active_) continue;
        std::printf("%6d %10.4g %10.4g", i + 1, node->coordinates_[0], node->coordinates_[1]);
        for (int j = 0; j < node->displacements_[state].size(); ++j)
            std::printf("  %12.5e", node->displacements_[state][j]);
        std::printf("\n");
    }

    std::printf("Reactions\n  node            Rx            Ry            Mz\n");
    for (int i = 0; i < fem.nodes_.size(); ++i) {
        const kelo::Node* node = fem.nodes_[i];
        if (!node->active_ || !supported(node, state)) continue;
        std::printf("%6d", i + 1);
        for (int j = 0; j < node->forces_[state].size(); ++j) std::printf("  %12.5e", node->forces_[state][j]);
        std::printf("\n");
    }

    std::printf("Bar forces (local axes)\n  line  element  end             N             V             M\n");
    for (int l = 0; l < fem.lines_.size(); ++l) {
        const kelo::Line* line = fem.lines_[l];
        if (line->elementType_ < 2 || line->elementType_ > 12) continue;
        for (int e = 0; e < line->elements_.size(); ++e) {
            auto* bar = static_cast<kelo::ElementMatrixBar*>(line->elements_[e]);
            for (int end = 0; end < 2; ++end) {
                kelo::Vector<double> values(3, 0.0);
                bar->stressX(state, end == 0 ? 0.0 : bar->length_, values);
                std::printf("%6d %8d %4s", line->id_, e + 1, end == 0 ? "i" : "j");
                for (int k = 0; k < values.size(); ++k) std::printf("  %12.5e", values[k]);
                std::printf("\n");
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <model file> [ANSYS file]\n", argv[0]);
        return 2;
    }
    kelo::LanguageFem::initialize();
    try {
        kelo::Fem fem;
        if (fem.read(argv[1], true, true, 0)) {
            std::fprintf(stderr, "%s\n", utf8("Error al abrir el archivo [" + std::string(argv[1]) + "]").c_str());
            return 1;
        }
        kelo::AnalysisStaticLineal analysis(&fem);
        analysis.analyze(nullptr, true, true, 0.0);
        std::printf("%s: %d points, %d lines, %d nodes, %d elements, %d equations, %d load states\n",
                    utf8(fem.title_.empty() ? argv[1] : fem.title_).c_str(), fem.points_.size(), fem.lines_.size(),
                    fem.nodes_.size(), fem.elements_.size(), fem.numDofs_, fem.numStates_);
        for (int s = 1; s < fem.numStates_; ++s) printState(fem, s);

        std::string summary;
        fem.writeSummary(summary);
        std::string system;
        fem.writeSystem(system);
        std::printf("\n%s\n%s\n%s", utf8(summary).c_str(), utf8(system).c_str(), utf8(fem.readResults(-1)).c_str());
        if (argc == 3) {
            fem.exportAnsys(argv[2]);
            std::printf("\nANSYS batch file written: %s\n", argv[2]);
        }
    } catch (const kelo::Error& e) {
        std::fprintf(stderr, "%s\n", utf8(e.message_).c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        // A failure the library's own layers did not name still reads as the memory error they raise.
        std::fprintf(stderr, "%s\n", utf8("Error en asignación de memoria: Análisis").c_str());
        return 1;
    } catch (const std::length_error&) {
        std::fprintf(stderr, "%s\n", utf8("Error en asignación de memoria: Análisis").c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
