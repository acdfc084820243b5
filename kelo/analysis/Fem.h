#pragma once

#include "kelo/language/FemInput.h"

namespace kelo {

// The finite-element model. Reading its input text (lexer, numbers, IF and FOR) is inherited from
// FemInput; every reading of a text into the model starts from clear().
class Fem : public FemInput {
public:
    Fem();
    virtual ~Fem();

    // Empties the model: title, parameters, remembered expressions and control statements.
    void clear();
};

}  // namespace kelo
