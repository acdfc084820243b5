#include "kelo/analysis/Fem.h"

namespace kelo {

Fem::Fem() = default;

Fem::~Fem() = default;

void Fem::clear() { clearInput(); }

}  // namespace kelo
