#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelo {

// Receives a result quantity by name. The evaluator takes one with an opaque pointer and hands both down
// through every grammar level unchanged; nothing calls it yet.
using ResultsCallback = bool (*)(std::string& name, int index, void* data, double& value);

template <typename T>
class Expression;

// Arithmetic expressions of the input language: numbers, + - * / ^, parentheses, the built-in functions,
// pi, the variable x1 and the parameters defined by the input. Every text that names something is
// remembered with the address that received its value, so that actualize() can evaluate it again after a
// parameter or the variable changed.
//
// Status of a value (ExpressionStatus): 1 constant, 2 names something (a function, pi, a parameter of
// status 1 or 2), 4 depends on the variable (x1 or a parameter of status 4).
template <>
class Expression<double> {
public:
    int variableCount_;    // names at the head of the table that are variables: x1
    int predefinedCount_;  // index of the first name after the functions and result quantities (pi)

    // The name table: three parallel lists. Values live in a deque so that appending or removing names at
    // the end never moves the values already in it: remembered targets point at them.
    std::vector<std::string> symbolNames_;
    std::deque<double> symbolValues_;
    std::vector<int> symbolKinds_;

    // Remembered parametric expressions and where their values go. While evaluate() runs, the text being
    // evaluated is the last entry of rememberedTexts_.
    std::vector<std::string> rememberedTexts_;
    std::vector<double*> rememberedTargets_;

    int currentText_;
    int cursor_;
    bool usesName_;
    bool usesVariable_;

    // The work of the evaluations so far, in the units of the input's reading work (FemInput::maxReadWork):
    // each character of an evaluated text and each name and function call in it. Only grows.
    long long work_ = 0;
    static constexpr int nameWork = 64;

    Expression();
    ~Expression();
    Expression(const Expression&) = delete;  // remembered targets point into this object's values
    Expression& operator=(const Expression&) = delete;

    // Back to the built-in names with nothing remembered; x1 keeps its value.
    void clear();

    // Evaluates text into value. Returns true on a syntax fault (status untouched, nothing remembered);
    // arithmetic faults and values that are not finite throw kelo::Error of kind 3. Texts of status 2 and 4
    // are remembered with &value as their target.
    bool evaluate(const std::string& text, double& value, int& status, ResultsCallback callback, void* data);

    // Evaluates every remembered text again into its target; texts sharing a target add up.
    void actualize(ResultsCallback callback, void* data);

    // Forgets the newest remembered text (used when its target was a temporary).
    void forgetLast();

    // Forgets every remembered text whose target drop(target) picks; the others keep their order. Only moves
    // entries, so it cannot fail halfway.
    template <class Drop>
    void forgetIf(Drop drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < rememberedTargets_.size(); ++i) {
            if (drop(static_cast<const double*>(rememberedTargets_[i]))) continue;
            if (kept != i) {
                rememberedTargets_[kept] = rememberedTargets_[i];
                rememberedTexts_[kept] = std::move(rememberedTexts_[i]);
            }
            ++kept;
        }
        rememberedTargets_.resize(kept);
        rememberedTexts_.resize(kept);
    }

    // Removes the newest name and every remembered text that targets its value. A name whose value slot has
    // been appended but whose kind and name not yet is removed too.
    void removeLast();

    // Number of names in the table.
    int size() const { return int(symbolNames_.size()); }

    // The first entry of the table that the name stands for, -1 when none: a function (with `call`, as its
    // function names match) or any other entry of exactly that name. Names are appended at the end of
    // symbolNames_ and taken away only through removeLast and clear; the lookup keeps an index of them, so
    // that it costs the same however many parameters a text defines.
    int findName(const std::string& name, bool call) const;
    // The first entry that is not a function and has exactly that name, -1 when none.
    int findSymbol(const std::string& name) const;

private:
    // Names of the entries that are not functions, each with its first entry, for the first indexedCount_
    // entries of the table; brought up to date on lookup.
    mutable std::unordered_map<std::string, int> symbolIndex_;
    mutable std::size_t indexedCount_ = 0;

    // What a name written before '(' stands for, as the vocabulary's function table matches it: the first
    // entry of the function range, -1 none; the built-in function, 17 none; whether it takes two arguments.
    // Found once per name: the vocabulary does not change while a text is read (the cache is emptied with
    // the table, and when the vocabulary's function table changes size).
    struct Called {
        int entry;
        int function;
        bool two;
    };
    mutable std::unordered_map<std::string, Called> called_;
    mutable int calledRows_ = -1;
    const Called& called(const std::string& name) const;

    bool addSubstract(double& result, ResultsCallback callback, void* data);
    bool multiplyDivide(double& result, ResultsCallback callback, void* data);
    bool power(double& result, ResultsCallback callback, void* data);
    bool calculateNumber(double& result, ResultsCallback callback, void* data);

    bool callFunction(const std::string& name, double& result, ResultsCallback callback, void* data);
    char at(int position) const;
    const std::string& text() const { return rememberedTexts_[currentText_]; }
    [[noreturn]] void argumentError(const std::string& name, bool several) const;
};

}  // namespace kelo
