#pragma once

#include "kelo/core/Matrix.h"

namespace kelo {

// Vocabulary of the truss program: keywords of its data file, no function names, and its phrases.
// Static members only. The tables are built on first use (and in any case before main) and released at exit.
class LanguageQor {
public:
    LanguageQor() = delete;

    // Keywords (Spanish, English, kind), function names (Spanish, English) and phrases (Spanish key,
    // English), each ending with one closing row of empty texts.
    static const Matrix<const char*>& commandsQor_;
    static const Matrix<const char*>& functionsQor_;
    static const Matrix<const char*>& textsQor_;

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

inline const Matrix<const char*>& LanguageQor::commandsQor_ = LanguageQor::tables().commands;
inline const Matrix<const char*>& LanguageQor::functionsQor_ = LanguageQor::tables().functions;
inline const Matrix<const char*>& LanguageQor::textsQor_ = LanguageQor::tables().texts;

}  // namespace kelo
