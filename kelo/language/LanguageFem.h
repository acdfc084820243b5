#pragma once

#include "kelo/core/Matrix.h"

namespace kelo {

// Vocabulary of the finite-element programs: keywords, names of result quantities and phrases.
// Static members only. The tables are built on first use (and in any case before main) and released at exit.
class LanguageFem {
public:
    LanguageFem() = delete;

    // Keywords (Spanish, English, kind), function names (Spanish, English) and phrases (Spanish key,
    // English), each ending with one closing row of empty texts.
    static const Matrix<const char*>& commandsFem_;
    static const Matrix<const char*>& functionsFem_;
    static const Matrix<const char*>& textsFem_;

    // Merges the common set and this one into the run-time tables of kelo::Language and orders them;
    // does nothing once those tables hold rows (only the first merge of a run counts).
    static void initialize();

private:
    struct Tables {
        Matrix<const char*> commands;
        Matrix<const char*> functions;
        Matrix<const char*> texts;
        Tables();
    };
    static Tables& tables();
};

inline const Matrix<const char*>& LanguageFem::commandsFem_ = LanguageFem::tables().commands;
inline const Matrix<const char*>& LanguageFem::functionsFem_ = LanguageFem::tables().functions;
inline const Matrix<const char*>& LanguageFem::textsFem_ = LanguageFem::tables().texts;

}  // namespace kelo
