#pragma once

// Models built in code for the report tests: points, straight lines of bars, sections, supports, loads and
// envelopes per state, solved by the library's own linear static analysis. Their results are known by hand;
// the tests write the expected lines from those hand values, never from the code under test.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

namespace reporttest {

using kelo::Line;
using kelo::Point;
using kelo::Vector;

inline constexpr char M = '\xA0';  // the column mark

// A model of plane (or space) points and straight two-point lines, filled the way the readers fill one.
struct Model : kelo::Fem {
    Point* point(int id, std::initializer_list<double> x) {
        auto* p = new Point();
        p->id_ = id;
        p->coordinates_.resize(int(x.size()));
        int k = 0;
        for (double v : x) p->coordinates_[k++] = v;
        points_.push_back(p);
        return p;
    }

    kelo::Material* material(double young, double density = -2147483647.0) {
        auto* m = new kelo::Material();
        m->id_ = materials_.size() + 1;
        m->young_ = young;
        m->density_ = density;
        materials_.push_back(m);
        return m;
    }

    // A section: its name and its values (area, second moment of area, ...).
    kelo::Property* section(const char* name, std::initializer_list<double> values) {
        auto* p = new kelo::Property();
        p->id_ = properties_.size() + 1;
        p->setName(name);
        p->values_.resize(int(values.size()));
        int k = 0;
        for (double v : values) p->values_[k++] = v;
        properties_.push_back(p);
        return p;
    }

    // A straight line of `type` from a to b in `divisions` elements with the model's first material.
    kelo::LinePolynomial* line(int id, int type, Point* a, Point* b, kelo::Property* section, int divisions = 1) {
        auto* l = new kelo::LinePolynomial();
        l->id_ = id;
        l->elementType_ = type;
        l->divisions_ = divisions;
        l->material_ = materials_.size() > 0 ? materials_[0] : nullptr;
        if (section) l->properties_.push_back(section);
        l->points_.push_back(a);
        l->points_.push_back(b);
        lines_.push_back(l);
        return l;
    }

    // The point's per-state rows, sized for `components` (2 for pin-jointed nodes, 3 for frame nodes).
    static void rows(Point* p, int state, int components) {
        if (p->imposed_.rows() <= state) p->imposed_.resize(state + 1);
        if (p->restrained_.rows() <= state) p->restrained_.resize(state + 1);
        if (p->imposed_[state].size() < components) p->imposed_[state].resize(components, 0.0);
        if (p->restrained_[state].size() < components) p->restrained_[state].resize(components, false);
    }

    // Holds components of p in a state (0: every state) at the value given.
    void fix(Point* p, std::initializer_list<int> components, int size, int state = 0, double value = 0.0) {
        rows(p, state, size);
        for (int j : components) {
            p->restrained_[state][j] = true;
            p->imposed_[state][j] = value;
        }
        states(state);
    }

    // A support whose first local direction is turned by `angle` (radians) from X.
    void incline(Point* p, double angle, int size, int state = 0) {
        fix(p, {0}, size, state);
        if (p->angles_.rows() <= state) p->angles_.resize(state + 1);
        p->angles_[state].resize(1, 0.0);
        p->angles_[state][0] = angle;
    }

    void load(Point* p, int state, std::initializer_list<double> f) {
        if (p->globalLoads_.rows() <= state) p->globalLoads_.resize(state + 1);
        p->globalLoads_[state].resize(int(f.size()));
        int k = 0;
        for (double v : f) p->globalLoads_[state][k++] = v;
        states(state);
    }

    // A uniform global load (per unit length, components x and y) over a whole line in a state.
    void uniform(Line* l, int state, double qx, double qy) {
        if (l->distributedGlobal_.rows() <= state) l->distributedGlobal_.resize(state + 1, 50);
        kelo::Matrix<double> slot(4, 1);
        slot[0][0] = qx;
        slot[1][0] = qy;
        slot[2][0] = 0.0;
        slot[3][0] = 0.0;
        l->distributedGlobal_[state][0] = slot;
        states(state);
    }

