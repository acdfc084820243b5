#pragma once

#include <string>

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {

// The constants of one material of the model, each of which may be left undefined (-2147483647.0), and the
// built-in library of twenty named materials (Young's modulus [Pa], Poisson's ratio, density [kg/m3],
// thermal expansion [1/K]) looked up by name. The model owns its materials; elements and points refer to them.
class Material {
public:
    int id_;
    char label_[16];      // a 16-byte text copied with the material; NUL-terminated within its 16 bytes
    double young_;
    double poisson_;
    double density_;
    double expansion_;
    double conductivity_;

    // The library, read-only. It is built on first use (material() builds it whatever the link order); these
    // two references are bound when the program starts, before main.
    static const Vector<const char*>& names_;      // the 20 names (Latin-1)
    static const Matrix<double>& properties_;      // 20 x 4: E, nu, density, expansion

    Material();
    Material(const Material& other);
    Material& operator=(const Material& other);
    virtual ~Material();

    // Writes text into label_, cut to 15 bytes so that the field always ends with its NUL.
    void setLabel(const std::string& text);

    // The first library row whose name the vocabulary matches with `name` (Spanish or English, abbreviated,
    // without accents as the keyword matching allows): values becomes its four numbers and the result is
    // true. Without a match the result is false and values is left as it was.
    static bool material(std::string name, Vector<double>& values);

private:
    struct Library {
        Vector<const char*> names;
        Matrix<double> properties;
        Library();
    };
    static Library& library();
};

}  // namespace kelo
