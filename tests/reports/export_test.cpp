#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/elements/ElementFiniteElasticityPlanestress.h"
#include "kelo/elements/ElementFiniteElasticitySolid.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/elements/ElementMatrixSpring.h"
#include "kelo/model/LineCoupling.h"
#include "report_models.h"

// The batch file of the ANSYS command language: whole files of solved models line by line, element kinds
// and node lists, materials, the load steps, and what stops the export or makes it fail.

using namespace reporttest;

namespace {

// The export of a model as its lines (LF ends every line), through a file in a folder of its own.
std::vector<std::string> exported(kelo::Fem& m) {
    TempDir dir;
    const std::string name = dir.file("model.inp");
    m.exportAnsys(name.c_str());
    const std::string text = readFile(name);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> out;
    std::string::size_type at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the first that equals `from` up to the first after it that begins with `to`, both included.
std::vector<std::string> slice(const std::vector<std::string>& lines, const std::string& from, const std::string& to) {
    auto a = std::find(lines.begin(), lines.end(), from);
    auto b = std::find_if(a == lines.end() ? a : a + 1, lines.end(), [&to](const std::string& l) { return l.rfind(to, 0) == 0; });
    return std::vector<std::string>(a, b == lines.end() ? b : b + 1);
}

// A model given node by node: elements of any kind without lines or points.
struct Direct : kelo::Fem {
    kelo::Material material;
    explicit Direct(int dims) : dims_(dims) {
        numStates_ = 1;
        material.id_ = 1;
    }
    kelo::Node* node(std::initializer_list<double> x, int dofs = 2) {
        auto* n = new kelo::Node(int(x.size()), dofs, 1, numStates_, 1);
        int k = 0;
        for (double v : x) n->coordinates_[k++] = v;
        nodes_.push_back(n);
        return n;
    }
    // Nodes at the corners of a unit square (and more along X) for elements that need n of them.
    std::vector<kelo::Node*> row(int n) {
        std::vector<kelo::Node*> out;
        for (int i = 0; i < n; ++i) out.push_back(node({double(i), double(i % 2), 0.0}));
        return out;
    }
    template <class E>
    E* add(E* e, const std::vector<kelo::Node*>& nodes) {
        for (int i = 0; i < e->nodes_.size() && i < int(nodes.size()); ++i) e->nodes_[i] = nodes[std::size_t(i)];
        e->material_ = &material;
        elements_.push_back(e);
        return e;
    }
    int numDimensions() const override { return dims_; }
    int dims_;
};

}  // namespace

TEST(Export, SolvedTrussWholeFile) {
    // The truss of the listings: three links, one material, supports in the base state, two states and
    // their sum as a combination, written with its loads added up. The title loses its line breaks.
    Spanish spanish;
    Truss t(false);
    t.m.title_ = "Cercha\r\n/SYS,rm x";
    TempDir dir;
    const std::string name = dir.file("truss.inp");
    t.m.exportAnsys(name.c_str());
    const char* supports = "D,1,UX,0\nD,1,UY,0\nD,2,UY,0\n";
    EXPECT_EQ(readFile(name), std::string("FINISH\n/CLEAR,START\n/PREP7\n/TITLE,Cercha/SYS,rm x\n") +
                                  "ET,1,LINK1\nR,1,0.001\nR,2,0.001\nR,3,0.001\n"
                                  "MP,EX,1,200000000000\nMP,PRXY,1,0.3\nMP,DENS,1,7850\nMP,ALPX,1,12.0e-6\n"
                                  "N,1,0,0\nN,2,4,0\nN,3,4,3\n"
                                  "TYPE,1\nREAL,1\nMAT,1\nE,1,2\nREAL,2\nE,2,3\nREAL,3\nE,1,3\n" +
                                  supports + "F,2,FX,2000\nF,3,FX,3000\nF,3,FY,-4000\nLSWRITE,1\n" + "LSCLEAR,ALL\n" +
                                  supports + "F,2,FX,-1000\nF,3,FX,-3000\nF,3,FY,-4000\nLSWRITE,2\n" + "LSCLEAR,ALL\n" +
                                  supports + "F,2,FX,1000\nF,3,FY,-8000\nLSWRITE,3\n" +
                                  "EPLOT\n/PBC,ALL,,1\n/PSF,PRES,NORM,2,0,0\n/REPLOT\nFINISH\n/SOLU\nLSSOLVE,1,3\nFINISH\n");
    // Nodes carry their numbers in the file, elements their kind.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.m.nodes_[i]->tag_, i + 1);
        EXPECT_EQ(t.m.elements_[i]->tag_, 13);
    }
}

