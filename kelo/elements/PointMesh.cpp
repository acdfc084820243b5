// The members of kelo::Point that create or load its point-mass element live with the element library, so
// that the model entities never need the elements at link time.
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

void Point::mesh(int loadStates) {
    if (type_ != 1) throw Error("Error en datos: Punto [", id_, "] con tipo de elemento incorrecto", 3, nullptr);
    const int d = coordinates_.size();
    meshNode(d, d, loadStates, 0);
    if (type_ == 1) massElement_ = new ElementMatrixMass(d, loadStates);
    massElement_->material_ = material_;
    for (int i = 0; i < massElement_->nodes_.size(); ++i) massElement_->nodes_[i] = node_;
    massElement_->fullMatrices(false);
}

void Point::applyLoad(int state) {
    if (state < globalLoads_.rows() && globalLoads_[state].size() > 0) {
        if (!node_) throw Error("Error en datos: Punto no mallado [", id_, "] con carga global", 3, nullptr);
        const Vector<double>& load = globalLoads_[state];
        Vector<double>& forces = node_->forces_[state];
        // A load row may not hold more components than the node has.
        if (load.size() > forces.size())
            throw Error("Error en datos: Punto [", id_, "] con carga global no válida", 3, nullptr);
        for (int i = 0; i < load.size(); ++i) forces[i] += load[i];
    }
    if (state < accelerations_.rows() && accelerations_[state].size() > 0) {
        if (!massElement_) throw Error("Error en datos: Punto no mallado [", id_, "] con aceleración", 3, nullptr);
        const int d = coordinates_.size();
        const Vector<double>& acceleration = accelerations_[state];
        if (acceleration.size() < d)
            throw Error("Error en datos: Punto [", id_, "] con aceleración no válida", 3, nullptr);
        MatrixProf<double>& body = massElement_->bodyForces_;
        if (body.rows() <= state) body.resize(state + 1);
        if (body[state].size() < d) body[state].resize(d, 0.0);
        for (int i = 0; i < d; ++i) body[state][i] += acceleration[i];
    }
}

}  // namespace kelo
