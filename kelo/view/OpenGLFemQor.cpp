/*
 * Draws a truss in OpenGL, with bars as tubes, ground joints as spheres, support cones, load
 * arrows and the grid of the domain, and finds the grid point nearest a screen position. A drawing
 * pass first measures the box and the largest loads in calculateLimits. Then renderOptimization
 * sets the shared drawScale_, each active joint's drawRadius_ and the stress range, and the
 * joints, loads and bars are drawn from those values, so that order matters. In a picking pass
 * render draws the grid points alone, each under a number that pointClosest turns back into a row
 * and a column.
 */
#include "kelo/view/OpenGLFemQor.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/view/ViewGeometry.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {
constexpr double pi = 3.141592653589793;
// Radians in one degree. The atan2 results are divided by it because glRotated takes degrees.
constexpr double degree = 0.017453292519943295;
// Start value for the searches of minimum and maximum. Coordinates and stresses are expected to
// stay below it in size.
constexpr double big = 2147483647.0;

// A negative state, or one without a row in the table, counts as unrestrained, so callers need not
// check the state first.
bool anyRestrained(const Node* n, int state) {
    if (state < 0 || n->restrained_.rows() <= state) return false;
    const Vector<bool>& row = n->restrained_[state];
    for (int k = 0; k < row.size(); ++k)
        if (row[k]) return true;
    return false;
}

// The tests run from left to right, so the row is read after the state is known to exist and the
// component after the row is known to be long enough.
bool restrainedAt(const Node* n, int state, int k) {
    return state >= 0 && n->restrained_.rows() > state && k < n->restrained_[state].size() &&
           n->restrained_[state][k];
}

bool anyLoad(const Node* n, int state) {
    if (state < 0 || n->forces_.rows() <= state) return false;
    const Vector<double>& row = n->forces_[state];
    for (int k = 0; k < row.size(); ++k)
        if (row[k] != 0.0) return true;
    return false;
}

// A missing component reads as 0, so a joint with two coordinates can be used where three are
// asked for.
double coordinate(const Node* n, int k) { return k < n->coordinates_.size() ? n->coordinates_[k] : 0.0; }
}  // namespace

OpenGLFemQor::OpenGLFemQor(FemQor* model) : OpenGLFem(model), stressMin_(0), stressMax_(0), freeLoadMax_(0) {}

OpenGLFemQor::~OpenGLFemQor() = default;

FemQor* OpenGLFemQor::truss() const { return static_cast<FemQor*>(model_); }

// Outer radius of a round tube of area a whose wall is v times that radius thick, from a = pi r²
// (1 - (1 - v)²) = pi r² v (2 - v). With v = 1 the tube is a full rod, and a = pi gives r = 1. The
// value v must lie above 0 and below 2, or the division or the root breaks down.
double OpenGLFemQor::tubeRadius(double a, double v) { return std::sqrt(a / (pi * v * (2 - v))); }

// Tells the bar and load drawing whether to leave room for the joint. Bit 4 of drawFlags_ brings
// in restrained joints and bit 8 loaded ones, even when joints in general are hidden.
bool OpenGLFemQor::jointDrawn(const Node* joint, int state) const {
    return truss()->jointsShown_ || ((drawFlags_ & 4) != 0 && anyRestrained(joint, state)) ||
           ((drawFlags_ & 8) != 0 && anyLoad(joint, state));
}

// Kinds 2 and -2 share the area held by the model's first property. Other kinds, or a model
// without properties, use the bar's own first value.
double OpenGLFemQor::barArea(ElementMatrixBarLinkQor* bar) {
    const int kind = bar->exportType_;
    if ((kind == 2 || kind == -2) && model_->properties_.size() > 0) return model_->properties_[0]->values_[0];
    return bar->values_[0];
}

// Gives the radius in model units, before drawScale_ and radiusFactor_ are applied. The last entry
// of values_ is the wall ratio for tubeRadius, so values_ must not be empty. The special sections
// below apply once results exist and for kinds 0 and -3. Whatever they don't settle falls through
// to the tube.
double OpenGLFemQor::barRadius(ElementMatrixBarLinkQor* bar) {
    const double a = barArea(bar);
    const double v = bar->values_[bar->values_.size() - 1];
    const int kind = bar->exportType_;
    if (model_->results_ && (kind == 0 || kind == -3)) {
        const MaterialQor* m = dynamic_cast<const MaterialQor*>(bar->material_);
        if (m != nullptr && m->densityCompression_ < 2e-12 && bar->values_.size() > 2 && bar->values_[2] > 0) {
            if (barStress(bar) < 0) return 0.5 * a / bar->values_[2];
        } else if (bar->values_.size() > 1 && std::fabs(bar->values_[1] - 1.0 / 12) <= 1e-12) {
            // Half the side of a square of the same area, so a = 4 gives 1.
            return 0.5 * std::sqrt(a);
        }
    }
    return tubeRadius(a, v);
}

double OpenGLFemQor::barStress(ElementMatrixBarLinkQor* bar) {
    // A result row shorter than two values is first extended with zeros.
    if (bar->stresses_.size() < 2 || bar->stresses_[1].rows() < 2) return 0.0;
    // This is a reference into the bar's stored results, so the resize changes the bar itself and
    // not a copy.
    Vector<double>& row = bar->stresses_[1][1];
    if (row.size() < 2) row.resize(2, 0.0);
    return row[1];
}

