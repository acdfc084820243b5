#pragma once

// Whole optimization runs on grid layouts as the window lays them out, and the checks every stored state must
// pass. Free of the test framework: each check answers "" or what it found wrong.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"

namespace optimization_run {

// A grid of nx x ny points over [0, length] x [0, height], numbered column by column from the lower left
// (point of column i, row j is i * ny + j + 1), as the window's steel and section, every point that is
// neither supported nor loaded movable inside the domain, and new joints kept inside it.
struct Layout {
    struct Support {
        int i, j;
        bool fixedX, fixedY;
    };
    struct Load {
        int i, j;
        double x, y;
    };
    const char* name;
    int nx, ny;
    double length, height;
    std::vector<Support> supports;
    std::vector<Load> loads;
    int iterations;
    double stressRatio = 1.0;   // compression allowable / tension allowable
    bool movable = true;        // free joints movable and new joints kept inside the domain
    const char* symmetry = nullptr;   // the words of SIMETRÍA_OPTIMIZACIÓN, none when null
    bool pointsStay = false;          // with movable: only new joints move, the points stay where they are
};

inline std::string number(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.16g", v);
    return buffer;
}

// The supports of a cantilever: every point of the left column pinned.
inline std::vector<Layout::Support> leftEdge(int ny) {
    std::vector<Layout::Support> supports;
    for (int j = 0; j < ny; ++j) supports.push_back({0, j, true, true});
    return supports;
}

// The window's load: 260/7850, so that a mass reads as a length.
constexpr double windowLoad = 260.0 / 7850.0;

inline std::string layoutText(const Layout& layout) {
    const char* end = "\r\n";
    auto point = [&](int i, int j) { return std::to_string(i * layout.ny + j + 1); };
    std::string text = std::string("PUNTOS") + end;
    for (int i = 0; i < layout.nx; ++i)
        for (int j = 0; j < layout.ny; ++j)
            text += "   " + point(i, j) + "   " + number(layout.length * i / (layout.nx - 1)) + "   " +
                    number(layout.height * j / (layout.ny - 1)) + end;
    text += std::string(end) + "MATERIALES" + end + "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260";
    if (layout.stressRatio != 1.0) text += " " + number(260 * layout.stressRatio);
    text += std::string(end) + end + "PROPIEDADES" + end + "   1   0.0001" + end + end;
    text += std::string("ELEMENTOS_NODOS") + end + "   ARTICULADO   1   1" + end + end;
    text += std::string("DESPLAZAMIENTOS_GLOBALES_PUNTOS") + end;
    for (const Layout::Support& s : layout.supports)
        text += "   " + point(s.i, s.j) + "   1   " + (s.fixedX ? "0" : "LIBRE") + "   " + (s.fixedY ? "0" : "LIBRE") +
                end;
    text += std::string(end) + "CARGAS_GLOBALES_PUNTOS" + end;
    for (const Layout::Load& l : layout.loads)
        text += "   " + point(l.i, l.j) + "   1   " + number(l.x) + "   " + number(l.y) + end;
    text += std::string(end) + "MÉTODO_OPTIMIZACIÓN  COMPLIANCE" + end + end;
    if (layout.symmetry) text += std::string("SIMETRÍA_OPTIMIZACIÓN ") + layout.symmetry + end + end;
    const std::string domain = "   X 0 " + number(layout.length) + "   Y 0 " + number(layout.height);
    if (!layout.movable) return text + "ITERACIONES_OPTIMIZACIÓN  " + std::to_string(layout.iterations) + end;
    text += std::string("RESTRICCIONES_OPTIMIZACIÓN") + end;
    for (int i = 0; i < layout.nx; ++i)
        for (int j = 0; j < layout.ny; ++j) {
            bool fixedPart = false;
            for (const Layout::Support& s : layout.supports) fixedPart = fixedPart || (s.i == i && s.j == j);
            for (const Layout::Load& l : layout.loads) fixedPart = fixedPart || (l.i == i && l.j == j);
            if (!fixedPart && !layout.pointsStay) text += "   " + point(i, j) + "   BORDE" + domain + end;
        }
    text += "   NUEVOS   BORDE" + domain + end + end;
    text += "ITERACIONES_OPTIMIZACIÓN  " + std::to_string(layout.iterations) + end;
    return text;
}

// The first active joint of the model with this joint number, null when there is none.
inline kelo::Node* jointNumbered(kelo::FemQor& model, int number) {
    for (int i = 0; i < model.nodes_.size(); ++i) {
        kelo::NodeQor* joint = static_cast<kelo::NodeQor*>(model.nodes_[i]);
        if (joint->active_ && joint->jointNumber_ == number) return joint;
    }
    return nullptr;
}

inline bool restrained(const kelo::Node* n, int c) {
    return n->restrained_.rows() > 1 && c < n->restrained_[1].size() && n->restrained_[1][c];
}

// The load on component c in the truss load state (forces_ holds reactions where restrained).
inline double appliedLoad(const kelo::Node* n, int c) {
    if (n->loads_.rows() > 1 && c < n->loads_[1].size()) return n->loads_[1][c];
    if (n->forces_.rows() > 1 && c < n->forces_[1].size() && !restrained(n, c)) return n->forces_[1][c];
    return 0.0;
}

// Stored state s (above state 0) against the model that has just stored it: every free component of every
// stored joint in equilibrium with its load (residual below 1e-9 of the largest load), no stress beyond its
// allowable, and the stored mass equal to the sum of density x area x length of the stored bars.
inline std::string checkState(kelo::FemQor& model, int s) {
    std::ostringstream out;
    out.precision(17);
    const int d = model.numDimensions();
    const kelo::MaterialQor* material = static_cast<const kelo::MaterialQor*>(model.materials_[0]);
    const int jointCount = model.historyJointCount_[s];
    const int barCount = model.historyBarCount_[s];
    if (jointCount != model.historyCounts_[1][s] || barCount != model.historyCounts_[2][s])
        out << "counts " << model.historyCounts_[1][s] << "/" << model.historyCounts_[2][s] << " but rows "
            << jointCount << "/" << barCount << "; ";
    const kelo::Vector<int>& numbers = model.historyJoints_[s];
    const kelo::Matrix<double>& coordinates = model.historyCoordinates_[s];
    auto row = [&](int number) {
        for (int k = 0; k < jointCount; ++k)
            if (numbers[k] == number) return k;
        return -1;
    };

    std::vector<double> residual(jointCount * d, 0.0);
    double loadMax = 0.0;
    std::vector<kelo::Node*> joints(jointCount, nullptr);
    for (int k = 0; k < jointCount; ++k) {
        joints[k] = jointNumbered(model, numbers[k]);
        if (joints[k] == nullptr) {
            out << "joint " << numbers[k] << " stored but not in the model; ";
            continue;
        }
        for (int c = 0; c < d; ++c) {
            const double load = model.toDataUnit(appliedLoad(joints[k], c), 2);
            residual[k * d + c] = load;
            loadMax = std::fmax(loadMax, std::fabs(load));
        }
    }
    double mass = 0.0;
    for (int b = 0; b < barCount; ++b) {
        const int r0 = row(model.historyBars_[s][b][0]);
        const int r1 = row(model.historyBars_[s][b][1]);
        if (r0 < 0 || r1 < 0) {
            out << "bar " << b << " ends at a joint the state does not hold; ";
            continue;
        }
        double length = 0.0;
        double u[3] = {0.0, 0.0, 0.0};
        for (int c = 0; c < d; ++c) {
            u[c] = coordinates[r1][c] - coordinates[r0][c];
            length += u[c] * u[c];
        }
        length = std::sqrt(length);
        const double area = model.historyAreas_[s][b];
        const double stress = model.historyStresses_[s][b];
        if (!(area >= 0.0)) out << "bar " << b << " area " << area << "; ";
        if (stress > material->stressTension_ * (1 + 1e-9) || -stress > material->stressCompression_ * (1 + 1e-9))
            out << "bar " << b << " stress " << stress << " beyond its allowable; ";
        const double force = stress * area;
        for (int c = 0; c < d && length > 0.0; ++c) {
            residual[r0 * d + c] += force * u[c] / length;
            residual[r1 * d + c] -= force * u[c] / length;
        }
        mass += (stress < 0.0 ? material->densityCompression_ : material->density_) * area * length;
    }
    double worst = 0.0;
    for (int k = 0; k < jointCount; ++k)
        for (int c = 0; c < d && joints[k] != nullptr; ++c) {
            if (!restrained(joints[k], c)) worst = std::fmax(worst, std::fabs(residual[k * d + c]));
        }
    if (!(worst <= 1e-9 * loadMax)) out << "out of equilibrium by " << worst / loadMax << " of the load; ";
    const double stored = model.historyValues_[1][s];
    if (!(std::fabs(mass - stored) <= 1e-9 * std::fabs(mass)))
        out << "mass " << stored << " but the bars weigh " << mass << "; ";
    return out.str();
}

}  // namespace optimization_run
