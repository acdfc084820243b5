// The model as a batch file of the ANSYS command language: element types, real constants, materials,
// nodes, elements and coupled sets, then one load step per load state and the commands that solve them.
// Combination states are written expanded, as the factor-weighted sums of the states they combine.
// The file is built whole and written through FileWrite: it is complete or not there at all.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Undefined.h"
#include "kelo/reports/ReportCells.h"

namespace kelo {

namespace {

using report::at;
using report::present;

// Export kinds: one ANSYS element type each.
enum Kind {
    mass = 0,
    springApart = 1,
    springTogether = 2,
    planeStress1 = 3,
    planeStress2 = 4,
    planeStrain1 = 5,
    planeStrain2 = 6,
    axisymmetric1 = 7,
    axisymmetric2 = 8,
    solid1 = 9,
    solid2 = 10,
    field1 = 11,
    field2 = 12,
    link = 13,  // pin-jointed bars
    beam = 14,  // frame bars (a semi-rigid joint is a spring of its own, a hinged end may take a node of its own)
    kinds = 15,
};

bool sameCoordinates(const Node* a, const Node* b) {
    if (a->coordinates_.size() != b->coordinates_.size()) return false;
    for (int i = 0; i < a->coordinates_.size(); ++i)
        if (!(a->coordinates_[i] == b->coordinates_[i])) return false;
    return true;
}

int kindOf(const Element* e) {
    const int order = e->order();
    const auto byOrder = [order](int first) { return order == 1 ? first : (order == 2 ? first + 1 : -1); };
    switch (e->type_) {
    case 1: return mass;
    case 2: return link;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return beam;
    case 13:
        return e->nodes_.size() >= 2 && sameCoordinates(e->nodes_[0], e->nodes_[1]) ? springTogether : springApart;
    case 14: return byOrder(field1);
    case 15: return byOrder(planeStress1);
    case 16: return byOrder(planeStrain1);
    case 17: return byOrder(axisymmetric1);
    case 18: return byOrder(solid1);
    default: return -1;
    }
}

std::string kindText(int kind, int setting, bool space) {
    switch (kind) {
    case mass: return ",MASS21,,,4";
    case springApart: return ",COMBIN14,,,2";
    case springTogether: return ",COMBIN14,,6";
    case planeStress1: return setting == 1 ? ",PLANE182,1,,3" : ",PLANE42,,1,3";
    case planeStress2: return ",PLANE82,,,3";
    case planeStrain1: return setting == 1 ? ",PLANE182,1,,2" : ",PLANE42,,1,2";
    case planeStrain2: return ",PLANE82,,,2";
    case axisymmetric1: return setting == 1 ? ",PLANE182,1,,1" : ",PLANE42,,1,1";
    case axisymmetric2: return ",PLANE82,,,1";
    case solid1: return setting == 1 ? ",SOLID45,1,1" : ",SOLID45,1";
    case solid2: return ",SOLID95";
    case field1: return ",PLANE55";
    case field2: return ",PLANE77";
    case link: return space ? ",LINK8" : ",LINK1";
    case beam: return space ? ",BEAM4" : ",BEAM3";
    default: return "";
    }
}

// A real in general notation with 16 significant digits, '.' as the decimal point. A value counts as
// written when it is not equal to 0.0, so a value that is not a number is written too.
std::string real(double v) { return Str::format(v, 16, 0, 0, 0); }

// The title as one safe line: no control bytes (a line break would start a command of its own), and no
// longer than the command takes.
std::string safeTitle(const std::string& title) {
    std::string out;
    for (char c : title) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) out += c;
    }
    if (out.size() > 72) out.resize(72);
    return out;
}

// The load states as the load steps see them: a simple state holds its own tables plus the base state's;
// a combination is the factor-weighted sum of the states it names (combinations name only earlier states).
class States {
public:
    explicit States(const Fem& model) : model_(model), first_(model.numStates_ - model.combinations_.rows()) {}

    // The states a combination state sums with their factors; empty for a simple state.
    std::vector<std::pair<int, double>> terms(int d) const {
        std::vector<std::pair<int, double>> out;
        if (d < first_) return out;
        const int row = d - first_;
        if (row >= model_.combinations_.rows()) return out;
        const Vector<int>& states = model_.combinations_[row];
        for (int i = 1; i < states.size(); ++i) {
            const int s = states[i];
            if (s >= 1 && s < d) out.emplace_back(s, at(model_.combinationFactors_, row, i));
        }
        return out;
    }
    bool combination(int d) const { return d >= first_; }