TEST(Export, HingedBeamWithSpanLoads) {
    // Beam elements 1-3 (hinged at the beam's ends, each end alone at its node), the strut a link; the
    // uniform load as a pressure across each beam element: q = -1000 pushes towards -y, so +1000.
    Spanish spanish;
    HingedBeam b;
    const double I = 0.01 * 0.01 / 12.0;
    const std::string real = kelo::Str::format(I, 16, 0, 0, 0);
    const auto lines = exported(b.m);
    const std::vector<std::string> model = {
        "FINISH", "/CLEAR,START", "/PREP7", "ET,1,BEAM3", "ET,2,LINK1",
        "R,1,0.01," + real, "R,2,0.01," + real, "R,3,0.01," + real, "R,4,0.003",
        "MP,EX,1,200000000000", "MP,PRXY,1,0.3", "MP,DENS,1,7850", "MP,ALPX,1,12.0e-6",
        "N,1,0,0", "N,2,6,0", "N,3,6,-2", "N,4,2,0", "N,5,4,0",
        "TYPE,1", "REAL,1", "MAT,1", "E,1,4", "REAL,2", "E,4,5", "REAL,3", "E,5,2", "TYPE,2", "REAL,4", "E,2,3",
        "D,1,UX,0", "D,1,UY,0", "D,3,UX,0", "D,3,UY,0",
        "SFBEAM,1,1,PRES,1000,1000", "SFBEAM,2,1,PRES,1000,1000", "SFBEAM,3,1,PRES,1000,1000", "LSWRITE,1",
        "LSCLEAR,ALL", "D,1,UX,0", "D,1,UY,0", "D,3,UX,0", "D,3,UY,0",
        "SFBEAM,1,1,PRES,-500,-500", "SFBEAM,2,1,PRES,-500,-500", "SFBEAM,3,1,PRES,-500,-500", "LSWRITE,2",
        "EPLOT", "/PBC,ALL,,1", "/PSF,PRES,NORM,2,0,0", "/REPLOT", "FINISH", "/SOLU", "LSSOLVE,1,2", "FINISH"};
    EXPECT_EQ(lines, model);
}

TEST(Export, PortalWithAHingeAtARigidJoint) {
    // A column clamped at point 1 (0, 0) up to point 2 (0, 3), a beam from point 2 to point 3 (4, 3) hinged
    // at point 2 and pinned at point 3. At point 2 the column's end is rigid, so the beam's hinged end gets
    // node 4 at the same place, coupled to node 2 in X and Y. The clamp holds the rotation; point 2 carries
    // a force and a moment.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* p1 = m.point(1, {0, 0});
    auto* p2 = m.point(2, {0, 3});
    auto* p3 = m.point(3, {4, 3});
    auto* section = m.section("", {0.01, 1e-5});
    m.line(1, 3, p1, p2, section);
    m.line(2, 5, p2, p3, section);
    m.fix(p1, {0, 1, 2}, 3);
    m.fix(p3, {0, 1}, 3);
    m.load(p2, 1, {1000, 0, 500});
    m.solve();
    const auto lines = exported(m);
    EXPECT_EQ(slice(lines, "N,1,0,0", "E,4"),
              (std::vector<std::string>{"N,1,0,0", "N,2,0,3", "N,3,4,3", "N,4,0,3", "TYPE,1", "REAL,1", "MAT,1",
                                        "E,1,2", "REAL,2", "E,4,3"}));
    EXPECT_EQ(slice(lines, "E,4,3", "LSWRITE"),
              (std::vector<std::string>{"E,4,3", "NSEL,NONE", "NSEL,A,NODE,,2", "NSEL,A,NODE,,4", "CP,NEXT,UX,ALL",
                                        "NSEL,ALL", "NSEL,NONE", "NSEL,A,NODE,,2", "NSEL,A,NODE,,4",
                                        "CP,NEXT,UY,ALL", "NSEL,ALL", "D,1,UX,0", "D,1,UY,0", "D,1,ROTZ,0",
                                        "D,3,UX,0", "D,3,UY,0", "F,2,FX,1000", "F,2,MZ,500", "LSWRITE,1"}));
}

