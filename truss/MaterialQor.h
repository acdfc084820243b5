#pragma once

#include "kelo/model/Material.h"

namespace kelo {

// The truss material: the base material's Young's modulus and density are the tension values; the
// compression values and the two allowable stresses are added here. Each is -2147483647.0 until given.
class MaterialQor : public Material {
public:
    double youngCompression_;    // second value of YOUNG; the computations use the base modulus
    double densityCompression_;  // density charged for a bar in compression
    double stressTension_;       // allowable stress in tension
    double stressCompression_;   // allowable stress in compression, as a positive number

    MaterialQor();
    MaterialQor(const MaterialQor& other);
    MaterialQor& operator=(const MaterialQor& other);
    ~MaterialQor() override;
};

}  // namespace kelo
