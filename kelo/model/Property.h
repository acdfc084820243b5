#pragma once

#include <string>

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {

template <class T>
class Expression;

// The cross-section of the bars of a model: identifier, name, section values (area first, then the second
// moment of area and whatever the element type needs), the link to the model's expression evaluator when a
// value was given by an expression, and a drawing outline. Beside it lives the catalogue of 251 standard
// steel sections: names, area and second moment of area, and six dimensions each, in metres.
class Property {
public:
    int id_;
    bool expression_;                 // some value was given by an expression with parameters
    char name_[16];                   // NUL-terminated, at most 15 characters
    Vector<double> values_;           // [0] area (m2), [1] second moment of area (m4), ...
    Expression<double>* evaluator_;   // the model's evaluator (not owned); set together with expression_
    Matrix<double> outline_;          // drawing outline, one (x, y) row per point

    // The catalogue, built before first use whatever the link order, read-only afterwards. Row i of each
    // table describes the same section.
    static const Vector<const char*>& names_;     // 251 names
    static const Matrix<double>& properties_;     // 251 x 2: area, second moment of area
    static const Matrix<double>& dimensions_;     // 251 x 6: the series' dimensions

    Property();
    Property(const Property& other);
    Property& operator=(const Property& other);

    // Writes text into name_, cut to 15 bytes so that the field always ends with its NUL.
    void setName(const std::string& text);

    // The two values (area, second moment of area) of a catalogue section (exact, case-sensitive name) or of
    // a solid circular bar "C" followed by its diameter in millimetres (1 to 10000): values becomes exactly
    // those two and the result is true. Otherwise false, and values is left as it was.
    static bool profile(std::string name, Vector<double>& values);

private:
    struct Catalogue {
        Vector<const char*> names;
        Matrix<double> properties;
        Matrix<double> dimensions;
        Catalogue();
    };
    static Catalogue& catalogue();
};

inline const Vector<const char*>& Property::names_ = Property::catalogue().names;
inline const Matrix<double>& Property::properties_ = Property::catalogue().properties;
inline const Matrix<double>& Property::dimensions_ = Property::catalogue().dimensions;

}  // namespace kelo