// The pointer for green refers to a static array that outlives the call and is shared by later
// calls, so callers must neither free it nor write to it.
double* OpenGLFemQor::barColour(ElementMatrixBarLinkQor* bar) {
    const int kind = bar->exportType_;
    if (kind != -3 && kind != 0 && kind != 3) {
        static double green[3] = {0, 0.5, 0};
        return green;
    }
    // Bars with no more than a hundred-thousandth of the largest active area are coloured as if
    // their stress were 0. calcularValoresMinMax uses the same threshold, so a nearly vanished bar
    // with a wild stress can't stretch the range.
    const bool counts = bar->values_[0] > truss()->activeAreaMax_ * 1e-5;
    return colorMap(counts ? barStress(bar) : 0.0, 0);
}

void OpenGLFemQor::renderOptimization() {
    FemQor* m = truss();
    const bool solid = m->numDimensions() == 3;
    const double l = referenceLength();
    Property* property = m->properties_.size() > 0 ? m->properties_[0] : nullptr;
    double area = m->AreaMax();
    if (area == 0 && property != nullptr) area = property->values_[0];
    if (area > 0 && m->domain_.rows() > 2) {
        const double s = std::fabs(m->domain_[2][0] - m->domain_[0][0]) + std::fabs(m->domain_[2][1] - m->domain_[0][1]);
        // Ties drawn thickness to the size of the domain instead of the real area. For a domain of
        // 10 by 5, s is 15 and the scale is 0.00675 / area. A full rod of the largest area then
        // gets the radius sqrt(0.00675 / pi), about 0.046, whatever the unit of area, before
        // radiusFactor_ is applied.
        m->drawScale_ = s * s * 0.00003 / area;
    }
    // The last component is 0, which makes this a directional light. OpenGL transforms the
    // position by the matrix current at the glLightfv call, so setting it before sceneTransform
    // keeps that transform from turning the light.
    const GLfloat light[] = {solid ? -1.0f : 0.5f, solid ? 0.0f : 1.0f, solid ? 0.0f : 1.0f, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    m->searchElementsNodes();
    const double propertyRadius =
        property != nullptr ? 1.5 * tubeRadius(property->values_[0], property->values_[property->values_.size() - 1])
                            : 0.0;
    // A joint is drawn half as thick again as its thickest active bar, and a joint without
    // elements takes its size from the property. Radii grow with the square root of drawScale_
    // because that factor scales areas. The lower limit keeps joints visible where bars are very
    // thin. Inactive joints are skipped and keep the radius they had.
    for (int i = 0; i < m->nodes_.size(); ++i) {
        NodeQor* joint = static_cast<NodeQor*>(m->nodes_[i]);
        if (!joint->active_) continue;
        double r = 0;
        for (int k = 0; k < joint->elements_.size(); ++k) {
            auto* bar = dynamic_cast<ElementMatrixBarLinkQor*>(joint->elements_[k]);
            if (bar != nullptr && bar->active_) r = std::max(r, 1.5 * barRadius(bar));
        }
        if (joint->elements_.size() == 0) r = propertyRadius;
        r *= radiusFactor_ * std::sqrt(m->drawScale_);
        joint->drawRadius_ = std::max(r, l * zoom_ * 0.003);
    }
    if (m->results_) calcularValoresMinMax();
    if (!m->wireframe_) {
        // Finds the largest single load component that no restraint takes up. renderCarga measures
        // its arrows against it, so the search has to finish before the first arrow is drawn.
        freeLoadMax_ = 0;
        const int state = m->stateShown_;
        if (state >= 0)
            for (int i = 0; i < m->nodes_.size(); ++i) {
                Node* n = m->nodes_[i];
                if (!n->active_ || n->restrained_.rows() <= state || n->forces_.rows() <= state) continue;
                for (int j = 0; j < n->forces_[state].size(); ++j)
                    if (!restrainedAt(n, state, j)) freeLoadMax_ = std::max(freeLoadMax_, std::fabs(n->forces_[state][j]));
            }
        sceneTransform();
        for (int i = 0; i < m->nodes_.size(); ++i) {
            NodeQor* joint = static_cast<NodeQor*>(m->nodes_[i]);
            if (!joint->active_ && !m->inactiveJointsShown_) continue;
            renderRotula(joint, state);
            if ((drawFlags_ & 8) != 0) renderCarga(joint, state);
        }
        glPopMatrix();
    }
    // Bars are drawn after the joints because renderBarra shortens each tube by the drawRadius_ of
    // its ends, and renderRotula may still change that radius for inactive joints.
    if (m->failed_ || m->results_) {
        sceneTransform();
        for (int i = 0; i < m->elements_.size(); ++i) {
            auto* bar = dynamic_cast<ElementMatrixBarLinkQor*>(m->elements_[i]);
            if (bar != nullptr && bar->active_) renderBarra(bar);
        }
        glPopMatrix();
    }
}

void OpenGLFemQor::renderRotula(NodeQor* joint, int state) {
    FemQor* m = truss();
    if (!m->jointsShown_) {
        const bool shown = state >= 0 && (((drawFlags_ & 4) != 0 && anyRestrained(joint, state)) ||
                                          ((drawFlags_ & 8) != 0 && anyLoad(joint, state)));
        if (!shown) return;
    }
    Property* property = m->properties_.size() > 0 ? m->properties_[0] : nullptr;
    // An inactive joint, or one that has no radius yet, gets half the size a joint of the
    // property's section would have. The value is stored, so later steps that read drawRadius_ see
    // it too.
    if (m->inactiveJointsShown_ && m->iterationLimit_ >= 2 && (!joint->active_ || joint->drawRadius_ == 0) &&
        property != nullptr)
        joint->drawRadius_ =
            0.5 * 1.5 * tubeRadius(property->values_[0], property->values_[property->values_.size() - 1]);
    if (joint->drawRadius_ == 0 || joint->drawRadius_ < m->drawAreaMin_) return;
    // With an iteration limit of at most 1, a joint needs at least one active bar whose first
    // value is not negative, otherwise it is left out.
    if (m->iterationLimit_ <= 1) {
        bool carried = false;
        for (int k = 0; k < joint->elements_.size() && !carried; ++k)
            carried = joint->elements_[k]->active_ && joint->elements_[k]->values_[0] >= 0;
        if (!carried) return;
    }
    const bool solid = m->numDimensions() == 3;
    const double radius = joint->drawRadius_;
    glPushMatrix();
    GLUquadric* quadric = gluNewQuadric();
    if (joint->groundNode_) {
        glColor3d(0.5, 0.5, 0.5);
        glPushMatrix();
        glTranslated(coordinate(joint, 0), coordinate(joint, 1), solid ? coordinate(joint, 2) : 0);
        gluSphere(quadric, radius, 20, 20);
        glPopMatrix();
    }
    if (state >= 0 && joint->restrained_.rows() > state && (drawFlags_ & 4) != 0) {
        if (joint->groundNode_) {
            glPushMatrix();
            glColor3d(0.5, 0.5, 0.5);
            const double* centre = m->boxCentre_.size() > 0 ? &m->boxCentre_[0] : nullptr;
            const double cx = centre ? centre[0] : 0, cy = m->boxCentre_.size() > 1 ? centre[1] : 0;
            const double cz = m->boxCentre_.size() > 2 ? centre[2] : 0;
            // Each restrained direction gets a cone with its tip at the joint, widening away from
            // the centre of the box. gluCylinder builds along +z, so the rotation turns that axis
            // outwards. For a joint right of the centre, +90 degrees about y turns +z into +x, and
            // for one above the centre, -90 degrees about x turns it into +y.
            for (int k = 0; k < (solid ? 3 : 2); ++k) {
                if (!restrainedAt(joint, state, k)) continue;
                glPushMatrix();
                glTranslated(coordinate(joint, 0), coordinate(joint, 1), solid ? coordinate(joint, 2) : 0);
                if (k == 0) glRotated(coordinate(joint, 0) > cx ? 90 : -90, 0, 1, 0);
                if (k == 1) glRotated(coordinate(joint, 1) > cy ? -90 : 90, 1, 0, 0);
                if (k == 2 && cz >= coordinate(joint, 2)) glRotated(180, 1, 0, 0);
                gluCylinder(quadric, 0, 1.1 * radius, 1.8 * radius, 10, 1);
                glPopMatrix();
            }
            glPopMatrix();
        } else if (joint->elements_.size() > 0) {
            Element* bar = joint->elements_[0];
            const Node* other = bar->nodes_[0] == joint ? bar->nodes_[1] : bar->nodes_[0];
            bool same = true;
            for (int k = 0; k < joint->coordinates_.size(); ++k)
                same = same && coordinate(bar->nodes_[0], k) == coordinate(bar->nodes_[1], k);
            // When both ends coincide the bar has no direction to place the support by, so none is
            // drawn. Otherwise the support faces away from the first bar: a bar leaving to the
            // right has a = 0 and its support is drawn at the angle pi, on the left.
            if (!same) {
                const double a = std::atan2(coordinate(other, 1) - coordinate(joint, 1),
                                            coordinate(other, 0) - coordinate(joint, 0));
                Vector<double> position(joint->coordinates_);
                renderSupport(nullptr, position, a + pi, joint->restrained_[state]);
            }
        }
    }
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

void OpenGLFemQor::renderCarga(NodeQor* joint, int state) {
    if (state < 0) return;
    FemQor* m = truss();
    const bool solid = m->numDimensions() == 3;
    const int dofs = solid ? 3 : 2;
    const bool hasLoads = joint->forces_.rows() > state;
    double d[3] = {0, 0, 0};
    double p2 = 0;
    // Only free components enter the arrow. A load on a restrained component goes straight into
    // the support and is left out, so a joint loaded purely that way ends with p = 0.
    for (int k = 0; k < dofs && hasLoads; ++k) {
        if (k >= joint->forces_[state].size() || restrainedAt(joint, state, k)) continue;
        d[k] = joint->forces_[state][k];
        p2 += d[k] * d[k];
    }
    const double p = std::sqrt(p2);
    if (freeLoadMax_ == 0) freeLoadMax_ = 1;
    // A joint without a free load gets no arrow at all, rather than a tiny one pointing up.
    if (p == 0) return;
    const double offset = jointDrawn(joint, state) ? joint->drawRadius_ : 0;
    // freeLoadMax_ is a single component while p is the length of the whole vector, so the ratio
    // can exceed 1. With free components 3 and 4 and a maximum of 4 it is 5 / 4.
    const double len = (p / freeLoadMax_) * arrowFactor_ * 0.11 * 0.4 * zoom_ * referenceLength();
    if (!solid) d[2] = 0;
    glPushMatrix();
    glColor3d(0.5, 0.5, 0.5);
    glTranslated(coordinate(joint, 0), coordinate(joint, 1), solid ? coordinate(joint, 2) : 0);
    glPushMatrix();
    // Turns local +z against the load, so that the cone's tip, at its lower z end, points along
    // the load. A load (0, -1, 0) gives 90 degrees about (-1, 0, 0), which takes +z to +y.
    glRotated(std::atan2(std::sqrt(d[0] * d[0] + d[1] * d[1]), -d[2]) / degree, d[1], -d[0], 0);
    bool outside;
    if (!solid) {
        outside = direccionNodo(joint, std::atan2(d[1], d[0]));
    } else {
        // In space the largest load component decides. The arrow goes outside when that component
        // points away from the centre of the box, seen from the joint.
        const int k = std::fabs(d[0]) > std::fabs(d[1]) && std::fabs(d[0]) > std::fabs(d[2]) ? 0
                      : std::fabs(d[1]) > std::fabs(d[2])                                 ? 1
                                                                                            : 2;
        const double c = m->boxCentre_.size() > k ? m->boxCentre_[k] : 0;
        outside = (d[k] > 0 && coordinate(joint, k) >= c) || (d[k] < 0 && coordinate(joint, k) < c);
    }
    // The arrow is 0.9 len long, 0.3 for the head and 0.6 for the shaft. Inside, its tip touches
    // the joint's surface and the load pushes against it. Outside, it is moved back by its whole
    // length, so its tail touches the joint and the load pulls.
    glTranslated(0, 0, outside ? -(0.9 * len + offset) : offset);
    GLUquadric* quadric = gluNewQuadric();
    gluCylinder(quadric, 0, 0.16 * len, 0.3 * len, 10, 1);
    glTranslated(0, 0, 0.3 * len);
    gluCylinder(quadric, 0.06 * len, 0.06 * len, 0.6 * len, 10, 1);
    gluDeleteQuadric(quadric);
    glPopMatrix();
    glPopMatrix();
}

// Returns true when the arrow should start at the joint and lead away from it, and false when its
// tip should end there. The caller handles models in space itself, so they get false here.
bool OpenGLFemQor::direccionNodo(NodeQor* joint, double angle) {
    FemQor* m = truss();
    if (m->numDimensions() == 3) return false;
    // A line that starts or ends at the joint decides by its normal there: the load is drawn outside when it
    // points nearer the side away from the line's normal than towards it.
    double nearest = 2 * pi, opposite = 2 * pi;
    for (int i = 0; i < m->lines_.size(); ++i) {
        Line* line = m->lines_[i];
        const int n = line->points_.size();
        if (n < 1) continue;
        double t;
        if (line->points_[0]->node_ == joint)
            t = line->normalR(-1);
        else if (line->points_[n - 1]->node_ == joint)
            t = line->normalR(1) - pi;
        else
            continue;
        t += line->normalLeft_ ? -pi / 2 : pi / 2;
        nearest = std::min(nearest, std::fabs(drawing::wrapAngle(angle - t)));
        opposite = std::min(opposite, std::fabs(drawing::wrapAngle(angle - t - pi)));
    }
    // Both values are still 2 pi when no line ends at the joint, and they are equal when the load
    // runs square to t. In either case the lines can't decide and the box below does.
    if (std::fabs(nearest - opposite) >= 0.001) return nearest > opposite;
    // Otherwise the joint's place in the box of the active joints' points decides.
    double lo[2] = {big, big}, hi[2] = {-big, -big};
    for (int i = 0; i < m->points_.size(); ++i) {
        const Point* pt = m->points_[i];
        if (pt->node_ == nullptr || !pt->node_->active_) continue;
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], pt->coordinates_[k]);
            hi[k] = std::max(hi[k], pt->coordinates_[k]);
        }
    }
    // A box with no extent in a direction, for instance when all active joints lie on one level,
    // takes that direction from the model's limits instead.
    if (hi[0] - lo[0] <= 0) lo[0] = boxMin_[0], hi[0] = boxMax_[0];
    if (hi[1] - lo[1] <= 0) lo[1] = boxMin_[1], hi[1] = boxMax_[1];
    const double w = hi[0] - lo[0], h = hi[1] - lo[1];
    // Position relative to the middle as a fraction of the box, so a joint on the right edge has
    // px = 0.5. The fixed values for a zero extent avoid dividing by zero.
    const double px = w == 0 ? 0.5 : (coordinate(joint, 0) - (lo[0] + hi[0]) / 2) / w;
    const double py = h == 0 ? -0.5 : (coordinate(joint, 1) - (lo[1] + hi[1]) / 2) / h;
    double c = std::cos(angle), s = std::sin(angle);
    // Removes rounding noise, since the cosine of pi / 2 comes out near 6e-17 and not as 0.
    if (std::fabs(c) < 1e-6) c = 0;
    if (std::fabs(s) < 1e-6) s = 0;
    const double qx = px * c, qy = py * s;
    // A positive product means that the load points away from the middle, and the direction with
    // the larger product decides. On the right edge, a load to the right gives qx = 0.5 and goes
    // outside. The margin of 0.02 counts joints close to the middle as inside.
    return std::fabs(qx) > std::fabs(qy) ? qx > 0.02 : qy > 0.02;
}

