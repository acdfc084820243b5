// The truss model's lifecycle and the completion of its data after reading.
#include "truss/FemQor.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "kelo/core/Error.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/PointQor.h"

namespace kelo {

// These defaults are written a second time in clear(), so a setting added here needs its line
// there too. The unit and box values, the time scale, the area and force extremes and the grid
// divisions are set only here; clear() leaves them as the last model had them.
FemQor::FemQor()
    : nodeElementKind_(0),
      method_(0),
      constraintsGiven_(false),
      iterationLimit_(1),
      distance_(0.0),
      distance2_(0.0),
      crossings_(2),
      redundancy_(2),
      geometryIterations_(0),
      topologyIterations_(0),
      oppositeTopology_(false),
      symmetryX_(0),
      symmetryY_(0),
      bucklingSizing_(0),
      reportDoubling_(-1),
      debugGeometry_(false),
      singleStep_(false),
      stepTrace1_(false),
      stepTrace2_(false),
      barKindsLined_(false),
      wireframe_(false),
      inactiveJointsShown_(false),
      gridShown_(1),
      slopeRule_(3.0),
      crossingsPreferred_(true),
      geometryModification_(false),
      divideBars_(true),
      collapseJoints_(true),
      timeScale_(100),
      freeDofs_(0),
      totalDofs_(0),
      boxExtent_(0.0),
      lengthExponent_(0),
      lengthUnit_(1.0),
      dataExponent_(0),
      started_(false),
      finished_(false),
      stopped_(true),
      failed_(false),
      statusText_{},
      minimumArea_(0.0),
      minimumAreaGeometry_(0.0),
      drawAreaMin_(0.0),
      maximumLength_(2147483647.0),
      activeAreaMin_(0.0),
      activeAreaMax_(0.0),
      forceMax_(0.0),
      jointsShown_(true),
      drawScale_(1.0),
      gradientCheck_(0),
      gridX_(0),
      gridY_(0),
      iterationShown_(-1),
      iterationsStored_(0),
      historyCounts_{},
      historyValues_{},
      historyJointCount_{},
      historyBarCount_{},
      historyPending_(0) {
    results_ = false;
    // One row per slot. deleteSlot indexes the rows unchecked, so they have to exist before the
    // first clear() and until the destructor has run.
    savedNodes_.resize(3);
    savedElements_.resize(3);
}

FemQor::~FemQor() {
    deleteSlot(0);
    deleteSlot(1);
    deleteSlot(2);
}

// The slot owns its copies. Emptying both rows after the deletes leaves no dangling pointers, so a
// slot that was never saved, or was already deleted by clear(), can be passed again from the
// destructor.
void FemQor::deleteSlot(int slot) {
    Vector<Node*>& joints = savedNodes_[slot];
    for (int i = 0; i < joints.size(); ++i) delete joints[i];
    joints.resize(0);
    Vector<Element*>& bars = savedElements_[slot];
    for (int i = 0; i < bars.size(); ++i) delete bars[i];
    bars.resize(0);
}

void FemQor::clear() {
    Fem::clear();
    results_ = false;
    nodeElementKind_ = 0;
    method_ = 0;
    constraintsGiven_ = false;
    dataExponent_ = 0;
    iterationLimit_ = 1;
    distance_ = 0.0;
    distance2_ = 0.0;
    crossings_ = 2;
    redundancy_ = 2;
    geometryIterations_ = 0;
    topologyIterations_ = 0;
    oppositeTopology_ = false;
    symmetryX_ = 0;
    symmetryY_ = 0;
    bucklingSizing_ = 0;
    reportDoubling_ = -1;
    debugGeometry_ = false;
    singleStep_ = false;
    stepTrace1_ = false;
    stepTrace2_ = false;
    barKindsLined_ = false;
    wireframe_ = false;
    inactiveJointsShown_ = false;
    gridShown_ = 1;
    slopeRule_ = 3.0;
    crossingsPreferred_ = true;
    geometryModification_ = false;
    divideBars_ = true;
    collapseJoints_ = true;
    freeDofs_ = 0;
    totalDofs_ = 0;
    started_ = false;
    finished_ = false;
    stopped_ = true;
    failed_ = false;
    statusText_[0] = '\0';
    minimumArea_ = 0.0;
    minimumAreaGeometry_ = 0.0;
    drawAreaMin_ = 0.0;
    maximumLength_ = 2147483647.0;
    jointsShown_ = true;
    drawScale_ = 1.0;
    gradientCheck_ = 0;
    iterationShown_ = -1;
    iterationsStored_ = 0;
    historyPending_ = 0;
    clearMesh();
    deleteSlot(0);
    deleteSlot(1);
    deleteSlot(2);
}

// Only the first point is asked, so the answer can change from 2 once points are read; code that
// sizes vectors by it has to run after that.
int FemQor::numDimensions() const {
    return points_.size() > 0 ? points_[0]->coordinates_.size() : 2;
}

void FemQor::setStatusText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The size passed counts the terminating zero, so at most 267 characters of a longer message
    // are kept.
    std::vsnprintf(statusText_, sizeof(statusText_), format, arguments);
    va_end(arguments);
}

void FemQor::checkData() {}

