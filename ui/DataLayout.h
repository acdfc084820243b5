#pragma once

// The layout the window keeps of a truss: its joint table and parameters, what it takes of them from a model
// read from a data file, and the data text it writes of them. Free of Qt, so that the tools that run a data
// file can build the model the window builds from it.

#include <string>

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {
class FemQor;
}

struct DataLayout {
    double length = 1.5;           // the domain's width and height
    double height = 1.0;
    kelo::Vector<double> origin;   // its lower-left corner while the data are as opened or saved
    kelo::Vector<double> material = kelo::Vector<double>(3, 210000.0, 7850.0, 260.0);   // Young's modulus,
                                                                                         // density, tension allowable
    double stressRatio = 1.0;        // compression allowable / tension allowable
    kelo::Vector<double> property = kelo::Vector<double>(1, 1e-4);
    int iterations = 100;
    double distance = 0.0;
    int crossings = 2;
    int redundancy = 2;
    int geometryIterations = 0;
    int symmetryKind = 0;            // 0 to 8, the window's symmetry list
    bool modified = true;            // written relative to (0, 0) when true, else at the origin
    // One row per joint: the fractions of the domain, X and Y fixed, the load, X and Y movable.
    kelo::Matrix<double> coordinates;
    kelo::Matrix<bool> supports;
    kelo::Matrix<double> loads;
    kelo::Matrix<bool> movable;

    // What the window keeps of a model parsed from a data file (the layout is otherwise left as it is; the data
    // count as modified until the caller says otherwise). A model without a whole domain of positive extent is a
    // data error. Answers the largest absolute load component, 0 without loads.
    double take(const kelo::FemQor& model);

    // The data text in Spanish; the window translates it into the language it shows.
    std::string text() const;
};

// The symmetry kind of the window from the model's symmetry bits; lines the window cannot show give none.
int symmetryKindOf(int sx, int sy);

// Reads a data file's text into a model the way the window opens it: the file is parsed, the window keeps what
// its joint table and parameters hold of it, and the model is parsed from the text the window writes of those
// (reals with 16 significant digits, the joints at their fractions of the domain), with the file's own text as
// the model's data text. For the tools that run data files outside the window; a layout that the window's edits
// would bring into range (a length/height ratio outside 0.1 to 20, a stress ratio outside 0.05 to 1, an
// iteration limit over 999) is taken as it is.
void readAsWindow(kelo::FemQor& model, const std::string& fileText);