void OpenGLFemQor::renderBarra(ElementMatrixBarLinkQor* bar) {
    FemQor* m = truss();
    const bool solid = m->numDimensions() == 3;
    const Node* n0 = bar->nodes_[0];
    const Node* n1 = bar->nodes_[1];
    bool same = true;
    for (int k = 0; k < n0->coordinates_.size(); ++k) same = same && coordinate(n0, k) == coordinate(n1, k);
    if (same) return;
    const int kind = bar->exportType_;
    // A dashed line between the end joints: candidates thin, bars of other kinds thick.
    const auto dashed = [&](GLfloat width, GLushort pattern) {
        // Dashed lines have no area to compare with drawAreaMin_, so they disappear as soon as a
        // lower limit is set.
        if (m->drawAreaMin_ != 0) return;
        glLineWidth(width);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(3, pattern);
        glColor3d(0, 0.5, 0);
        glNormal3d(0, 0, 1);
        glBegin(GL_LINES);
        glVertex3d(coordinate(n0, 0), coordinate(n0, 1), solid ? coordinate(n0, 2) : 0);
        glVertex3d(coordinate(n1, 0), coordinate(n1, 1), solid ? coordinate(n1, 2) : 0);
        glEnd();
        glNormal3d(0, 0, -1);
        glDisable(GL_LINE_STIPPLE);
        glLineWidth(1);
    };
    if (kind == -1) {
        dashed(2, 0x7777);
        return;
    }
    if (bar->values_[0] < m->drawAreaMin_) return;
    double d[3] = {coordinate(n1, 0) - coordinate(n0, 0), coordinate(n1, 1) - coordinate(n0, 1),
                   solid ? coordinate(n1, 2) - coordinate(n0, 2) : 0};
    // In a flat view the ends may differ only in a coordinate that isn't shown. An upward unit
    // direction then keeps the rotation axis and the length from being zero.
    if (d[0] == 0 && d[1] == 0 && d[2] == 0) d[1] = 1;
    // Angle between +z and the bar. Turning by it about (-d[1], d[0], 0) lays a cylinder built
    // along +z onto the bar. For d = (3, 0, 0) that is 90 degrees about y, which takes +z to +x.
    // In a flat model the tilt is 90 degrees.
    const double tilt = std::atan2(std::sqrt(d[0] * d[0] + d[1] * d[1]), d[2]) / degree;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double r = barRadius(bar) * radiusFactor_ * std::sqrt(m->drawScale_);
    const double l = referenceLength();
    const double z0 = solid ? coordinate(n0, 2) : 0, z1 = solid ? coordinate(n1, 2) : 0;
    GLUquadric* quadric = gluNewQuadric();
    // A tube this thin could vanish on the screen, so a line is drawn along it as well. Wire-frame
    // mode stops after the line, while the shaded view goes on to draw the tube.
    if (m->wireframe_ || r < l * 0.0005) {
        if (m->results_)
            glColor3dv(barColour(bar));
        else if (m->wireframe_)
            glColor3d(0, 0, 0);
        else
            glColor3d(0.7, 0.7, 0.7);
        glPushMatrix();
        glNormal3d(0, 0, 1);
        glBegin(GL_LINES);
        glVertex3d(coordinate(n0, 0), coordinate(n0, 1), z0);
        glVertex3d(coordinate(n1, 0), coordinate(n1, 1), z1);
        glEnd();
        glNormal3d(0, 0, -1);
        glPopMatrix();
        glPushMatrix();
        glTranslated(coordinate(n0, 0), coordinate(n0, 1), z0);
        glRotated(tilt, -d[1], d[0], 0);
        gluCylinder(quadric, l * 0.0005, l * 0.0005, 0.01, 10, 1);
        glPopMatrix();
        if (m->wireframe_) {
            gluDeleteQuadric(quadric);
            return;
        }
    }
    if (m->barKindsLined_ && kind != -3 && kind != 0 && kind != 3) {
        // Every way out from here on has to delete the quadric, because GLU does not free it by
        // itself.
        gluDeleteQuadric(quadric);
        dashed(8, 0xF1F1);
        return;
    }
    const double r0 = static_cast<const NodeQor*>(n0)->drawRadius_;
    const double r1 = static_cast<const NodeQor*>(n1)->drawRadius_;
    // A bar of half the joint's radius is taken as the one that just fits the joint. A thicker bar
    // gets a taper length at 30 degrees, whose tangent is 0.577. With r = 1 and r0 = 1.5, rho0 is
    // 0.75 and c0 is 0.25 / 0.577, about 0.433.
    const double rho0 = r0 == 0 ? r : 0.5 * r0, rho1 = r1 == 0 ? r : 0.5 * r1;
    double c0 = r > rho0 && rho0 > 0 ? (r - rho0) / 0.5773502691896257 : 0;
    double c1 = r > rho1 && rho1 > 0 ? (r - rho1) / 0.5773502691896257 : 0;
    if (c0 < 0.002 * length) c0 = 0;
    if (c1 < 0.002 * length) c1 = 0;
    // A tube of radius r0 / 2 meets a sphere of radius r0 at sqrt(r0² - r0² / 4) = 0.866 r0 from
    // its centre, so the tube starts there. If the two joints together would use up the whole bar,
    // the offsets are dropped and the tube runs from centre to centre.
    double o0 = 0.8660254037844386 * r0, o1 = 0.8660254037844386 * r1;
    if (o0 + o1 > length) o0 = o1 = 0;
    // Without a drawn joint there is nothing to hide a gap, so the tube reaches the joint's
    // centre.
    if (!jointDrawn(n0, 1)) o0 = c0 = 0;
    if (!jointDrawn(n1, 1)) o1 = c1 = 0;
    if (m->results_)
        glColor3dv(barColour(bar));
    else
        glColor3d(0.7, 0.7, 0.7);
    glPushMatrix();
    glTranslated(coordinate(n0, 0), coordinate(n0, 1), z0);
    glRotated(tilt, -d[1], d[0], 0);
    glTranslated(0, 0, o0);
    // The taper lengths cancel out as long as they fit, leaving the length between the two joint
    // surfaces. With length 10 and r0 = r1 = 1.5 that is 10 - 2.598 = 7.402. The max keeps the
    // first part from turning negative on short bars.
    gluCylinder(quadric, r, r, std::max(0.0, length - o0 - o1 - c0 - c1) + c0 + c1, 10, 1);
    glPopMatrix();
    gluDeleteQuadric(quadric);
}