    void states(int state) {
        if (numStates_ <= state) numStates_ = state + 1;
    }

    // A combination state summing states with factors.
    void combine(int state, std::vector<std::pair<int, double>> terms) {
        const int c = combinations_.rows();
        combinations_.resize(c + 1);
        combinationFactors_.resize(c + 1);
        combinations_[c].resize(int(terms.size()) + 1);
        combinationFactors_[c].resize(int(terms.size()) + 1, 0.0);
        combinations_[c][0] = state;
        for (int k = 0; k < int(terms.size()); ++k) {
            combinations_[c][k + 1] = terms[k].first;
            combinationFactors_[c][k + 1] = terms[k].second;
        }
        states(state);
    }

    // An envelope of states, numbered as read.
    void envelope(int number, std::vector<int> covered) {
        const int e = envelopes_.rows();
        envelopes_.resize(e + 1);
        envelopes_[e].resize(int(covered.size()) + 1);
        envelopes_[e][0] = number;
        for (int k = 0; k < int(covered.size()); ++k) envelopes_[e][k + 1] = covered[k];
    }

    // Checks the data, prepares and solves every simple state (the base state counts in each), and computes
    // the volume and mass.
    void solve() {
        renumber_ = false;
        checkData();
        kelo::AnalysisStaticLineal analysis(this);
        analysis.analyze(nullptr, true, true, 0.0);
    }
};

// The plane truss of the listings, known by hand. Points 1 (0, 0), 2 (4, 0), 3 (4, 3); bars 1: 1-2,
// 2: 2-3, 3: 1-3 of area 0.001, E = 2e11, density 7850; point 1 pinned, point 2 on a roller (Y held).
//   state 1: (2000, 0) at 2, (3000, -4000) at 3:  N = 2000, -6250, 3750
//   state 2: (-1000, 0) at 2, (-3000, -4000) at 3: N = -1000, -1750, -3750
//   state 3: state 1 + state 2
// With EA = 2e8 the elongations N L / EA give the displacements of points 2 and 3.
struct Truss {
    Model m;
    Point *p1, *p2, *p3;
    explicit Truss(bool withEnvelope = true) {
        m.material(2e11, 7850.0);
        p1 = m.point(1, {0, 0});
        p2 = m.point(2, {4, 0});
        p3 = m.point(3, {4, 3});
        auto* bar = m.section("", {0.001});
        m.line(1, 2, p1, p2, bar);
        m.line(2, 2, p2, p3, bar);
        m.line(3, 2, p1, p3, bar);
        m.fix(p1, {0, 1}, 2);
        m.fix(p2, {1}, 2);
        m.load(p2, 1, {2000, 0});
        m.load(p3, 1, {3000, -4000});
        m.load(p2, 2, {-1000, 0});
        m.load(p3, 2, {-3000, -4000});
        m.combine(3, {{1, 1.0}, {2, 1.0}});
        if (withEnvelope) m.envelope(4, {1, 2});
        m.solve();
    }
};

// A plane cantilever of 4 m in two elements, fixed at point 1 (0, 0), tip load 1000 down at point 2 (4, 0);
// point 3 (1, 0) lies inside the line without a node of its own. Section 0.1 x 0.1 (A = 0.01,
// I = 1e-4 / 12), E = 2e11, density 7850: EI = 5e6 / 3. With P = 1000 and L = 4:
//   v(x) = -P x^2 (3L - x) / (6 EI), rotation -P x (2L - x) / (2 EI), M(x) = -P (L - x), V = P.
struct Cantilever {
    Model m;
    Point *p1, *p2, *p3;
    Line* beam;
    Cantilever() {
        m.material(2e11, 7850.0);
        p1 = m.point(1, {0, 0});
        p2 = m.point(2, {4, 0});
        p3 = m.point(3, {1, 0});
        beam = m.line(1, 3, p1, p2, m.section("RECTANGULAR", {0.01, 0.01 * 0.01 / 12.0}), 2);
        m.fix(p1, {0, 1, 2}, 3);
        m.load(p2, 1, {0, -1000, 0});
        m.solve();
    }
};

// A beam of 6 m hinged at both ends (type 4) in three elements, pinned at point 1 (0, 0) and carried at
// point 2 (6, 0) by a pin-jointed strut down to point 5 (6, -2), which is pinned; point 3 (1.5, 0) lies
// inside the beam without a node. Beam 0.1 x 0.1 (EI = 5e6 / 3), strut of area 0.003 (EA = 6e8).
//   state 1: uniform load q = -1000 per metre on the beam; state 2: q = +500 (state 1 times -1/2).
// State 1 by hand: reactions 3000 up at each end, strut force -3000 (it shortens by 1e-5, so the beam
// turns by -1e-5 / 6 as a whole), V(x) = 3000 - 1000 x, M(x) = 3000 x - 500 x^2 (4500 at x = 3),
// v(x) = q x (L^3 - 2 L x^2 + x^3) / (24 EI) - 1e-5 x / 6, rotation q (L^3 - 6 L x^2 + 4 x^3) / (24 EI) - 1e-5 / 6.
struct HingedBeam {
    Model m;
    Point *p1, *p2, *p3, *p5;
    Line *beam, *strut;
    HingedBeam() {
        m.material(2e11, 7850.0);
        p1 = m.point(1, {0, 0});
        p2 = m.point(2, {6, 0});
        p3 = m.point(3, {1.5, 0});
        p5 = m.point(5, {6, -2});
        beam = m.line(1, 4, p1, p2, m.section("RECTANGULAR", {0.01, 0.01 * 0.01 / 12.0}), 3);
        strut = m.line(2, 2, p2, p5, m.section("", {0.003}));
        m.fix(p1, {0, 1}, 3);
        m.fix(p5, {0, 1}, 2);
        m.uniform(beam, 1, 0.0, -1000.0);
        m.uniform(beam, 2, 0.0, 500.0);
        m.envelope(3, {1, 2});
        m.solve();
    }
};

// The Spanish interface for a test, the vocabulary of the finite-element programs merged; the language
// set before is restored afterwards.
struct Spanish {
    int saved = kelo::Language::language_;
    explicit Spanish(int language = 0) {
        kelo::LanguageFem::initialize();
        kelo::Language::language_ = language;
    }
    ~Spanish() { kelo::Language::language_ = saved; }
};

// A text split at CR LF; a text that does not end with CR LF leaves its rest as a last line.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type at = 0;
    while (at < text.size()) {
        std::string::size_type end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Report lines written with ¦ for the column mark (as in the documentation of the layouts), as bytes.
inline std::string marked(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xA6) out += M;  // ¦ as the build writes it
        else out += text[i];
    }
    return out;
}

// Compares two texts line by line, naming the first line that differs.
inline void expectLines(const std::string& actual, const std::vector<std::string>& expected) {
    const std::vector<std::string> got = lines(actual);
    for (std::size_t i = 0; i < expected.size() && i < got.size(); ++i)
        EXPECT_EQ(got[i], marked(expected[i])) << "line " << i + 1;
    EXPECT_EQ(got.size(), expected.size());
}

// A real as the result tables write it: scientific, 4 decimals, right-aligned in 11 after the mark.
inline std::string cell(double v) { return std::string(1, M) + kelo::Str::format(v, 4, 11, 2, 0); }
// The same in the wide layout.
inline std::string wideCell(double v) { return std::string(1, M) + kelo::Str::format(v, 8, 15, 2, 0); }
// An empty column of width w.
inline std::string none(int w = 12) { return std::string(1, M) + std::string(std::size_t(w - 1), ' '); }
// The mark and an integer right-aligned in width - 1.
inline std::string num(int v, int width) { return std::string(1, M) + kelo::Str::format(v, width - 1); }

// A folder of its own under the system's temporary folder, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("qorwin_reports_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace reporttest