TEST(Export, ElementKindsAndNodeLists) {
    {
        // A mass first, then plane-stress elements: types by first appearance; a triangle repeats its third
        // corner, a six-node triangle is an eight-node quadrilateral, an eight-node quadrilateral keeps its
        // nodes on one line.
        Direct m(2);
        auto n = m.row(8);
        auto* mass = m.add(new kelo::ElementMatrixMass(2, 1), {n[0]});
        mass->values_[0] = 5.0;
        m.add(new kelo::ElementFiniteElasticityPlanestress(4, 1), {n[0], n[1], n[2], n[3]});
        m.add(new kelo::ElementFiniteElasticityPlanestress(3, 1), {n[0], n[1], n[2]});
        m.add(new kelo::ElementFiniteElasticityPlanestress(6, 1), {n[0], n[1], n[2], n[3], n[4], n[5]});
        m.add(new kelo::ElementFiniteElasticityPlanestress(8, 1), {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]});
        auto lines = exported(m);
        EXPECT_EQ(slice(lines, "/PREP7", "R,"), (std::vector<std::string>{"/PREP7", "ET,1,MASS21,,,4",
                                                                           "ET,2,PLANE42,,1,3", "ET,3,PLANE82,,,3",
                                                                           "R,1,5"}));
        EXPECT_EQ(slice(lines, "TYPE,1", "E,1,2,3,3,4,5"),
                  (std::vector<std::string>{"TYPE,1", "REAL,1", "MAT,1", "E,1", "TYPE,2", "REAL,2", "E,1,2,3,4",
                                            "REAL,3", "E,1,2,3,3", "TYPE,3", "REAL,4", "E,1,2,3,3,4,5,3,6"}));
        EXPECT_TRUE(has(lines, "E,1,2,3,4,5,6,7,8"));
        EXPECT_TRUE(has(lines, "EPLOT"));
        EXPECT_TRUE(has(lines, "LSSOLVE,1,0") == false);  // only the base state: nothing to solve
        EXPECT_EQ(lines.back(), "FINISH");
        m.integrationOrder_ = 1;
        EXPECT_TRUE(has(exported(m), "ET,2,PLANE182,1,,3"));
    }
    {
        // A 20-node brick: eight nodes on the E line, eight and four on EMORE lines; KEYOPT 11 up to setting 2.
        // Two springs, between coincident and between separate nodes.
        Direct m(3);
        auto n = m.row(20);
        std::vector<kelo::Node*> nodes(n.begin(), n.end());
        m.add(new kelo::ElementFiniteElasticitySolid(20, 1), nodes);
        auto* same = m.node({5, 5, 5}, 6);
        auto* again = m.node({5, 5, 5}, 6);
        m.add(new kelo::ElementMatrixSpring(3, 6, 1), {same, again});
        m.add(new kelo::ElementMatrixSpring(3, 3, 1), {n[0], n[1]});
        for (int setting : {-1, 0, 2, 3}) {
            m.integrationOrder_ = setting;
            auto lines = exported(m);
            EXPECT_EQ(slice(lines, "ET,1,SOLID95", "ET,"),
                      setting <= 2 ? (std::vector<std::string>{"ET,1,SOLID95", "KEYOPT,1,11,1", "ET,2,COMBIN14,,6"})
                                   : (std::vector<std::string>{"ET,1,SOLID95", "ET,2,COMBIN14,,6"}))
                << setting;
            EXPECT_TRUE(has(lines, "ET,3,COMBIN14,,,2"));
            EXPECT_TRUE(has(lines, "E,1,2,3,4,5,6,7,8"));
            EXPECT_TRUE(has(lines, "EMORE,9,10,11,12,13,14,15,16"));
            EXPECT_TRUE(has(lines, "EMORE,17,18,19,20"));
            EXPECT_TRUE(has(lines, "/VIEW,1,3,2,4"));
        }
    }
}