// Fills the stress range from the active bars and copies it to valueMin_ and valueMax_. The steps
// below widen a narrow or one-sided range.
void OpenGLFemQor::calcularValoresMinMax() {
    FemQor* m = truss();
    stressMin_ = big;
    stressMax_ = -big;
    for (int i = 0; i < m->elements_.size(); ++i) {
        auto* bar = dynamic_cast<ElementMatrixBarLinkQor*>(m->elements_[i]);
        if (bar == nullptr || !bar->active_) continue;
        const double s = bar->values_[0] > m->activeAreaMax_ * 1e-5 ? barStress(bar) : 0.0;
        stressMin_ = std::min(stressMin_, s);
        stressMax_ = std::max(stressMax_, s);
    }
    // Nearly equal stresses would give a range without width, so 0 is taken in as the other end.
    if (stressMax_ - stressMin_ < 1e-6) {
        if (stressMax_ > 0)
            stressMin_ = 0;
        else
            stressMax_ = 0;
    }
    // A range that ends at 0 is mirrored. If every bar has stress 5, the step above gives 0 to 5
    // and this one -5 to 5.
    if (stressMin_ == 0 && stressMax_ == 0) {
        stressMin_ = -1;
        stressMax_ = 1;
    } else if (stressMin_ == 0 && stressMax_ > 0) {
        stressMin_ = -stressMax_;
    } else if (stressMin_ < 0 && stressMax_ == 0) {
        stressMax_ = -stressMin_;
    }
    if (m->materials_.size() > 0) {
        if (const auto* mat = dynamic_cast<const MaterialQor*>(m->materials_[0])) {
            // The range also covers the limits of the first material. With limits of 20 both ways,
            // the -5 to 5 above becomes -20 to 20, so low stresses don't take the colours at the
            // ends of the range.
            stressMin_ = std::min(stressMin_, -mat->stressCompression_);
            stressMax_ = std::max(stressMax_, mat->stressTension_);
        }
    }
    valueMin_ = stressMin_;
    valueMax_ = stressMax_;
}

