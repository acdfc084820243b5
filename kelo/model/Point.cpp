#include "kelo/model/Point.h"

#include <cmath>

#include "kelo/core/Error.h"
#include "kelo/model/Node.h"
#include "kelo/model/Property.h"
#include "kelo/model/TableCopy.h"
#include "kelo/model/Undefined.h"

namespace kelo {

Point::Point()
    : id_(Undefined::integer_),
      type_(0),
      meshSize_(Undefined::real_),
      allLinkEnd_(false),
      material_(nullptr),
      property_(nullptr),
      node_(nullptr),
      massElement_(nullptr) {}

Point::Point(const Point& other) : Point() { *this = other; }

Point& Point::operator=(const Point& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    type_ = other.type_;
    meshSize_ = other.meshSize_;
    allLinkEnd_ = other.allLinkEnd_;
    material_ = other.material_;
    property_ = other.property_;
    coordinates_ = other.coordinates_;
    TableCopy::rows(imposed_, other.imposed_);
    TableCopy::rows(restrained_, other.restrained_);
    TableCopy::rows(angles_, other.angles_);
    TableCopy::rows(globalLoads_, other.globalLoads_);
    TableCopy::rows(accelerations_, other.accelerations_);
    node_ = other.node_;
    massElement_ = other.massElement_;
    return *this;
}

Point::~Point() = default;

void Point::meshNode(int dofsPerNode, int relations, int loadStates, int values) {
    if (!node_) {
        int d = coordinates_.size();
        node_ = new Node(d, dofsPerNode, relations, loadStates, values);
        for (int i = 0; i < d; ++i) node_->coordinates_[i] = coordinates_[i];
    }
    if (property_) node_->values_ = property_->values_;
}

namespace {

bool flag(const MatrixProf<bool>& table, int state, int component) {
    return state < table.rows() && component < table[state].size() && table[state][component];
}

}  // namespace

void Point::imposeDisplacement(int state) {
    const int s = state;
    if (s < imposed_.rows() && imposed_[s].size() > 0) {
        if (!node_) throw Error("Error en datos: Punto no mallado [", id_, "] con desplazamiento global", 3, nullptr);
        bool any = false;
        if (s < restrained_.rows()) {
            const Vector<bool>& row = restrained_[s];
            // Every restrained component must exist at the node and have its imposed value.
            for (int j = 0; j < row.size(); ++j) {
                if (!row[j]) continue;
                if (j >= node_->restrained_[s].size() || j >= imposed_[s].size())
                    throw Error("Error en datos: Punto [", id_, "] con desplazamiento global no válido", 3, nullptr);
                any = true;
            }
        }
        if (any) {
            Vector<bool>& flags = node_->restrained_[s];
            Vector<double>& value = node_->displacements_[s];
            if (node_->dofNumbers_.size() >= 2) {
                // A skew support met again in another direction: bring the value already imposed into the
                // direction of this point's restraint.
                double a = 0.0;
                if (s < node_->angles_.rows() && node_->angles_[s].size() > 0) {
                    double own = s < angles_.rows() && angles_[s].size() > 0 ? angles_[s][0] : 0.0;
                    a = node_->angles_[s][0] - own;
                }
                double sn = std::sin(a), cs = std::cos(a);
                bool r0 = flag(restrained_, s, 0), r1 = flag(restrained_, s, 1);
                if (r1 && !r0) {
                    if ((flags[0] && std::fabs(cs) > 1e-6) || (flags[1] && std::fabs(sn) > 1e-6)) {
                        value[0] = cs * value[0] - sn * value[1];
                        flags[0] = true;
                    }
                } else if (r0 && !r1) {
                    if ((flags[0] && std::fabs(sn) > 1e-6) || (flags[1] && std::fabs(cs) > 1e-6)) {
                        value[1] = sn * value[0] + cs * value[1];
                        flags[1] = true;
                    }
                }
            }
            const Vector<bool>& row = restrained_[s];
            for (int j = 0; j < row.size(); ++j) {
                if (!row[j]) continue;
                value[j] = imposed_[s][j];
                flags[j] = true;
                if (node_->angles_.rows() <= s) node_->angles_.resize(s + 1);
                // A state without an angle row has no skew support: its row stays empty.
                if (s < angles_.rows()) node_->angles_[s] = angles_[s];
                else node_->angles_[s].resize(0);
            }
        }
    }
    if (allLinkEnd_ && node_) {
        Vector<bool>& flags = node_->restrained_[s];
        Vector<double>& value = node_->displacements_[s];
        if (coordinates_.size() == 3) {
            for (int j = 3; j < 6 && j < flags.size(); ++j) {
                value[j] = 0.0;
                flags[j] = true;
            }
        } else if (flags.size() > 2) {
            value[2] = 0.0;
            flags[2] = true;
        }
    }
}

}  // namespace kelo