TEST(Export, Materials) {
    struct Case {
        int dims;
        bool structural;
        double young, poisson, density, expansion, conductivity;
        std::vector<std::string> lines;
    };
    const double none = -2147483647.0;
    const Case cases[] = {
        {2, false, none, none, none, none, none, {"MP,ALPX,1,12.0e-6"}},
        {2, true, none, none, 0.0, none, none, {"MP,PRXY,1,0.3", "MP,DENS,1,0", "MP,ALPX,1,12.0e-6"}},
        {2, true, 2.1e11, 0.25, 7850, 2.5e-5, 1e20,
         {"MP,EX,1,210000000000", "MP,PRXY,1,0.25", "MP,DENS,1,7850", "MP,ALPX,1,2.5e-05", "MP,KXX,1,1e+20"}},
        {3, false, 2.1e11, none, none, none, 50,
         {"MP,EX,1,210000000000", "MP,EY,1,210000000000", "MP,EZ,1,210000000000", "MP,ALPX,1,12.0e-6",
          "MP,ALPY,1,12.0e-6", "MP,ALPZ,1,12.0e-6", "MP,KXX,1,50", "MP,KYY,1,50", "MP,KZZ,1,50"}},
        {3, true, none, 0.3, none, 1e-5, none,
         {"MP,PRXY,1,0.3", "MP,PRXZ,1,0.3", "MP,PRYZ,1,0.3", "MP,ALPX,1,1e-05", "MP,ALPY,1,1e-05",
          "MP,ALPZ,1,1e-05"}},
    };
    for (const Case& c : cases) {
        Model m;
        auto* mat = m.material(c.young, c.density);
        mat->poisson_ = c.poisson;
        mat->expansion_ = c.expansion;
        mat->conductivity_ = c.conductivity;
        if (c.dims == 3) m.point(1, {0, 0, 0});
        else m.point(1, {0, 0});
        if (c.structural) m.point(2, {1, 0})->type_ = 1;  // a point mass makes the model structural
        auto lines = exported(m);
        std::vector<std::string> mp;
        for (const auto& l : lines)
            if (l.rfind("MP,", 0) == 0) mp.push_back(l);
        EXPECT_EQ(mp, c.lines) << c.dims << c.structural;
    }
}

TEST(Export, LoadSteps) {
    Spanish spanish;
    {
        // Point 2 rides on a support turned by 30 degrees in the base state: every step turns its node and the
        // load into the support's axes. Point 1 settles 0.01 in the base state and 0.002 more in state 1: the
        // imposed values add up, whether or not the model has been solved. Gravity -9.81 in Y in the base
        // state is written with the opposite sign; the links' temperature comes from their strain.
        const double a = std::numbers::pi / 6.0;
        for (bool solve : {false, true}) {
            Model m;
            auto* mat = m.material(2e11, 7850);
            mat->expansion_ = 1.2e-5;
            auto* p1 = m.point(1, {0, 0});
            auto* p2 = m.point(2, {1, 0});
            auto* p3 = m.point(3, {0, 1});
            auto* bar = m.section("", {0.001});
            Line* hot = m.line(1, 2, p1, p2, bar);
            m.line(2, 2, p2, p3, bar);
            m.line(3, 2, p1, p3, bar);
            m.fix(p1, {0}, 2);
            m.fix(p1, {1}, 2, 0, 0.01);
            m.fix(p1, {1}, 2, 1, 0.002);
            m.fix(p3, {0}, 2);
            m.incline(p2, a, 2);
            m.load(p2, 1, {0, -100});
            hot->temperature_.resize(2, 0.0);
            hot->temperature_[1] = 30.0;
            m.accelerations_.resize(2);
            m.accelerations_[0].resize(2, 0.0);
            m.accelerations_[0][1] = -9.81;
            m.checkData();
            if (solve) m.solve();
            else m.fem(nullptr, false);
            const auto real = [](double v) { return kelo::Str::format(v, 16, 0, 0, 0); };
            const auto step = slice(exported(m), "D,1,UX,0", "LSWRITE,1");
            EXPECT_EQ(step, (std::vector<std::string>{"D,1,UX,0", "D,1,UY," + real(0.01 + 0.002),
                                                      "NMODIF,2,,,," + real(a / 0.017453292519943295),
                                                      "D,2,UX,0", "D,3,UX,0",
                                                      "F,2,FX," + real(-100 * std::sin(a)),
                                                      "F,2,FY," + real(-100 * std::cos(a)),
                                                      "BFE,1,TEMP,1," + real(1.2e-5 * 30.0 / 1.2e-5), "ACEL,0,9.81",
                                                      "LSWRITE,1"}))
                << (solve ? "solved" : "prepared");
        }
    }
    {
        // A strain without an expansion coefficient to turn it into a temperature: none without a material;
        // a coefficient of 0 would lose the lack of fit from the file, which the export warns about, naming
        // the element; an undefined coefficient stands for the 12e-6 written as default.
        struct Case {
            bool material;
            double expansion;
            const char* line;
            const char* warning;
        };
        const std::string temperature = "BFE,1,TEMP,1," + kelo::Str::format(3e-4 / 0.000012, 16, 0, 0, 0);
        const Case cases[] = {
            {false, 0, nullptr, nullptr},
            {true, 0.0, nullptr,
             "Aviso al exportar: ANSYS no admite cargas por falta de ajuste en el elemento [1] sin coeficiente de "
             "dilatación térmica"},
            {true, -2147483647.0, temperature.c_str(), nullptr},
        };
        for (const Case& c : cases) {
            Model m;
            auto* mat = m.material(2e11);
            mat->expansion_ = c.expansion;
            auto* p1 = m.point(1, {0, 0});
            auto* p2 = m.point(2, {1, 0});
            Line* l = m.line(1, 2, p1, p2, m.section("", {0.001}));
            if (!c.material) l->material_ = nullptr;
            l->lackOfFit_.resize(2, 0.0);
            l->lackOfFit_[1] = 3e-4;  // strain 3e-4 = 25 x 12e-6
            m.states(1);
            m.fix(p1, {0, 1}, 2);
            m.fix(p2, {0, 1}, 2);
            m.checkData();
            m.fem(nullptr, false);
            if (c.warning) {
                TempDir dir;
                const std::string name = dir.file("old.inp");
                kelo::FileWrite::write(name, "old bytes");
                try {
                    m.exportAnsys(name.c_str());
                    ADD_FAILURE() << "no warning";
                } catch (const kelo::Error& e) {
                    EXPECT_EQ(e.kind_, 2);
                    EXPECT_EQ(e.message_, c.warning);
                    EXPECT_EQ(e.object_, m.elements_[0]);
                }
                EXPECT_EQ(readFile(name), "old bytes");
                continue;
            }
            auto lines = exported(m);
            bool temperature = false;
            for (const auto& x : lines) temperature = temperature || x.rfind("BFE,", 0) == 0;
            if (c.line) EXPECT_TRUE(has(lines, c.line));
            else EXPECT_FALSE(temperature);
        }
    }
}