// Interpolates between the opposite corners in rows 0 and 2 of domain_, with i counting rows in y
// and j columns in x. For corners (0, 0) and (10, 5), gridX_ = 20 and gridY_ = 10, the point i =
// 4, j = 3 is (1.5, 2). The domain needs three rows and both grid counts must be above 0.
void OpenGLFemQor::gridPoint(int i, int j, double& x, double& y) const {
    const Matrix<double>& d = truss()->domain_;
    x = d[0][0] + (d[2][0] - d[0][0]) * j / truss()->gridX_;
    y = d[0][1] + (d[2][1] - d[0][1]) * i / truss()->gridY_;
}

void OpenGLFemQor::render(bool picking) {
    FemQor* m = truss();
    if (picking) {
        glInitNames();
        // glLoadName replaces the top of the name stack and is an error on an empty one, so one
        // entry is pushed first.
        glPushName(0);
        sceneTransform();
        if (m != nullptr && m->domain_.rows() > 2 && m->gridX_ > 0 && m->gridY_ > 0)
            for (int i = 0; i <= m->gridY_; ++i)
                for (int j = 0; j <= m->gridX_; ++j) {
                    double x, y;
                    gridPoint(i, j, x, y);
                    // Numbers the points row by row. With gridX_ = 20 a row has 21 points, so i =
                    // 4, j = 3 gets 87. Names can't be changed between glBegin and glEnd, which is
                    // why each point has its own pair.
                    glLoadName(j + i * (m->gridX_ + 1));
                    glBegin(GL_POINTS);
                    glVertex2d(x, y);
                    glEnd();
                }
        glPopMatrix();
        return;
    }
    // A true result means that there is no model, and nothing is drawn. The call has to come first
    // because the arrows below use the box and the load maxima it sets.
    if (calculateLimits()) return;
    renderNumbering();
    if (m->wireframe_) {
        renderSupports();
        renderLoadsPoints();
        renderLoadsLines();
    }
    renderOptimization();
    renderTitle(false);
    renderDomain();
}

