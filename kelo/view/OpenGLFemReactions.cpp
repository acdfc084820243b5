// Support reactions as red dashed arrows at the restrained nodes.
#include <GL/gl.h>

#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

using drawing::pi;

namespace {
bool restrainedIn(const Node* node, int state, int k) {
    for (int s : {0, state})
        if (s >= 0 && s < node->restrained_.rows() && rows::flag(node->restrained_[s], k)) return true;
    return false;
}
}  // namespace

void OpenGLFem::renderReactions(int state, double weight) {
    if ((drawFlags_ & 0x40) == 0) return;
    glPushMatrix();
    glColor3d(1, 0, 0);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(3, 0x7777);
    for (int i = 0; i < model_->nodes_.size(); ++i) {
        Node* node = model_->nodes_[i];
        if (!rows::has(node->forces_, state)) continue;
        const int dofs = node->restrained_.rows() > 0 ? node->restrained_[0].size() : 0;
        bool restrained = false;
        for (int k = 0; k < dofs && !restrained; ++k) restrained = restrainedIn(node, state, k);
        if (restrained) renderReaction(node, state, weight);
    }
    glDisable(GL_LINE_STIPPLE);
    glPopMatrix();
}

void OpenGLFem::renderReaction(Node* node, int state, double weight) {
    double theta = 0;
    if (rows::has(node->angles_, 0)) theta += node->angles_[0][0];
    if (rows::has(node->angles_, state)) theta += node->angles_[state][0];
    const double c = std::cos(theta), s = std::sin(theta);
    const bool cCounts = c != 0 && std::fabs(c) >= 1e-6, sCounts = s != 0 && std::fabs(s) >= 1e-6;
    const bool rx = restrainedIn(node, state, 0), ry = restrainedIn(node, state, 1), rr = restrainedIn(node, state, 2);
    const double tolerance = model_->isThereField() ? 1e-12 : 1e-6;
    const Vector<double>& R = node->forces_[state];
    const auto component = [&R, tolerance](int k) {
        const double v = rows::at(R, k);
        return std::fabs(v) < tolerance ? 0.0 : v;
    };
    const double fx = (rx && cCounts) || (ry && sCounts) ? component(0) * weight : 0;
    const double fy = (rx && sCounts) || (ry && cCounts) ? component(1) * weight : 0;
    const double mz = R.size() >= 3 && rr ? component(2) * weight : 0;
    const double M = referenceLength();
    const double x = rows::at(node->coordinates_, 0), y = rows::at(node->coordinates_, 1);
    if (fx != 0 || fy != 0) {
        double length = std::sqrt(fx * fx + fy * fy) / forcePointMax_ * 0.11 * arrowFactor_ * M;
        double a = std::atan2(fy, fx);
        // The arrow ends at the node when its direction points into the structure.
        if (!directionNode(node, a, false)) {
            length = -length;
            a += pi;
        }
        renderArrow(x, y, 0, length, 0, a, 1.0, nullptr);
    }
    if (mz != 0) {
        const double r = std::fabs(mz) / momentPointMax_ * 0.07 * arrowFactor_ * M;
        const double z = solid() ? rows::at(node->coordinates_, 2) : 0;
        if (mz > 0)
            renderArrow(x, y, z, 0.5 * r, 0, -pi / 2, pi, 1.5, nullptr);
        else
            renderArrow(x, y, z, -0.5 * r, 0, 0, 4.71238898038469, 1.5, nullptr);
    }
}

bool OpenGLFem::directionNode(Node* node, double angle, bool preferRight) {
    double A = 2 * pi, B = 2 * pi;
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        if (line->elementType_ < 2 || line->elementType_ > 13 || line->points_.size() < 1) continue;
        double d;
        if (line->points_[0]->node_ == node)
            d = line->normalR(-1);
        else if (line->points_[line->points_.size() - 1]->node_ == node)
            d = line->normalR(1) - pi;
        else
            continue;
        d += line->normalLeft_ ? -pi / 2 : pi / 2;
        const double e = drawing::wrapAngle(angle - d);
        A = std::min(A, std::fabs(e));
        B = std::min(B, std::fabs(drawing::wrapAngle(std::fabs(e) - pi)));
    }
    if (std::fabs(A - B) >= 0.001) return A > B;
    if (preferRight) return std::cos(angle) > 0;
    const double W = boxMax_[0] - boxMin_[0], H = boxMax_[1] - boxMin_[1];
    double fx = W == 0 ? 0.5 : (rows::at(node->coordinates_, 0) - (boxMin_[0] + boxMax_[0]) / 2) / W;
    double fy = H == 0 ? -0.5 : (rows::at(node->coordinates_, 1) - (boxMin_[1] + boxMax_[1]) / 2) / H;
    const double c = std::cos(angle), s = std::sin(angle);
    fx *= std::fabs(c) < 1e-6 ? 0 : c;
    fy *= std::fabs(s) < 1e-6 ? 0 : s;
    return std::fabs(fy) < std::fabs(fx) ? fx > 0 : fy > 0;
}

}  // namespace kelo