    // A sum over the state: f(s) of a simple state, the weighted sum of the terms of a combination.
    template <class F>
    double sum(int d, F simple) const {
        if (!combination(d)) return simple(d);
        double total = 0.0;
        for (const auto& [s, factor] : terms(d)) total += factor * sum(s, simple);
        return total;
    }
    template <class F>
    bool any(int d, F simple) const {
        if (!combination(d)) return simple(d);
        for (const auto& term : terms(d))
            if (any(term.first, simple)) return true;
        return false;
    }

private:
    const Fem& model_;
    int first_;
};

// The distributed load of a plane frame bar in a simple state (the base state's included), in local
// directions at its two ends, without the weight, which the load step writes as an acceleration.
void spanLoad(const ElementMatrixBarRigid& bar, int state, double load[4]) {
    double px1, py1, pz1, px2, py2, pz2;
    bar.distributed(state, px1, py1, pz1, px2, py2, pz2);
    const double c = bar.rotation_[0][0], s = bar.rotation_[0][1], A = bar.values_[0];
    for (int st : {0, state}) {
        if (st >= bar.bodyForces_.rows() || bar.bodyForces_[st].size() < 2) continue;
        const Vector<double>& b = bar.bodyForces_[st];
        const double qx = A * (b[0] * c + b[1] * s), qy = A * (b[1] * c - b[0] * s);
        px1 -= qx;
        px2 -= qx;
        py1 -= qy;
        py2 -= qy;
    }
    load[0] = px1;
    load[1] = py1;
    load[2] = px2;
    load[3] = py2;
}

// One coupled set: the CP label, and the numbers of its nodes.
struct CoupledSet {
    std::string label;
    std::vector<int> nodes;
};

// The coupled sets of the coupling lines, then `more`. Sets of one label that share a node become one set,
// so that no freedom lands in two sets; a set of one node couples nothing.
std::vector<CoupledSet> coupledSets(const Fem& model, bool space, const std::vector<CoupledSet>& more) {
    std::vector<CoupledSet> sets;
    for (int l = 0; l < model.couplings_.size(); ++l) {
        const Line* line = model.couplings_[l];
        std::vector<int> nodes;
        const Node* first = nullptr;
        for (int i = 0; i < line->nodes_.size(); ++i) {
            const Node* node = line->nodes_[i];
            if (node == nullptr || std::find(nodes.begin(), nodes.end(), node->tag_) != nodes.end()) continue;
            if (first == nullptr) first = node;
            nodes.push_back(node->tag_);
        }
        if (nodes.size() < 2) continue;
        for (int c = 0; c < line->couplings_.size(); ++c) {
            const int code = line->couplings_[c];
            std::string label;
            if (first->dofNumbers_.size() == 1) label = "TEMP";
            else if (code == 0) label = "UX";
            else if (code == 1) label = "UY";
            else if (code == 2) label = space ? "UZ" : "ROTZ";
            else if (code == 3) label = "ROTX";
            else if (code == 4) label = "ROTY";
            else if (code == 5) label = "ROTZ";
            sets.push_back({label, nodes});
        }
    }
    sets.insert(sets.end(), more.begin(), more.end());
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < sets.size() && !merged; ++a) {
            if (sets[a].label.empty()) continue;
            for (std::size_t b = a + 1; b < sets.size() && !merged; ++b) {
                if (sets[b].label != sets[a].label) continue;
                bool shared = false;
                for (int n : sets[b].nodes)
                    shared = shared || std::find(sets[a].nodes.begin(), sets[a].nodes.end(), n) != sets[a].nodes.end();
                if (!shared) continue;
                for (int n : sets[b].nodes)
                    if (std::find(sets[a].nodes.begin(), sets[a].nodes.end(), n) == sets[a].nodes.end())
                        sets[a].nodes.push_back(n);
                sets.erase(sets.begin() + std::ptrdiff_t(b));
                merged = true;
            }
        }
    }
    return sets;
}

}  // namespace

