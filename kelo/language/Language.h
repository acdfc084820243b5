#pragma once

#include <string>

#include "kelo/core/LanguageSetting.h"
#include "kelo/core/Matrix.h"

namespace kelo {

// The process-wide bilingual vocabulary. Every text of the system is written in Spanish; input keywords
// and function names are accepted in Spanish and English, in full, abbreviated and without accents, and
// texts for the user are translated into English while English is selected (language_ != 0).
//
// The static tables are built on first use (and in any case before main), whatever order the linker gives
// the static initialisers, and released at exit in the reverse order of their construction.
class Language : public LanguageSetting {
public:
    Language() = delete;

    // Common source tables: keywords (Spanish, English, kind), functions (Spanish, English) and phrases
    // (Spanish key, English). Each ends with one closing row of empty texts that merges skip.
    static const Matrix<const char*>& commandsCommon_;
    static const Matrix<const char*>& functionsCommon_;
    static const Matrix<const char*>& textsCommon_;

    // Run-time tables, empty until a set is merged (LanguageQor::initialize or LanguageFem::initialize).
    // commands_ columns: 0 Spanish, 1 English, 2 Spanish abbreviated, 3 English abbreviated,
    //                    4 Spanish without accents, 5 Spanish abbreviated without accents, 6 kind.
    // functions_ columns: 0 Spanish, 1 English, 2 Spanish without accents.
    // texts_ columns: 0 Spanish phrase, 1 English phrase.
    static Matrix<std::string>& commands_;
    static Matrix<std::string>& functions_;
    static Matrix<std::string>& texts_;

    // Result buffer of translate.
    static std::string& string_;

    // Host hook for the report of untranslated words. The default does nothing; the host (or a test)
    // may point it elsewhere. error() forwards to it.
    using ErrorHook = void (*)(const char* report);
    static ErrorHook errorHook_;
    static void error(const char* report);

    // Fills the run-time tables from the common set alone (no check: a second call rebuilds them).
    static void initialize();
    // Puts the run-time tables into their search order: section keywords before keywords inside a
    // section, each group and the other tables by decreasing length of the Spanish form.
    static void orderLength();

    // Whether an input word stands for the keyword given by its Spanish form.
    static bool matchCommand(std::string word, std::string keyword);
    // Whether a name stands for the function given by its Spanish name (case-sensitive).
    static bool matchFunctions(std::string name, std::string function);
    // "COMMAND", "SUBCOMMAND" (pointing into commands_) or the literal "NONE".
    static const char* typeCommand(std::string word);
    // Abbreviation of a keyword (negative code, parts split at '_') or of a phrase (positive code, words
    // split at blanks); each digit of the code limits one part. code 0 returns the text.
    static std::string abbreviate(const std::string& text, int code, bool reversed);

    // Translates a Spanish text into English. mode 0: free length; 1: fixed width, left-aligned;
    // 2: fixed width, right-aligned. code: 0, or a positive abbreviation code for column headings, or a
    // negative one to skip the second phrase pass. The result points into string_ or, when nothing is
    // translated (Spanish selected, empty text), into the argument itself: copy it before the next call.
    static const char* translate(const std::string& text, int mode, int code);
    // One substitution: from (at pos in both texts) becomes to in the result and blanks in the working copy.
    static void replace(std::string& work, std::string& result, std::string from, std::string to, int mode,
                        unsigned long long pos);

private:
    struct Tables {
        Matrix<const char*> commandsCommon;
        Matrix<const char*> functionsCommon;
        Matrix<const char*> textsCommon;
        Matrix<std::string> commands;
        Matrix<std::string> functions;
        Matrix<std::string> texts;
        std::string string;
        Tables();
    };
    static Tables& tables();

    friend class LanguageFem;
    friend class LanguageQor;
    // Merges one further set into the run-time tables after the common set, once per process.
    static void merge(const Matrix<const char*>& commands, const Matrix<const char*>& functions,
                      const Matrix<const char*>& texts);
};

// Bound before any later static of a file that includes this header.
inline const Matrix<const char*>& Language::commandsCommon_ = Language::tables().commandsCommon;
inline const Matrix<const char*>& Language::functionsCommon_ = Language::tables().functionsCommon;
inline const Matrix<const char*>& Language::textsCommon_ = Language::tables().textsCommon;
inline Matrix<std::string>& Language::commands_ = Language::tables().commands;
inline Matrix<std::string>& Language::functions_ = Language::tables().functions;
inline Matrix<std::string>& Language::texts_ = Language::tables().texts;
inline std::string& Language::string_ = Language::tables().string;

}  // namespace kelo