// The material and property steps run for every model, the rest only with an optimization method.
// The base class completes its own data first.
void FemQor::completeData(bool flag) {
    Fem::completeData(flag);

    // A density of exactly 0 would make a bar weightless for the linear program: it weighs next to nothing.
    for (int i = 0; i < materials_.size(); ++i) {
        Material* m = materials_[i];
        // Only an exact 0 is replaced. The two densities are tested separately, so a material may
        // keep a given tension density and have just its compression density raised.
        if (m->density_ == 0.0) m->density_ = 1e-12;
        if (MaterialQor* truss = dynamic_cast<MaterialQor*>(m))
            if (truss->densityCompression_ == 0.0) truss->densityCompression_ = 1e-12;
    }

    // Five values per property. Value 1 is the shape coefficient k = I / A^2; value 4 becomes the ratio of
    // wall thickness to outer radius of the circular tube with that coefficient (1 = solid), which the view
    // draws. A missing coefficient is the solid circle's, 1 / (4 pi).
    for (int i = 0; i < properties_.size(); ++i) {
        Vector<double>& values = properties_[i]->values_;
        // Values the data did not give are filled with 0, which is how a missing coefficient
        // reaches the k == 0 case below.
        values.resize(5, 0.0);
        const double k = values[1];
        if (k == 0.0) {
            values[1] = 0.07957747154594767;
            values[4] = 1.0;
        } else {
            // For a tube with inner to outer radius ratio r, v = 4 pi k = (1 + r^2) / (1 - r^2),
            // hence r = sqrt((v - 1) / (v + 1)) and the wall ratio is 1 - r. With k = 0.2387, v is
            // 3, r is 0.707 and value 4 becomes 0.293. A v of 1 or less has no such tube and is
            // taken as solid, which also keeps the root's argument from going negative.
            const double v = 12.566370614359172 * k;
            values[4] = v <= 1.0 ? 1.0 : 1.0 - std::sqrt((v - 1.0) / (v + 1.0));
        }
    }

    if (method_ == 0) return;

    const int d = numDimensions();
    if (borderGiven_.size() == 0) {
        borderLower_.resize(d, -2147483647.0);
        borderUpper_.resize(d, 2147483647.0);
        borderGiven_.resize(d, false);
    }
    // Has to precede the domain: it rescales coordinates and limits, and the corners must be in
    // the same unit as the joints.
    takeOwnUnit();
    // The domain: the border limits where given, widened by every point and by the points' own limits.
    Vector<double> lower(d), upper(d);
    // A missing limit starts at the opposite extreme, so the first coordinate met replaces it: an
    // absent upper limit starts at -2147483647 and points at 0, 4 and 10 bring it to 10. A given
    // upper limit of 8 would also end at 10.
    for (int i = 0; i < d; ++i) {
        lower[i] = i < borderLower_.size() && !Undefined::is(borderLower_[i]) ? borderLower_[i] : 2147483647.0;
        upper[i] = i < borderUpper_.size() && std::fabs(borderUpper_[i] - 2147483647.0) >= 1e-15 ? borderUpper_[i]
                                                                                                : -2147483647.0;
    }
    for (int p = 0; p < points_.size(); ++p) {
        const Vector<double>& x = points_[p]->coordinates_;
        for (int i = 0; i < d && i < x.size(); ++i) {
            lower[i] = std::min(lower[i], x[i]);
            upper[i] = std::max(upper[i], x[i]);
        }
        // A point of another type has no limits of its own and widens the domain by its
        // coordinates only.
        const PointQor* q = dynamic_cast<const PointQor*>(points_[p]);
        if (!q) continue;
        for (int i = 0; i < d && i < q->lowerLimits_.size(); ++i) lower[i] = std::min(lower[i], q->lowerLimits_[i]);
        for (int i = 0; i < d && i < q->upperLimits_.size(); ++i) upper[i] = std::max(upper[i], q->upperLimits_[i]);
    }
    timeScale_ = 100;
    // With a single coordinate there is no rectangle, and domain_ keeps its previous content.
    if (d < 2) return;
    // Only the first two directions enter the corners, even for points with three coordinates.
    // Lower (0, 0) and upper (10, 4) give (0, 0), (10, 0), (10, 4), (0, 4).
    domain_.resize(4, 2);
    domain_[0][0] = lower[0];
    domain_[0][1] = lower[1];
    domain_[1][0] = upper[0];
    domain_[1][1] = lower[1];
    domain_[2][0] = upper[0];
    domain_[2][1] = upper[1];
    domain_[3][0] = lower[0];
    domain_[3][1] = upper[1];
}

void FemQor::checkOptimizationData() {
    // Without pairwise bars or without a material the check passes silently.
    if (nodeElementKind_ != 2 || materials_.size() == 0) return;
    Material* m = materials_[0];
    const int id = m->id_;
    const MaterialQor* truss = dynamic_cast<const MaterialQor*>(m);
    auto undefined = [](double v) { return v == Undefined::real_; };
    if (undefined(m->young_))
        throw Error("Error en datos: Material [", id, "] con módulo de elasticidad longitudinal no definido", 3, nullptr);
    // A material that is not a MaterialQor is rejected here as having no density, so the stress
    // test below can dereference truss.
    if (undefined(m->density_) || !truss || undefined(truss->densityCompression_))
        throw Error("Error en datos: Material [", id, "] con densidad no definida", 3, nullptr);
    // Tension is tested before compression, and the first faulty value ends the check. The
    // comparison is written as a negated "greater than" so that a NaN is refused along with zero
    // and negative stresses.
    for (double stress : {truss->stressTension_, truss->stressCompression_}) {
        if (undefined(stress)) throw Error("Error en datos: Material [", id, "] con límite de tensión no definido", 3, nullptr);
        // Areas are forces divided by these stresses: a zero stress has no area.
        if (!(stress > 0.0))
            throw Error("Error en datos: Material [", id, "] con límite de tensión no válido [", stress, "]", 3);
    }
}

}  // namespace kelo