// A combination step writes the value a support imposes as the states it combines impose it: where none of
// them imposes anything, 0, not the round-off of turning the combined displacement into the support's axes.
TEST(Export, ACombinationImposesNothingWhereItsStatesImposeNothing) {
    Spanish spanish;
    for (double degrees : {30.0, 45.0, 60.0, 100.0, 135.0}) {
        SCOPED_TRACE(degrees);
        Model m;
        m.material(2e11);
        auto* p1 = m.point(1, {0, 0});
        auto* p2 = m.point(2, {4, 0});
        auto* p3 = m.point(3, {4, 3});
        auto* bar = m.section("", {0.001});
        m.line(1, 2, p1, p2, bar);
        m.line(2, 2, p2, p3, bar);
        m.line(3, 2, p1, p3, bar);
        m.fix(p1, {0, 1}, 2);
        m.incline(p2, degrees * std::numbers::pi / 180.0, 2);
        m.load(p3, 1, {3000, -4000});
        m.load(p2, 2, {-1000, 700});
        m.load(p3, 2, {-3000, -4100});
        m.combine(3, {{1, 1.35}, {2, 1.5}});
        m.combine(4, {{1, 0.8}, {2, -0.3}});
        m.solve();
        const auto lines = exported(m);
        for (const char* step : {"LSWRITE,1", "LSWRITE,2", "LSWRITE,3", "LSWRITE,4"}) {
            SCOPED_TRACE(step);
            const auto end = std::find(lines.begin(), lines.end(), step);
            ASSERT_NE(end, lines.end());
            auto start = std::find(std::make_reverse_iterator(end), lines.rend(), std::string("LSCLEAR,ALL"));
            std::vector<std::string> held;
            for (auto line = start == lines.rend() ? lines.begin() : start.base(); line != end; ++line)
                if (line->rfind("D,", 0) == 0) held.push_back(*line);
            EXPECT_EQ(held, (std::vector<std::string>{"D,1,UX,0", "D,1,UY,0", "D,2,UX,0"}));
        }
    }
}