void Fem::exportAnsys(const char* fileName) {
    // What the command language cannot express stops the export before anything is written or changed.
    for (int i = 0; i < elements_.size(); ++i) {
        const Element* e = elements_[i];
        if (e->order() == 3) throw Error("Aviso al exportar: ANSYS no admite elementos cúbicos", 2);
        if (e->type_ >= 15) {
            // Body forces that the accelerations of the load states explain are written as accelerations.
            for (int s = 0; s < e->bodyForces_.rows(); ++s) {
                for (int j = 0; j < e->bodyForces_[s].size(); ++j) {
                    const double v = e->bodyForces_[s][j];
                    double gravity = 0.0;
                    if (e->material_ != nullptr && !Undefined::is(e->material_->density_))
                        gravity = e->material_->density_ * at(accelerations_, s, j);
                    if (std::isnan(v) || std::fabs(v - gravity) > 1e-12 * std::fabs(gravity))
                        throw Error("Aviso al exportar: ANSYS no admite cargas volumétricas definidas directamente", 2);
                }
            }
        }
        if (e->type_ == 12) throw Error("Aviso al exportar: ANSYS no admite barras sobre fundación elástica", 2);
    }
    // An initial strain goes to the file as a temperature, which a material that does not expand cannot
    // turn into a strain: such a lack of fit would be lost from the file.
    const States steps(*this);
    for (int i = 0; i < elements_.size(); ++i) {
        const Element* e = elements_[i];
        if (e->stressComponents_ < 1 || e->material_ == nullptr || e->material_->expansion_ != 0.0) continue;
        for (int d = 1; d < numStates_; ++d) {
            const double strain = steps.sum(d, [&](int s) {
                return at(e->initialStrains_, 0, 0) + at(e->initialStrains_, s, 0);
            });
            if (strain != 0.0)
                throw Error("Aviso al exportar: ANSYS no admite cargas por falta de ajuste en el elemento [", i + 1,
                            "] sin coeficiente de dilatación térmica", 2, const_cast<Element*>(e));
        }
    }

    const int dims = numDimensions() > 0 ? numDimensions() : (nodes_.size() > 0 ? nodes_[0]->coordinates_.size() : 0);
    const bool space = dims == 3;
    std::string f;
    const auto line = [&f](const std::string& text) { f += text + "\n"; };

    line("FINISH");
    line("/CLEAR,START");
    line("/PREP7");
    const std::string title = safeTitle(title_);
    if (!title.empty()) line("/TITLE," + title);

    // Element types, numbered as their kinds first appear.
    std::vector<int> types;  // types[t] = kind of type t + 1
    const auto typeOf = [&types](int kind) {
        for (std::size_t t = 0; t < types.size(); ++t)
            if (types[t] == kind) return int(t) + 1;
        return 0;
    };
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        const int kind = kindOf(e);
        if (kind < 0) continue;
        e->tag_ = kind;
        if (typeOf(kind) != 0) continue;
        types.push_back(kind);
        const std::string number = Str::format(int(types.size()), 0);
        line("ET," + number + kindText(kind, integrationOrder_, space));
        if (kind == solid2 && integrationOrder_ <= 2) line("KEYOPT," + number + ",11,1");
    }

    // Real constants: a link takes its area alone; a space beam takes area, the two bending moments of area
    // and the torsion constant in the beam's own order.
    for (int i = 0; i < elements_.size(); ++i) {
        const Element* e = elements_[i];
        const Vector<double>& v = e->values_;
        if (v.size() == 0) continue;
        const std::string number = Str::format(i + 1, 0);
        const int kind = kindOf(e);
        if (kind == link) {
            line("R," + number + "," + real(v[0]));
        } else if (kind == beam && space && v.size() >= 4) {
            line("R," + number + "," + real(v[0]) + "," + real(v[3]) + "," + real(v[2]));
            line("RMORE,," + real(v[1]));
        } else {
            std::string r = "R," + number;
            for (int k = 0; k < v.size(); ++k) r += "," + real(v[k]);
            line(r);
        }
    }

    // Materials.
    const bool structural = isThereStructural();
    for (int i = 0; i < materials_.size(); ++i) {
        const Material* m = materials_[i];
        const std::string id = Str::format(m->id_, 0);
        const auto property = [&](std::initializer_list<const char*> names, double value, const char* fallback) {
            for (const char* name : names) {
                const std::string head = std::string("MP,") + name + "," + id;
                if (!Undefined::is(value)) line(head + "," + real(value));
                else if (fallback != nullptr) line(head + fallback);
                if (!space) break;
            }
        };
        property({"EX", "EY", "EZ"}, m->young_, nullptr);
        property({"PRXY", "PRXZ", "PRYZ"}, m->poisson_, structural ? ",0.3" : nullptr);
        if (!Undefined::is(m->density_)) line("MP,DENS," + id + "," + real(m->density_));
        property({"ALPX", "ALPY", "ALPZ"}, m->expansion_, ",12.0e-6");
        property({"KXX", "KYY", "KZZ"}, m->conductivity_, nullptr);
    }

    // Nodes, numbered by their place in the list.
    const auto nodeLine = [&](int number, const Node* node) {
        std::string n = "N," + Str::format(number, 0);
        for (int k = 0; k < dims && k < node->coordinates_.size(); ++k) n += "," + real(node->coordinates_[k]);
        line(n);
    };
    for (int i = 0; i < nodes_.size(); ++i) {
        nodes_[i]->tag_ = i + 1;
        nodeLine(i + 1, nodes_[i]);
    }

    // Hinged bar ends. A bar end takes the rotation of its node; a hinged end must not share it with
    // another bar end or a rotational spring. So where a node also holds a rigid end, every hinged end gets
    // a node of its own at the same place, whose translations are coupled to the node's; where all the ends
    // at a node are hinged, the first keeps the node (nothing else turns with it) and the others get nodes of
    // their own.
    const auto hinged = [](const Element* e, int k) {
        const int t = e->type_;
        return k == 0 ? (t == 4 || t == 5 || t == 8) : (t == 4 || t == 6 || t == 9);
    };
    const auto turning = [](const Element* e) {
        const int t = e->type_;
        return e->nodes_.size() >= 2 && ((t >= 3 && t <= 12) || (t == 13 && e->dofsPerNode_ >= 3));
    };
    const auto onList = [this](const Node* node) { return node->tag_ >= 1 && node->tag_ <= nodes_.size(); };
    std::vector<int> rigidEnds(std::size_t(nodes_.size()) + 1, 0), hingedEnds(std::size_t(nodes_.size()) + 1, 0);
    for (int i = 0; i < elements_.size(); ++i) {
        const Element* e = elements_[i];
        if (!turning(e)) continue;
        for (int k : {0, e->nodes_.size() - 1}) {
            const Node* node = e->nodes_[k];
            if (!onList(node)) continue;
            ++rigidEnds[std::size_t(node->tag_)];
        }
    }
    std::vector<std::vector<int>> endNode(std::size_t(elements_.size()));  // per element: own end nodes
    std::vector<CoupledSet> hingeSets;
    int nextNode = nodes_.size();
    for (int pass = 0; pass < 2; ++pass) {
        // First count the hinged ends (taking them out of the rigid ones), then place them.
        for (int i = 0; i < elements_.size(); ++i) {
            const Element* e = elements_[i];
            if (!turning(e)) continue;
            for (int k : {0, e->nodes_.size() - 1}) {
                const Node* node = e->nodes_[k];
                if (!hinged(e, k) || !onList(node)) continue;
                const std::size_t at = std::size_t(node->tag_);
                if (pass == 0) {
                    --rigidEnds[at];
                    continue;
                }
                if (rigidEnds[at] == 0 && hingedEnds[at]++ == 0) continue;
                if (endNode[std::size_t(i)].empty()) endNode[std::size_t(i)].assign(std::size_t(e->nodes_.size()), 0);
                nodeLine(++nextNode, node);
                endNode[std::size_t(i)][std::size_t(k)] = nextNode;
                for (const char* label : {"UX", "UY"}) hingeSets.push_back({label, {node->tag_, nextNode}});
            }
        }
    }

    // Elements.
    int previousKind = -1;
    const Material* previousMaterial = nullptr;
    for (int s = 0; s < elements_.size(); ++s) {
        const Element* e = elements_[s];
        const int kind = kindOf(e);
        if (kind >= 0 && (s == 0 || kind != previousKind)) line("TYPE," + Str::format(typeOf(kind), 0));
        previousKind = kind;
        if (e->values_.size() > 0) line("REAL," + Str::format(s + 1, 0));
        if (e->material_ != nullptr && (s == 0 || e->material_ != previousMaterial))
            line("MAT," + Str::format(e->material_->id_, 0));
        previousMaterial = e->material_;

        const auto tag = [&endNode, e, s](int k) {
            const std::vector<int>& own = endNode[std::size_t(s)];
            return Str::format(k < int(own.size()) && own[std::size_t(k)] > 0 ? own[std::size_t(k)] : e->nodes_[k]->tag_, 0);
        };
        const int count = e->nodes_.size();
        if (e->triangular() && e->order() <= 2) {
            // A triangle is a quadrilateral whose third and fourth corners coincide.
            static const int corners[] = {0, 1, 2, 2};
            static const int sixNodes[] = {0, 1, 2, 2, 3, 4, 2, 5};
            const int* order = e->order() == 1 ? corners : sixNodes;
            const int fields = e->order() == 1 ? 4 : 8;
            std::string el = "E";
            for (int k = 0; k < fields; ++k) el += "," + tag(order[k]);
            line(el);
        } else if (!space) {
            std::string el = "E";
            for (int k = 0; k < count; ++k) el += "," + tag(k);
            line(el);
        } else {
            std::string el = "E";
            for (int k = 0; k < count; ++k) {
                if (k > 0 && k % 8 == 0) {
                    line(el);
                    el = "EMORE";
                }
                el += "," + tag(k);
            }
            line(el);
        }
    }

    // Coupled freedoms.
    for (const CoupledSet& set : coupledSets(*this, space, hingeSets)) {
        line("NSEL,NONE");
        for (int n : set.nodes) line("NSEL,A,NODE,," + Str::format(n, 0));
        if (!set.label.empty()) line("CP,NEXT," + set.label + ",ALL");
        line("NSEL,ALL");
    }

    // Load steps.
    const States states(*this);
    // The imposed values of a load step. An analysis leaves each simple state's values assembled (the
    // base state's added) and its displacement tables holding results, and a combination's displacements
    // combined; before an analysis the displacement tables hold the imposed values, base state and state
    // apart. Only an analysis sets the largest displacement.
    const bool analysed = maxDisplacement_ > 0.0;
    const int S = numStates_;
    // The freedoms of a structural node by component: translations, then the rotations that frame bars
    // give it (a rotation without an equation of its own is left free).
    static const char* const planeLabels[] = {",UX,", ",UY,", ",ROTZ,"};
    static const char* const spaceLabels[] = {",UX,", ",UY,", ",UZ,", ",ROTX,", ",ROTY,", ",ROTZ,"};
    static const char* const planeForces[] = {",FX,", ",FY,", ",MZ,"};
    static const char* const spaceForces[] = {",FX,", ",FY,", ",FZ,", ",MX,", ",MY,", ",MZ,"};
    const char* const* labels = space ? spaceLabels : planeLabels;
    const char* const* forces = space ? spaceForces : planeForces;
    const auto freedoms = [space](const Node* node) {
        const int count = std::min(node->dofNumbers_.size(), space ? 6 : 3);
        return !space && count == 3 && node->rotationFree_ ? 2 : count;
    };
    for (int d = 1; d < S; ++d) {
        if (d >= 2) line("LSCLEAR,ALL");

        for (int i = 0; i < nodes_.size(); ++i) {
            const Node* node = nodes_[i];
            const std::string n = Str::format(node->tag_, 0);
            const bool single = node->dofNumbers_.size() == 1;
            // The node's axes in this state: the base state's angle plus the state's own.
            const double theta = at(node->angles_, 0, 0) + at(node->angles_, d, 0);
            const double c = std::cos(theta), sn = std::sin(theta);
            const auto held = [&](int j) {
                return at(node->restrained_, 0, j) ||
                       states.any(d, [&](int s) { return bool(at(node->restrained_, s, j)); });
            };
            const auto imposed = [&](int j) {
                if (analysed && !states.combination(d)) return at(node->prescribed_, d, j);
                if (analysed) {
                    // Where no state it combines imposes anything, nothing is imposed: the combined
                    // displacement turned into the node's axes would only give back the round-off of the turn.
                    if (!states.any(d, [&](int s) { return at(node->prescribed_, s, j) != 0.0; })) return 0.0;
                    // The combined displacement, in the node's axes.
                    if (single || j >= 2) return at(node->displacements_, d, j);
                    const double ux = at(node->displacements_, d, 0), uy = at(node->displacements_, d, 1);
                    return j == 0 ? c * ux + sn * uy : -sn * ux + c * uy;
                }
                return states.sum(d, [&](int s) {
                    return (at(node->restrained_, 0, j) ? at(node->displacements_, 0, j) : 0.0) +
                           (at(node->restrained_, s, j) ? at(node->displacements_, s, j) : 0.0);
                });
            };
            if (single) {
                if (held(0)) line("D," + n + ",TEMP," + real(imposed(0)));
                continue;
            }
            if (theta != 0.0) line("NMODIF," + n + ",,,," + real(theta / 0.017453292519943295));
            for (int j = 0; j < freedoms(node); ++j)
                if (held(j)) line("D," + n + labels[j] + real(imposed(j)));
        }

        for (int i = 0; i < nodes_.size(); ++i) {
            const Node* node = nodes_[i];
            const std::string n = Str::format(node->tag_, 0);
            const auto load = [&](int j) { return states.sum(d, [&](int s) { return at(node->loads_, s, j); }); };
            if (node->dofNumbers_.size() == 1) {
                const double q = load(0);
                if (q != 0.0) line("F," + n + ",HEAT," + real(q));
                continue;
            }
            // Forces turn into the node's axes; moments and the Z force do not.
            const double theta = at(node->angles_, 0, 0) + at(node->angles_, d, 0);
            const double fx = load(0), fy = load(1);
            for (int j = 0; j < freedoms(node); ++j) {
                double f = load(j);
                if (j == 0) f = fx * std::cos(theta) + fy * std::sin(theta);
                if (j == 1) f = fy * std::cos(theta) - fx * std::sin(theta);
                if (f != 0.0) line("F," + n + forces[j] + real(f));
            }
        }

        for (int i = 0; i < elements_.size(); ++i) {
            const Element* e = elements_[i];
            const std::string number = Str::format(i + 1, 0);
            if (e->stressComponents_ >= 1) {
                const double strain = states.sum(d, [&](int s) {
                    return at(e->initialStrains_, 0, 0) + at(e->initialStrains_, s, 0);
                });
                // A temperature needs an expansion coefficient: none without a material, none when it is 0.
                if (strain != 0.0 && e->material_ != nullptr) {
                    const double alpha = e->material_->expansion_;
                    if (Undefined::is(alpha)) line("BFE," + number + ",TEMP,1," + real(strain / 0.000012));
                    else if (alpha != 0.0) line("BFE," + number + ",TEMP,1," + real(strain / alpha));
                }
            }
            // The span load of a plane frame bar: a pressure across it (face 1 pushes towards its -y) and
            // one along it (face 2, towards its +x), varying linearly between its ends.
            const auto* bar = !space && kindOf(e) == beam ? dynamic_cast<const ElementMatrixBarRigid*>(e) : nullptr;
            if (bar != nullptr) {
                double p[4];
                for (int k = 0; k < 4; ++k)
                    p[k] = states.sum(d, [&](int s) {
                        double load[4];
                        spanLoad(*bar, s, load);
                        return load[k];
                    });
                if (p[1] != 0.0 || p[3] != 0.0)
                    line("SFBEAM," + number + ",1,PRES," + real(0.0 - p[1]) + "," + real(0.0 - p[3]));
                if (p[0] != 0.0 || p[2] != 0.0)
                    line("SFBEAM," + number + ",2,PRES," + real(p[0]) + "," + real(p[2]));
            }
            if (e->type_ == 14) {
                const double heat =
                    states.sum(d, [&](int s) { return at(e->bodyForces_, 0, 0) + at(e->bodyForces_, s, 0); });
                if (heat != 0.0) line("BFE," + number + ",HGEN,1," + real(heat));
            }
        }

        // The load step's acceleration is the model's, with the opposite sign.
        std::string acceleration = "ACEL";
        bool moving = false;
        for (int j = 0; j < dims; ++j) {
            const double a = 0.0 - states.sum(d, [&](int s) { return at(accelerations_, 0, j) + at(accelerations_, s, j); });
            moving = moving || a != 0.0;
            acceleration += "," + real(a);
        }
        if (moving) line(acceleration);

        if (elements_.size() > 0 && elements_[0]->type_ == 17) {
            const auto* ring = dynamic_cast<const ElementFiniteElasticityAxisymmetric*>(elements_[0]);
            if (ring != nullptr && d < ring->angularVelocities_.size()) {
                const double omega = ring->angularVelocities_[d];
                if (omega != 0.0) line("OMEGA,0," + real(omega) + ",0");
            }
        }
        line("LSWRITE," + Str::format(d, 0));
    }

    if (!types.empty()) line("EPLOT");
    else if (nodes_.size() > 0) line("NPLOT");
    line("/PBC,ALL,,1");
    line("/PSF,PRES,NORM,2,0,0");
    if (space) line("/VIEW,1,3,2,4");
    line("/REPLOT");
    line("FINISH");
    if (S - 1 >= 1) {
        line("/SOLU");
        line("LSSOLVE,1," + Str::format(S - 1, 0));
        line("FINISH");
    }
    FileWrite::write(fileName, f);
}

}  // namespace kelo
