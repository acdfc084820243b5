#pragma once

#include <string>
#include <vector>

#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/language/LanguageQor.h"

namespace kelo::test {

// The run-time vocabulary is process-wide and only the first merge of a run counts; tests empty it first so
// that they do not depend on the order they run in.
inline void emptyVocabulary()
{
    Language::commands_.clear(true);
    Language::functions_.clear(true);
    Language::texts_.clear(true);
    Language::string_.clear();
}

inline void mergeTruss()
{
    emptyVocabulary();
    LanguageQor::initialize();
}

inline void mergeFem()
{
    emptyVocabulary();
    LanguageFem::initialize();
}

// Captures the translation reports and restores the interface language afterwards.
class Reports {
public:
    Reports() : language_(Language::language_) { texts().clear(); Language::errorHook_ = &capture; }
    ~Reports() { Language::errorHook_ = nullptr; Language::language_ = language_; }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> reports;
        return reports;
    }

private:
    static void capture(const char* report) { texts().emplace_back(report); }
    int language_;
};

}  // namespace kelo::test