TEST(Export, WarningsComeBeforeAnything) {
    struct Case {
        const char* what;
        int kind;  // 0 cubic, 1 direct volumetric load, 2 weight only, 3 foundation bar
        const char* warning;
    };
    const Case cases[] = {
        {"cubic", 0, "Aviso al exportar: ANSYS no admite elementos cúbicos"},
        {"volumetric", 1, "Aviso al exportar: ANSYS no admite cargas volumétricas definidas directamente"},
        {"weight", 2, nullptr},
        {"foundation", 3, "Aviso al exportar: ANSYS no admite barras sobre fundación elástica"},
    };
    for (const Case& c : cases) {
        Direct m(2);
        m.material.density_ = 2500.0;
        auto n = m.row(12);
        auto* plane = m.add(new kelo::ElementFiniteElasticityPlanestress(4, 1), {n[0], n[1], n[2], n[3]});
        plane->bodyForces_.resize(1);
        plane->bodyForces_[0].resize(2, 0.0);
        m.accelerations_.resize(1);
        m.accelerations_[0].resize(2, 0.0);
        m.accelerations_[0][1] = -9.81;
        plane->bodyForces_[0][1] = c.kind == 1 ? -1000.0 : 2500.0 * -9.81;  // the weight is not a warning
        if (c.kind == 0) m.add(new kelo::ElementFiniteElasticityPlanestress(12, 1), n);
        if (c.kind == 3) {
            auto* foundation = m.add(new kelo::ElementMatrixSpring(2, 2, 1), {n[0], n[1]});
            foundation->type_ = 12;
        }
        TempDir dir;
        const std::string name = dir.file("old.inp");
        kelo::FileWrite::write(name, "old bytes");
        try {
            m.exportAnsys(name.c_str());
            EXPECT_EQ(c.warning, nullptr) << c.what;
        } catch (const kelo::Error& e) {
            ASSERT_NE(c.warning, nullptr) << c.what;
            EXPECT_EQ(e.kind_, 2);
            EXPECT_EQ(e.message_, c.warning);
            EXPECT_EQ(readFile(name), "old bytes");
            EXPECT_EQ(m.nodes_[0]->tag_, -1);  // the model is untouched
        }
    }
}

TEST(Export, AFailedWriteKeepsTheOldFile) {
    Spanish spanish;
    Truss t(false);
    TempDir dir;
    const std::string name = dir.file("truss.inp");
    kelo::FileWrite::write(name, "old bytes");
    {
        kelo::FileWriteLimit full(100);  // the disk fills up after 100 bytes
        try {
            t.m.exportAnsys(name.c_str());
            ADD_FAILURE() << "no error";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
        }
    }
    EXPECT_EQ(readFile(name), "old bytes");
    const std::string nowhere = dir.file("missing/truss.inp");
    EXPECT_THROW(t.m.exportAnsys(nowhere.c_str()), kelo::Error);
}

TEST(Export, CoupledSets) {
    // Points 2, 3 and 4 sit at the ends of three bars from point 1. One coupling line couples 2 and 3 in X
    // and Y, another 3 and 4 in X: the two X sets share point 3 and become one set of three nodes, so that
    // no freedom lands in two sets. A coupling of one point couples nothing.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* p1 = m.point(1, {0, 0});
    auto* p2 = m.point(2, {1, 0});
    auto* p3 = m.point(3, {0, 1});
    auto* p4 = m.point(4, {1, 1});
    auto* bar = m.section("", {0.001});
    for (Point* p : {p2, p3, p4}) m.line(p->id_, 2, p1, p, bar);
    const auto couple = [&m](std::vector<Point*> points, std::vector<int> codes) {
        auto* c = new kelo::LineCoupling();
        for (Point* p : points) c->points_.push_back(p);
        for (int code : codes) c->couplings_.push_back(code);
        m.couplings_.push_back(c);
    };
    couple({p2, p3}, {0, 1});
    couple({p3, p4}, {0});
    couple({p4}, {1});
    m.fix(p1, {0, 1}, 2);
    m.load(p4, 1, {1, 1});
    m.checkData();
    m.fem(nullptr, false);
    const auto lines = exported(m);
    EXPECT_EQ(slice(lines, "NSEL,NONE", "D,"),
              (std::vector<std::string>{"NSEL,NONE", "NSEL,A,NODE,,2", "NSEL,A,NODE,,3", "NSEL,A,NODE,,4",
                                        "CP,NEXT,UX,ALL", "NSEL,ALL", "NSEL,NONE", "NSEL,A,NODE,,2",
                                        "NSEL,A,NODE,,3", "CP,NEXT,UY,ALL", "NSEL,ALL", "D,1,UX,0"}));
}