// Takes the box from the domain if there is one, else from the points, else from a fixed unit
// range. Then it collects the largest loads over the basic states. Returns true only when there is
// no model.
bool OpenGLFemQor::calculateLimits() {
    FemQor* m = truss();
    if (m == nullptr) return true;
    const int dims = std::min(m->numDimensions(), 3);
    if (m->domain_.rows() > 0) {
        for (int k = 0; k < 3; ++k) {
            const bool used = k < dims;
            // Unused directions are set to 0, so a flat model doesn't keep the huge start values
            // in z.
            boxMin_[k] = used ? big : 0;
            boxMax_[k] = used ? -big : 0;
        }
        for (int r = 0; r < m->domain_.rows(); ++r)
            for (int k = 0; k < dims && k < m->domain_[r].size(); ++k) {
                boxMin_[k] = std::min(boxMin_[k], m->domain_[r][k]);
                boxMax_[k] = std::max(boxMax_[k], m->domain_[r][k]);
            }
    } else if (m->points_.size() > 0) {
        for (int k = 0; k < dims; ++k) {
            boxMin_[k] = big;
            boxMax_[k] = -big;
        }
        for (int i = 0; i < m->points_.size(); ++i)
            for (int k = 0; k < dims && k < m->points_[i]->coordinates_.size(); ++k) {
                boxMin_[k] = std::min(boxMin_[k], m->points_[i]->coordinates_[k]);
                boxMax_[k] = std::max(boxMax_[k], m->points_[i]->coordinates_[k]);
            }
        bool single = boxMin_[0] == boxMax_[0] && boxMin_[1] == boxMax_[1];
        if (dims == 3) single = single && boxMin_[2] == boxMax_[2];
        // A single place has no extent to scale by, so the box is widened to 10 units in x.
        if (single) {
            boxMin_[0] -= 5;
            boxMax_[0] += 5;
        }
    } else {
        boxMin_[0] = -1, boxMin_[1] = 0, boxMin_[2] = 0;
        boxMax_[0] = 1, boxMax_[1] = 0, boxMax_[2] = 0;
    }
    marginX_ = 0.15;
    marginY_ = 0.2;
    resize(0, 0);
    forcePointMax_ = momentPointMax_ = loadLineMax_ = loadDistributedMax_ = 0;
    // Combinations are counted in numStates_ but are left out here, so the maxima come from the
    // states before them.
    const int states = m->numStates_ - m->combinations_.rows();
    const bool withElements = m->elements_.size() > 0;
    for (int s = 0; s < states; ++s) {
        for (int i = 0; i < m->points_.size(); ++i) {
            const Point* p = m->points_[i];
            if (p->globalLoads_.rows() <= s) continue;
            const Vector<double>& row = p->globalLoads_[s];
            for (int k = 0; k < dims && k < row.size(); ++k) forcePointMax_ = std::max(forcePointMax_, std::fabs(row[k]));
        }
        // The lines' loads: a punctual slot holds its components and then its distance along the line; a
        // distributed slot one row per component and then its start and end distances.
        for (int j = 0; j < m->lines_.size(); ++j) {
            const Line* line = m->lines_[j];
            for (const Matrix<Vector<double>>* table : {&line->loadsGlobal_, &line->loadsLocal_}) {
                if (s >= table->rows()) continue;
                for (int k = 0; k < 50 && k < (*table)[s].size(); ++k) {
                    const Vector<double>& slot = (*table)[s][k];
                    // The test c + 1 < slot.size() keeps the last entry, the distance, from being
                    // read as a load. A slot of three values gives two components and a slot of
                    // two gives one.
                    for (int c = 0; c < 2 && c + 1 < slot.size(); ++c)
                        loadLineMax_ = std::max(loadLineMax_, std::fabs(slot[c]));
                }
            }
            for (const Matrix<Matrix<double>>* table : {&line->distributedGlobal_, &line->distributedLocal_}) {
                if (s >= table->rows()) continue;
                for (int k = 0; k < 50 && k < (*table)[s].size(); ++k) {
                    const Matrix<double>& slot = (*table)[s][k];
                    // With elements the first row is the distributed maximum's and the second the line's;
                    // without them the first row is the line's.
                    const int rows = std::min(withElements ? 2 : 1, slot.rows() - 2);
                    for (int r = 0; r < rows; ++r) {
                        double& largest = withElements && r == 0 ? loadDistributedMax_ : loadLineMax_;
                        for (int c = 0; c < slot[r].size(); ++c) largest = std::max(largest, std::fabs(slot[r][c]));
                    }
                }
            }
        }
    }
    return false;
}

