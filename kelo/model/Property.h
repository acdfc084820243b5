#pragma once

#include <array>
#include <string>
#include <vector>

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

    // Builds outline_ from the name: a catalogue section from its dimensions; a name beginning "CI" (a solid
    // circle, from the area) or "RE" (a solid rectangle, from the area and the second moment). A name that
    // is "C" and one positive number is first renamed "CIRCULAR". Any other name leaves outline_ as it was.
    // The outline is one (x, y) row per point in the section's local axes: x along the width, y along the
    // height, origin at the centroid, metres; every loop closed and counter-clockwise; a tube holds its outer
    // loop first and then its inner one, each of half the rows.
    void calculateProperties();

    // A closed counter-clockwise polygon of points (x, y) in a section's local axes, as outline_ gives them.
    using Polygon = std::vector<std::array<double, 2>>;

    // The outline of a section as polygons, for drawing it: one for a solid section, the outer and then the
    // inner contour for a tube; none when the name gives no outline. `name` is a catalogue name, "C" and a
    // diameter in millimetres, or a name beginning "CI" or "RE" whose area and second moment are values[0]
    // and values[1] (a circle needs only the area).
    static std::vector<Polygon> outlinePolygons(const std::string& name, const Vector<double>& values = Vector<double>());

private:
    // text is "C" followed by one number and nothing else, its first character a digit: number is set.
    static bool diameterName(const char* text, double& number);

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
