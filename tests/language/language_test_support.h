#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/language/FemInput.h"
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

// The vocabulary of the truss program (any merged set holds the keywords and functions used here).
inline void useTrussVocabulary()
{
    if (Language::commands_.rows() == 0) LanguageQor::initialize();
}

// A reader of data text with the truss vocabulary: the text it reads, what is left of it, parameters.
class InputTest : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }

    std::stringstream& text(const std::string& t)
    {
        f.input_.clear();
        f.input_.str(t);
        return f.input_;
    }
    std::string rest()
    {
        std::string r;
        for (int c; (c = f.input_.rdbuf()->sbumpc()) != std::char_traits<char>::eof();) r += char(c);
        return r;
    }
    void addParameter(const std::string& name, double value)
    {
        f.expression_.symbolValues_.push_back(value);
        f.expression_.symbolKinds_.push_back(1);
        f.expression_.symbolNames_.push_back(name);
    }

    FemInput f;
};

// The message of the error an action throws (checking its kind), or "no error".
template <typename Action>
std::string errorOf(Action action, int kind = 3)
{
    try {
        action();
    } catch (const Error& error) {
        EXPECT_EQ(error.kind_, kind);
        return error.message_;
    }
    return "no error";
}

}  // namespace kelo::test
