#include "truss/MaterialQor.h"

#include "kelo/model/Undefined.h"

namespace kelo {

MaterialQor::MaterialQor()
    : youngCompression_(Undefined::real_),
      densityCompression_(Undefined::real_),
      stressTension_(Undefined::real_),
      stressCompression_(Undefined::real_) {}

MaterialQor::MaterialQor(const MaterialQor& other)
    : Material(other),
      youngCompression_(other.youngCompression_),
      densityCompression_(other.densityCompression_),
      stressTension_(other.stressTension_),
      stressCompression_(other.stressCompression_) {}

MaterialQor& MaterialQor::operator=(const MaterialQor& other) {
    Material::operator=(other);
    youngCompression_ = other.youngCompression_;
    densityCompression_ = other.densityCompression_;
    stressTension_ = other.stressTension_;
    stressCompression_ = other.stressCompression_;
    return *this;
}

MaterialQor::~MaterialQor() = default;

}  // namespace kelo