void OpenGLFemQor::renderDomain() {
    FemQor* m = truss();
    if (m->gridShown_ == 0 || m->method_ == 0) return;
    // renderLines sets up and removes its own scene transform, so it is called before the one
    // below and not inside it.
    if (m->nodeElementKind_ != 0) renderLines();
    sceneTransform();
    if (m->numDimensions() != 3 && m->domain_.rows() > 2 && m->gridX_ > 0 && m->gridY_ > 0) {
        const Matrix<double>& d = m->domain_;
        const double x0 = d[0][0], y0 = d[0][1], x2 = d[2][0], y2 = d[2][1];
        // Distance of the four extra points from the domain's edges. They mark the middle of each
        // side just outside the grid.
        const double mark = 0.003 * (std::fabs(x2 - x0) + std::fabs(y2 - y0));
        const double xm = (x0 + x2) / 2, ym = (y0 + y2) / 2;
        glColor3d(0, 0, 0);
        glBegin(GL_POINTS);
        for (int i = 0; i <= m->gridY_; ++i)
            for (int j = 0; j <= m->gridX_; ++j) {
                double x, y;
                gridPoint(i, j, x, y);
                glVertex2d(x, y);
            }
        glVertex2d(x0 - mark, ym);
        glVertex2d(x2 + mark, ym);
        glVertex2d(xm, y0 - mark);
        glVertex2d(xm, y2 + mark);
        glEnd();
        glPushMatrix();
        glColor3d(0, 0, 0);
        makeFont(static_cast<int>(std::lround(12 * textScale_)), 400);
        renderText("X", x2 + 0.012 * viewWidth_, y0 - 0.027 * viewHeight_, 0, 0, 0, 0);
        renderText("Y", x0 - 0.018 * viewWidth_, y2 + 0.017 * viewHeight_, 0, 0, 0, 0);
        glFlush();
        deleteFont();
        glPopMatrix();
    }
    glPopMatrix();
}

