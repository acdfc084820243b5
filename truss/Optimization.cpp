// The optimization driver: construction, the host hooks, the sizing of statically determinate trusses and
// the start of a run.
#include "truss/Optimization.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/model/Property.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/Numerical.h"
#include "truss/PointQor.h"

namespace kelo {

Optimization::Optimization(FemQor* model)
    : model_(model),
      analysis_(nullptr),
      variableCount_(0),
      objective_(infeasible_),
      reportTime_(0.0),
      reportFirst_(0.0),
      reportPrevious_(0.0),
      iteration_(0),
      reportMark_(-1),
      gradientEvaluations_(0),
      fallbackCount_(0),
      objectiveScale_(1.0),
      savedObjectives_(2, infeasible_),
      variableScale_{1.0, 1.0, 1.0},
      geometryStatusShown_(true),
      retrySeed_(-1),
      crossingRetry_(false),
      anchoredRetry_(false),
      anchoredSameSignRetry_(false),
      distanceOverride_(false) {
    model_->stop_ = false;
    model_->forceMax_ = 0.0;
    memoryGuard("Optimizando", [this] {
        // The ground structure normally stands already; meshing then changes nothing.
        model_->mesh(nullptr);
        model_->numberDofs(nullptr, true);
        model_->GradosLibertad(1);
        analysis_ = new AnalysisStaticLineal(model_);
        hookClock_.start();
        Numerical::initialize(model_->debugGeometry_);
    });
}

Optimization::~Optimization() {
    delete analysis_;
    if (current_ == this) current_ = nullptr;
}

// ---- Host hooks ----

void Optimization::operatingSystem() {
    if (hookClock_.total() > 0.1) {
        hookClock_.start();
        if (hooks_.operatingSystem) hooks_.operatingSystem(*this);
    }
    // A pause asked for, now or before, leaves the iteration in progress here while the run may leave it.
    if (Numerical::abandoned()) throw Numerical::Abandoned();
}

void Optimization::writeOptimization() {
    if (hooks_.writeOptimization) hooks_.writeOptimization(*this);
}

void Optimization::drawOptimization() {
    if (hooks_.drawOptimization) hooks_.drawOptimization(*this);
}

void Optimization::traceOptimization() {
    if (hooks_.traceOptimization) hooks_.traceOptimization(*this);
}

void Optimization::showMessage(const char* text) {
    if (hooks_.showMessage) hooks_.showMessage(*this, text);
}

// ---- Small helpers ----

bool Optimization::isInfeasible(double objective) {
    return objective == infeasible_ || std::fabs(objective - infeasible_) < 1e-15;
}

bool Optimization::heavier(double candidate, double reference) {
    if (isInfeasible(candidate)) return !isInfeasible(reference);
    if (isInfeasible(reference)) return false;
    return candidate > reference;
}

double Optimization::massRatio(double candidate, double reference) {
    const bool marked = isInfeasible(candidate), markedReference = isInfeasible(reference);
    if (marked || markedReference) return marked == markedReference ? 1.0 : marked ? infeasible_ : 0.0;
    return candidate / reference;
}

ElementMatrixBarLinkQor* Optimization::trussBar(Element* e) { return static_cast<ElementMatrixBarLinkQor*>(e); }

bool Optimization::restrainedComponent(const Node* n, int k) {
    return n->restrained_.rows() > 1 && k < n->restrained_[1].size() && n->restrained_[1][k];
}

double Optimization::appliedLoad(const Node* n, int k) {
    // loads_ holds the applied loads of each state; forces_ turns into reactions on the restrained components
    // once an analysis has run, so it is read only where loads_ has no row yet.
    if (n->loads_.rows() > 1 && k < n->loads_[1].size()) return n->loads_[1][k];
    if (n->forces_.rows() > 1 && k < n->forces_[1].size() && !restrainedComponent(n, k)) return n->forces_[1][k];
    return 0.0;
}

bool Optimization::unloaded(const Node* n) {
    for (int k = 0; k < n->dofNumbers_.size(); ++k)
        if (appliedLoad(n, k) != 0.0) return false;
    return true;
}

double Optimization::propertyArea() const {
    if (model_->properties_.size() == 0 || model_->properties_[0]->values_.size() == 0) return 0.0;
    return model_->properties_[0]->values_[0];
}

// ---- Sizing ----

void Optimization::optimizeSize() {
    FemQor& model = *model_;
    const int degree = model.GradoHiperestaticidad(1);
    if (degree < 0) {
        model.failed_ = true;
        throw Error("Error en optimización: La topología es un mecanismo", 3);
    }
    if (degree > 0) {
        model.failed_ = true;
        throw Error("Error en optimización: La topología es hiperestática", 3);
    }

    const double area = propertyArea();
    const Vector<Element*>& active = model.activeElements();
    for (int i = 0; i < active.size(); ++i) active[i]->values_[0] = area;

    const double conditionLimit = model.iterationLimit_ > 1 ? 1e10 : 0.0;
    if (analysis_->analyze(nullptr, false, true, conditionLimit)) {
        objective_ = infeasible_;
        model.results_ = true;
        return;
    }

    if (balanceAxialForces() == Balance::unbalanced) {
        objective_ = infeasible_;
        model.results_ = true;
        return;
    }
    const bool alternativeFloor = model.minimumAreaGeometry_ > 0.0;
    const Vector<Element*>& sized = model.activeElements();
    for (int i = 0; i < sized.size(); ++i) {
        ElementMatrixBarLinkQor* bar = trussBar(sized[i]);
        bar->values_[0] = AreaFuerza(bar, bar->axialForce(), alternativeFloor);
    }
    CalcularTensiones();
    model.calculateMass(nullptr);
    objective_ = model.mass_;
    model.results_ = true;
}

Optimization::Balance Optimization::balanceAxialForces() {
    // Forces taken from the displacements, N = EA/L (du . c), balance the loads only as well as the stiffness
    // was solved: a very short bar among long ones makes it so stiff there that they miss by up to 1e-7 of the
    // load. The programme's forces balance them within its tolerances, about as far. A stored truss must be in
    // equilibrium, and a determinate truss's forces follow from equilibrium alone, C N = -P, with C made of
    // the bars' directions only: where the forces miss, that system corrects them. Forces that miss by the
    // rounding of the sums are left alone.
    FemQor& model = *model_;
    const Vector<Element*>& active = model.activeElements();
    const int bars = active.size();
    const int d = model.numDimensions();
    if (bars == 0) return Balance::kept;
    std::unordered_map<const Node*, int> first;  // the equation of each joint's first free component
    first.reserve(static_cast<std::size_t>(bars) + 2);
    int equations = 0;
    double loadMax = 0.0;
    std::vector<double> loads;
    loads.reserve(static_cast<std::size_t>(bars) + 2);
    for (int k = 0; k < bars; ++k)
        for (int end = 0; end < 2; ++end) {
            const Node* joint = active[k]->nodes_[end];
            if (!first.emplace(joint, equations).second) continue;
            for (int c = 0; c < d; ++c) {
                if (restrainedComponent(joint, c)) continue;
                loads.push_back(appliedLoad(joint, c));
                loadMax = std::max(loadMax, std::fabs(loads.back()));
                ++equations;
            }
        }
    if (equations != bars || !(loadMax > 0.0)) return Balance::kept;

    std::vector<int> rows, columns;
    std::vector<double> values;
    rows.reserve(static_cast<std::size_t>(4 * bars));
    columns.reserve(static_cast<std::size_t>(4 * bars));
    values.reserve(static_cast<std::size_t>(4 * bars));
    for (int k = 0; k < bars; ++k) {
        const ElementMatrixBarLinkQor* bar = trussBar(active[k]);
        const Vector<double>& c = bar->rotation_[0];
        for (int end = 0; end < 2; ++end) {
            const Node* joint = bar->nodes_[end];
            int q = first.find(joint)->second;
            for (int b = 0; b < d; ++b) {
                if (restrainedComponent(joint, b)) continue;
                if (b < c.size()) {
                    rows.push_back(q);
                    columns.push_back(k);
                    values.push_back(end == 0 ? c[b] : -c[b]);
                }
                ++q;
            }
        }
    }
    std::vector<double> N(static_cast<std::size_t>(bars));
    for (int k = 0; k < bars; ++k) N[static_cast<std::size_t>(k)] = trussBar(active[k])->axialForce();
    // What is left of P + C N at each free component, and its largest size.
    std::vector<double> left(static_cast<std::size_t>(equations));
    auto miss = [&]() {
        for (int q = 0; q < equations; ++q) left[static_cast<std::size_t>(q)] = loads[static_cast<std::size_t>(q)];
        for (std::size_t e = 0; e < values.size(); ++e)
            left[static_cast<std::size_t>(rows[e])] += values[e] * N[static_cast<std::size_t>(columns[e])];
        double most = 0.0;
        for (const double r : left) most = std::max(most, std::fabs(r));
        return most;
    };
    double missed = miss();
    const double enough = 1e-12 * loadMax;
    if (!(missed > enough)) return Balance::kept;
    for (int step = 0; step < 3 && missed > enough; ++step) {
        std::vector<double> correction(left);
        if (Numerical::solve(equations, rows, columns, values, correction, &balanceLu_)) break;
        const std::vector<double> before(N);
        for (int k = 0; k < bars; ++k) N[static_cast<std::size_t>(k)] -= correction[static_cast<std::size_t>(k)];
        const double after = miss();
        if (!(after < missed)) {
            N = before;
            break;
        }
        missed = after;
    }
    // A truss stored in equilibrium balances to 1e-9 of its largest load; these bars cannot.
    if (!(missed <= 1e-9 * loadMax)) return Balance::unbalanced;
    for (int k = 0; k < bars; ++k) trussBar(active[k])->axialForce() = N[static_cast<std::size_t>(k)];
    return Balance::balanced;
}

double Optimization::AreaFuerza(Element* e, double N, bool alternativeFloor) {
    ElementMatrixBarLinkQor* bar = trussBar(e);
    const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
    const double sigmaT = material->stressTension_;
    const double sigmaC = material->stressCompression_;
    const double youngC = material->youngCompression_;
    const double L = bar->length_;
    const double k = bar->values_[1];
    const double slenderT = bar->values_[2];
    const double slenderC = bar->values_[3];

    double a = 0.0;
    if (N > 0.0) {
        a = N / sigmaT;
    } else if (N < 0.0) {
        if (model_->bucklingSizing_ != 0) {
            const double h = std::pow(sigmaC * L / M_PI, 2.0) / (k * youngC);
            if (-N <= h) a = (L / M_PI) * std::sqrt(-N / (k * youngC));
            else a = std::pow(L / M_PI, 2.0) * sigmaC / (k * youngC) + (-N - h) / sigmaC;
        } else {
            a = -N / sigmaC;
        }
    }

    // Slenderness floor, only with a compression limit. Without a tension limit a bar in tension has none
    // (as when neither limit is given), instead of a division by zero.
    double m = 0.0;
    if (slenderC > 0.0) {
        if (N >= 0.0) {
            if (slenderT > 0.0) {
                const double t = L / slenderT;
                m = t * t / k;
            }
        } else {
            const double t = L / slenderC;
            m = t * t / k;
        }
    }

    const double floor = alternativeFloor ? model_->minimumAreaGeometry_ : model_->minimumArea_;
    return std::max(m, std::max(floor, a));
}

void Optimization::CalcularTensiones() {
    const Vector<Element*>& active = model_->activeElements();
    for (int i = 0; i < active.size(); ++i) {
        ElementMatrixBarLinkQor* bar = trussBar(active[i]);
        const double area = bar->values_[0];
        bar->stress() = area == 0.0 ? 0.0 : bar->axialForce() / area;
    }
}

double Optimization::objectiveFunction() {
    model_->calculateMass(nullptr);
    return model_->mass_;
}

bool Optimization::PreoptimizarTopologia() {
    FemQor& model = *model_;
    int degree = model.GradoHiperestaticidad(1);
    if (degree < 0 && model.iterationLimit_ > 1) {
        objective_ = infeasible_;
        return true;
    }
    if (model.iterationLimit_ <= 1) model.results_ = false;
    degree = model.GradoHiperestaticidad(1);
    if (degree == 0) {
        optimizeSize();
        model.results_ = true;
    }
    return false;
}

// ---- Run start ----

void Optimization::clearResultsMatrices() {
    FemQor& model = *model_;
    model.iterationShown_ = -1;
    for (int s = 0; s < model.iterationsStored_ && s < FemQor::historySize_; ++s) {
        model.historyJoints_[s].resize(0);
        model.historyCoordinates_[s].resize(0, 0);
        model.historyBars_[s].resize(0, 0);
        model.historyAreas_[s].resize(0);
        model.historyStresses_[s].resize(0);
        model.historyJointCount_[s] = 0;
        model.historyBarCount_[s] = 0;
    }
    model.iterationsStored_ = 0;
    analysis_->analyze(nullptr, false, true, 1e12);
}

void Optimization::initialize() {
    FemQor& model = *model_;
    // An empty data text has nothing to optimize; saying so is clearer than the analysis failing.
    if (model.points_.size() == 0) throw Error("Error en datos: No hay ningún punto definido", 3);
    // A material the optimization cannot use stops the run before anything is changed.
    model.checkOptimizationData();

    clearResultsMatrices();
    iteration_ = 0;
    reportMark_ = -1;
    model.iterationShown_ = -1;
    model.statusText_[0] = '\0';

    operatingSystem();
    runClock_.start();
    model.finished_ = false;

    for (int i = 0; i < model.nodes_.size(); ++i) static_cast<NodeQor*>(model.nodes_[i])->jointNumber_ = i;
    model.ComprobarAlineacionPuntos();
    DimensionarMoviles();
    model.calculateMass(nullptr);
    objective_ = model.mass_;
    model.CalcularLimitesMaximos();

    const double area = propertyArea();
    for (int i = 0; i < model.elements_.size(); ++i) {
        model.elements_[i]->active_ = true;
        model.elements_[i]->values_[0] = area;
    }
    if (analysis_->analyze(nullptr, false, true, 1e10)) {
        model.failed_ = true;
        const std::string joints = unstableJoints();
        if (joints.empty()) throw Error("Error en optimización: La topología es inestable", 3);
        throw Error("Error en optimización: La topología es inestable en nudos [", joints, "]", 3);
    }
    // The forces are read; the tables of tens of thousands of candidates would only weigh on the programme.
    model.releaseAnalysisTables();
}

bool Optimization::DimensionarMoviles() {
    FemQor& model = *model_;
    model.searchElementsNodes();
    model.GradosLibertad(1);

    const int freeCount = model.freeDofs_;
    dofComponents_.resize(freeCount);
    dofJoints_.resize(freeCount);
    for (int j = 0; j < freeCount; ++j) {
        dofComponents_[j] = -1;
        dofJoints_[j] = nullptr;
    }

    int active = 0;
    for (int i = 0; i < model.elements_.size(); ++i) {
        ElementMatrixBarLinkQor* bar = trussBar(model.elements_[i]);
        if (!bar->active_) continue;
        bar->activeIndex_ = active++;
        bar->fullMatricesLocal(false, true);
    }

    int equation = 0;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int l = 0; l < joint->freeDofIndex_.size(); ++l) {
            if (restrainedComponent(joint, l) || equation >= freeCount) {
                joint->freeDofIndex_[l] = -1;
                continue;
            }
            dofComponents_[equation] = l;
            dofJoints_[equation] = joint;
            joint->freeDofIndex_[l] = equation++;
        }
    }

    // Joints of input points with movable flags of their own take them over, limits included.
    for (int p = 0; p < model.points_.size(); ++p) {
        const PointQor* point = dynamic_cast<const PointQor*>(model.points_[p]);
        if (!point || !point->node_) continue;
        NodeQor* joint = static_cast<NodeQor*>(point->node_);
        if (!joint->active_ || joint->movable_.size() != 0 || point->movable_.size() == 0) continue;
        joint->lowerLimits_ = point->lowerLimits_;
        joint->upperLimits_ = point->upperLimits_;
        joint->movable_ = point->movable_;
    }

    // The other joints may move inside the border limits along every direction that has them.
    const int border = model.borderGiven_.size();
    if (border > 0) {
        const double areaLimit = 0.001 * model.AreaMax();
        const double near = 1e-6 * model.boxExtent_;
        for (int i = 0; i < model.nodes_.size(); ++i) {
            NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
            if (!joint->active_ || joint->movable_.size() != 0) continue;
            joint->lowerLimits_ = model.borderLower_;
            joint->upperLimits_ = model.borderUpper_;
            joint->movable_.resize(border);
            const bool free = unloaded(joint);
            for (int l = 0; l < border; ++l)
                joint->movable_[l] = free && model.borderGiven_[l] && !restrainedComponent(joint, l);

            // On a line of antisymmetry a joint moves along the line, never across it.
            const Vector<double>& x = joint->coordinates_;
            auto invert = [joint]() {
                for (int l = 0; l < joint->movable_.size(); ++l) joint->movable_[l] = !joint->movable_[l];
            };
            if (border >= 2 && joint->movable_[0] && !joint->movable_[1]) {
                if ((std::fabs(x[0] - model.borderLower_[0]) < near && (model.symmetryX_ & 0x10)) ||
                    (std::fabs(x[0] - model.borderUpper_[0]) < near && (model.symmetryX_ & 0x20)))
                    invert();
            } else if (border >= 2 && joint->movable_[1] && !joint->movable_[0]) {
                if ((std::fabs(x[1] - model.borderLower_[1]) < near && (model.symmetryY_ & 0x40)) ||
                    (std::fabs(x[1] - model.borderUpper_[1]) < near && (model.symmetryY_ & 0x80)))
                    invert();
            }

            // A joint held by thin bars only stays where it is, unless it lies on a symmetry line.
            if (model.nodeAxeSymmetry(joint) == -1) {
                double area = 0.0;
                for (int b = 0; b < joint->elements_.size(); ++b)
                    if (joint->elements_[b]->active_) area += joint->elements_[b]->values_[0];
                if (area < areaLimit)
                    for (int l = 0; l < border; ++l) joint->movable_[l] = false;
            }
        }
    }

    // A coordinate that sits exactly on one of its limits does not move; the newest joint is exempt.
    const int last = model.nodes_.size() - 1;
    for (int i = 0; i < last; ++i) {
        NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int l = 0; l < joint->movable_.size() && l < joint->coordinates_.size(); ++l) {
            if (!joint->movable_[l]) continue;
            const double c = joint->coordinates_[l];
            if ((l < joint->lowerLimits_.size() && c == joint->lowerLimits_[l]) ||
                (l < joint->upperLimits_.size() && c == joint->upperLimits_[l]))
                joint->movable_[l] = false;
        }
    }

    for (int i = 0; i < model.nodes_.size(); ++i) {
        const NodeQor* joint = static_cast<const NodeQor*>(model.nodes_[i]);
        if (!joint->active_) continue;
        for (int l = 0; l < joint->movable_.size(); ++l)
            if (joint->movable_[l]) return true;
    }
    return false;
}

}  // namespace kelo