void OpenGLFemQor::renderLines() {
    FemQor* m = truss();
    const double l = referenceLength();
    sceneTransform();
    glColor3d(0, 0, 0);
    Vector<double> c;
    for (int i = 0; i < m->lines_.size(); ++i) {
        Line* line = m->lines_[i];
        const bool straight = line->points_.size() == 2;
        bool stippled = false, wide = false;
        if (m->method_ == 0) {
            if (line->elementType_ != 0 && line->elements_.size() == 0) {
                wide = true;
                glLineWidth(2);
            } else if (line->elements_.size() > 0) {
                stippled = true;
            }
        } else {
            // A straight line along one of the border limits is the domain edge itself.
            if (straight && m->borderLower_.size() > 1 && m->borderUpper_.size() > 1) {
                const Vector<double>& a = line->points_[0]->coordinates_;
                const Vector<double>& b = line->points_[1]->coordinates_;
                bool along = false;
                // Both ends must share the coordinate and it must equal a limit. With a lower
                // limit of (0, 0), a line from (0, 1) to (0, 4) lies on the edge and is skipped.
                for (int k = 0; k < 2; ++k)
                    along = along || (a[k] == b[k] && (a[k] == m->borderLower_[k] || a[k] == m->borderUpper_[k]));
                if (along) continue;
            }
            stippled = true;
        }
        if (stippled) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(3, 0x7777);
            if (m->gridShown_ >= 2) glLineWidth(static_cast<GLfloat>(m->gridShown_));
        }
        int n = 1;
        if (!straight) {
            // Curved lines get chords in proportion to their length, between 5 and 200. A curve a
            // tenth of the reference length gets 20, and one of a hundredth would get 2 and is
            // raised to 5. A straight line needs just one.
            n = std::min(200, static_cast<int>(std::lround(200 * line->lengthR(1) / l)));
            if (n <= 4) n = 5;
        }
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= n; ++k) {
            // The line's parameter runs from -1 at its first point to 1 at its last, so k = 0 and
            // k = n hit both ends exactly.
            line->coordinatesR(2.0 * k / n - 1, c);
            glVertex3d(c[0], c.size() > 1 ? c[1] : 0, c.size() > 2 ? c[2] : 0);
        }
        glEnd();
        // Stipple and width are global OpenGL state and would otherwise carry over to whatever is
        // drawn next.
        if (m->method_ != 0 || stippled) glDisable(GL_LINE_STIPPLE);
        if (m->method_ != 0 || wide || stippled) glLineWidth(1);
    }
    glPopMatrix();
    glFlush();
}

// Tries a growing pick window and stops at the first hit, so a point close to the position wins
// over one further away. Returns -1 if even the largest window, size 49, finds nothing.
int OpenGLFemQor::pointSelection(int x, int y) {
    int names[1024];
    for (int size = 1; size <= 49; ++size) {
        selection(x, y, size, names);
        if (names[0] >= 0) return names[0];
    }
    return -1;
}

bool OpenGLFemQor::pointClosest(int x, int y, double& pointX, double& pointY) {
    const int n = pointSelection(x, y);
    if (n < 0) return false;
    const int columns = truss()->gridX_ + 1;
    // Reverses the numbering used in render. With 21 columns, 87 gives row 4 and column 3. When
    // nothing was hit, the function has already returned and pointX and pointY are unchanged.
    gridPoint(n / columns, n % columns, pointX, pointY);
    return true;
}

// The library-path layers below serve the wire-frame drawing only.

void OpenGLFemQor::renderSupports(int state) {
    FemQor* m = truss();
    if ((drawFlags_ & 4) == 0 || m->elements_.size() == 0) return;
    glPushMatrix();
    if (m->gridShown_ >= 2) glLineWidth(static_cast<GLfloat>(m->gridShown_));
    for (int i = 0; i < m->points_.size(); ++i) {
        Point* p = m->points_[i];
        if (p->restrained_.rows() > state && p->restrained_[state].size() > 0) renderSupportPoint(p, state);
    }
    glLineWidth(1);
    glPopMatrix();
}

void OpenGLFemQor::renderLoadsPoints(int state, double scale) {
    FemQor* m = truss();
    if ((drawFlags_ & 8) == 0) return;
    glPushMatrix();
    if (m->gridShown_ >= 2) glLineWidth(static_cast<GLfloat>(m->gridShown_ + 2));
    glColor3d(1, 0, 0);
    for (int i = 0; i < m->points_.size(); ++i) {
        Point* p = m->points_[i];
        if (p->globalLoads_.rows() > state && p->globalLoads_[state].size() > 0) renderLoadPoint(p, state, scale);
    }
    glLineWidth(1);
    glPopMatrix();
}

void OpenGLFemQor::renderLoadPoint(Point* point, int state, double scale) {
    if (point->globalLoads_.rows() <= state) return;
    const Vector<double>& row = point->globalLoads_[state];
    const double fx = row.size() > 0 ? scale * row[0] : 0, fy = row.size() > 1 ? scale * row[1] : 0;
    // Loads without an x or y part have no direction in the plane. Leaving here also keeps a state
    // without such loads from reaching the division by forcePointMax_.
    if (fx == 0 && fy == 0) return;
    glLineWidth(2);
    // The larger component sets the length, measured against the maximum from calculateLimits.
    // With scale 1, a load (3, 4) and a maximum of 4 give the full length, 0.11 times the
    // reference length times arrowFactor_.
    const double length = arrowFactor_ * 0.11 * referenceLength() * std::max(std::fabs(fx), std::fabs(fy)) / forcePointMax_;
    const double a = std::atan2(fy, fx);
    bool restrained = false;
    if (point->restrained_.rows() > state)
        for (int k = 0; k < point->restrained_[state].size(); ++k) restrained = restrained || point->restrained_[state][k];
    const bool solid = truss()->numDimensions() == 3;
    const double x = point->coordinates_[0], y = point->coordinates_[1];
    const double z = solid && point->coordinates_.size() > 2 ? point->coordinates_[2] : 0;
    // At a restrained point, or where directionPoint returns false, both the length's sign and the
    // angle are reversed. Elsewhere the arrow is passed with the load's own angle.
    if (restrained || !directionPoint(point, a, false))
        renderArrow(x, y, z, -length, 0, a + pi, 1, nullptr);
    else
        renderArrow(x, y, z, length, 0, a, 1, nullptr);
    glLineWidth(1);
}

void OpenGLFemQor::renderLoadsLines(int, double) {}
void OpenGLFemQor::renderSupportLine(Line*, int) {}

}  // namespace kelo
