/*
 * Evaluates arithmetic texts by recursive descent directly on their characters, without building a
 * tree: addSubstract calls multiplyDivide, which calls power, which calls calculateNumber, which
 * returns to addSubstract for parentheses and function arguments. The levels share currentText_
 * and cursor_; on success each leaves the cursor at the first character it did not take, and true
 * means a syntax fault. Names are told apart by their position in one table: variable, functions
 * and result quantities, then pi and parameters. evaluate keeps the texts that name something, and
 * actualize sends them through the same descent again with the values the table then holds.
 */
#include "kelo/language/Expression.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"

namespace kelo {

namespace {

// Spanish names of the built-in functions, in the order of the vocabulary's function table.
const char* const functionNames[] = {"abs", "acos", "asen", "atan", "atan2", "cos", "ent", "exp", "ln",
                                     "máx", "mín", "raíz", "redon", "resto", "sen", "sgn", "tan"};

// Names of the result quantities, in the order of the finite-element function table.
const char* const resultNames[] = {
    "defNorX",   "defNorXMáx", "defNorXMín", "defNorY",   "defNorYMáx", "defNorYMín", "defNorZ",
    "defNorZMáx", "defNorZMín", "defTanXY",  "defTanXYMáx", "defTanXYMín", "defTanXZ", "defTanXZMáx",
    "defTanXZMín", "defTanYZ",  "defTanYZMáx", "defTanYZMín", "desX",     "desXMáx",  "desXMín",
    "desY",      "desYMáx",    "desYMín",    "desZ",      "desZMáx",    "desZMín",    "fluX",
    "fluXMáx",   "fluXMín",    "fluY",       "fluYMáx",   "fluYMín",    "fluZ",       "fluZMáx",
    "fluZMín",   "graX",       "graXMáx",    "graXMín",   "graY",       "graYMáx",    "graYMín",
    "graZ",      "graZMáx",    "graZMín",    "masa",      "módFlu",     "módFluMáx",  "módFluMín",
    "módGra",    "módGraMáx",  "módGraMín",  "pot",       "potMáx",     "potMed",     "potMín",
    "tenNorX",   "tenNorXMáx", "tenNorXMín", "tenNorY",   "tenNorYMáx", "tenNorYMín", "tenNorZ",
    "tenNorZMáx", "tenNorZMín", "tenPri1",   "tenPri1Máx", "tenPri1Mín", "tenPri2",   "tenPri2Máx",
    "tenPri2Mín", "tenTanXY",  "tenTanXYMáx", "tenTanXYMín", "tenTanXZ", "tenTanXZMáx", "tenTanXZMín",
    "tenTanYZ",  "tenTanYZMáx", "tenTanYZMín", "tenVMis",  "tenVMisMáx", "tenVMisMín", "volumen"};

// The position in functionNames is also the case label in callFunction, and 17 doubles as the "no
// function" mark in called(). A new or moved name needs the switch and every 17 changed with it.
static_assert(sizeof(functionNames) / sizeof(functionNames[0]) == 17);
static_assert(sizeof(resultNames) / sizeof(resultNames[0]) == 84);

// strtod with '.' as the decimal point whatever the process locale says.
double toDouble(const char* text, char** end) {
    // Created once, on the first call, and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A real that fits a 32-bit int after truncation toward zero.
bool fitsInt(double x) { return x > -2147483649.0 && x < 2147483648.0; }

}  // namespace

// The order of the appends fixes the ranges the lookups rely on: x1 at 0, functions at 1 to 17,
// result quantities at 18 to 101, so predefinedCount_ is 102 and pi sits there.
Expression<double>::Expression() : currentText_(0), cursor_(0), usesName_(false), usesVariable_(false) {
    symbolNames_.push_back("x1");
    variableCount_ = 1;
    for (const char* name : functionNames) symbolNames_.push_back(name);
    for (const char* name : resultNames) symbolNames_.push_back(name);
    predefinedCount_ = int(symbolNames_.size());
    symbolNames_.push_back("pi");
    // Functions and result quantities get a value slot and a kind only to keep the three lists
    // parallel; calculateNumber never reads a value from that range.
    symbolValues_.assign(symbolNames_.size(), 0.0);
    symbolValues_.back() = 3.141592653589793;
    symbolKinds_.assign(symbolNames_.size(), 1);
}

Expression<double>::~Expression() = default;

// Indexes only the names appended since the last lookup, then answers from the map.
int Expression<double>::findSymbol(const std::string& name) const {
    // A table shorter than the indexed part means names were taken away without the index knowing,
    // so it is rebuilt from the start.
    if (indexedCount_ > symbolNames_.size()) {
        symbolIndex_.clear();
        indexedCount_ = 0;
    }
    for (; indexedCount_ < symbolNames_.size(); ++indexedCount_) {
        const int i = int(indexedCount_);
        // Functions and result quantities are left out, so a bare "sen" gives -1 here unless a
        // parameter has that name.
        if (i >= variableCount_ && i < predefinedCount_) continue;
        // emplace does not replace an existing key, so of two entries with the same name the first
        // one counts.
        symbolIndex_.emplace(symbolNames_[indexedCount_], i);
    }
    auto found = symbolIndex_.find(name);
    return found == symbolIndex_.end() ? -1 : found->second;
}

// Matches a name against the vocabulary once and caches the answer, also when nothing matched. A
// returned reference lasts until called_ is next cleared.
const Expression<double>::Called& Expression<double>::called(const std::string& name) const {
    if (calledRows_ != Language::functions_.rows()) {
        called_.clear();
        calledRows_ = Language::functions_.rows();
    }
    auto found = called_.find(name);
    if (found != called_.end()) return found->second;
    Called c{-1, 17, false};
    for (int i = variableCount_; i < predefinedCount_ && i < size(); ++i)
        if (Language::matchFunctions(name, symbolNames_[std::size_t(i)])) {
            c.entry = i;
            break;
        }
    // The loop condition stops at the first match, so the earliest name in functionNames wins.
    for (int f = 0; f < 17 && c.function == 17; ++f)
        if (Language::matchFunctions(name, functionNames[f])) c.function = f;
    c.two = Language::matchFunctions(name, "atan2") || Language::matchFunctions(name, "máx") ||
            Language::matchFunctions(name, "mín") || Language::matchFunctions(name, "resto");
    return called_.emplace(name, c).first->second;
}

// A parameter may share its name with a function: followed by '(' the name means the function,
// otherwise the parameter. A variable comes before both.
int Expression<double>::findName(const std::string& name, bool call) const {
    // The table's order: the variables, the functions, then pi and the parameters.
    const int symbol = findSymbol(name);
    if (symbol >= 0 && symbol < variableCount_) return symbol;
    if (call) {
        const int entry = called(name).entry;
        if (entry >= 0 && entry < size()) return entry;
    }
    return symbol;
}

void Expression<double>::clear() {
    currentText_ = 0;
    cursor_ = 0;
    // The built-in names plus pi, 103 entries; parameters begin right after them.
    std::size_t keep = std::size_t(predefinedCount_) + 1;
    if (symbolNames_.size() > keep) symbolNames_.resize(keep);
    symbolIndex_.clear();
    indexedCount_ = 0;
    called_.clear();
    if (symbolValues_.size() > keep) symbolValues_.resize(keep);
    if (symbolKinds_.size() > keep) symbolKinds_.resize(keep);
    rememberedTexts_.clear();
    rememberedTargets_.clear();
}

void Expression<double>::forgetLast() {
    if (!rememberedTexts_.empty()) rememberedTexts_.pop_back();
    if (!rememberedTargets_.empty()) rememberedTargets_.pop_back();
}

// Texts that write to the last value are forgotten before the slot goes, otherwise actualize would
// write through a dangling pointer.
void Expression<double>::removeLast() {
    if (symbolValues_.empty()) return;
    std::size_t n = symbolValues_.size();
    const double* target = &symbolValues_.back();
    forgetIf([target](const double* t) { return t == target; });
    symbolValues_.pop_back();
    // The value list may be one longer than the other two when a definition stopped halfway; a
    // list is shortened only if it had reached the same length.
    if (symbolNames_.size() == n) {
        const std::size_t last = n - 1;
        if (last < indexedCount_) {
            auto found = symbolIndex_.find(symbolNames_[last]);
            // The key is erased only if it points at this entry. With the same name at 103 and
            // 105, removing 105 leaves the key pointing at 103.
            if (found != symbolIndex_.end() && found->second == int(last)) symbolIndex_.erase(found);
            // Moved back so that a name appended later in this position gets indexed.
            indexedCount_ = last;
        }
        symbolNames_.pop_back();
    }
    if (symbolKinds_.size() == n) symbolKinds_.pop_back();
}

// Past the end this returns '\0', which matches no operator, digit or parenthesis, so the grammar
// levels need no length checks of their own.
char Expression<double>::at(int position) const {
    const std::string& t = text();
    return position >= 0 && position < int(t.size()) ? t[std::size_t(position)] : '\0';
}

void Expression<double>::argumentError(const std::string& name, bool several) const {
    throw Error("Error en datos: Expresión [", text(), "] con función [", name,
                several ? "] con argumentos no válidos" : "] con argumento no válido", 3);
}

bool Expression<double>::evaluate(const std::string& text, double& value, int& status, ResultsCallback callback,
                                  void* data) {
    // Index of the entry pushed below; text() reads from there during the descent, so the text has
    // to be in the list before parsing starts.
    currentText_ = int(rememberedTexts_.size());
    cursor_ = 0;
    usesName_ = false;
    usesVariable_ = false;
    work_ += static_cast<long long>(text.size());
    rememberedTexts_.push_back(text);
    bool failed;
    try {
        // Characters left over are a fault too: in "2)" the descent succeeds and stops at the ')'.
        // On a fault value may already be overwritten, as "2+" leaves 2 in it.
        failed = addSubstract(value, callback, data) || cursor_ < int(text.size());
    } catch (...) {
        rememberedTexts_.pop_back();
        throw;
    }
    if (failed) {
        rememberedTexts_.pop_back();
        return true;
    }
    // Catches overflow such as 1e999 and the NaN from (-8)^0.5, which the grammar levels let
    // through.
    if (!std::isfinite(value)) {
        rememberedTexts_.pop_back();
        throw Error("Error en datos: Expresión [", text, "] con valor no válido", 3);
    }
    // Dependence on the variable outranks the rest: "3*4" gives 1, "2*pi" gives 2, "pi*x1" gives
    // 4.
    status = usesVariable_ ? 4 : usesName_ ? 2 : 1;
    if (status == 1) {
        rememberedTexts_.pop_back();
        return false;
    }
    // Texts and targets go in pairs, even when the second list cannot grow.
    try {
        // Only the address is kept, so value must stay in place until its text is forgotten
        // through forgetLast, forgetIf, removeLast or clear.
        rememberedTargets_.push_back(&value);
    } catch (...) {
        rememberedTexts_.pop_back();
        throw;
    }
    return false;
}

// Texts run in the order they were remembered. As all targets are zeroed first, a text that reads
// a parameter sees its new value only if the parameter's own text comes earlier.
void Expression<double>::actualize(ResultsCallback callback, void* data) {
    for (double* target : rememberedTargets_) *target = 0.0;
    for (std::size_t i = 0; i < rememberedTexts_.size() && i < rememberedTargets_.size(); ++i) {
        currentText_ = int(i);
        cursor_ = 0;
        double* target = rememberedTargets_[i];
        // addSubstract overwrites its result, so the sum so far is set aside and added back. With
        // x1 = 3, "x1" and "2*x1" on one target give 3, then 6 + 3 = 9.
        double previous = *target;
        addSubstract(*target, callback, data);
        *target += previous;
        if (!std::isfinite(*target))
            throw Error("Error en datos: Expresión [", rememberedTexts_[i], "] con valor no válido", 3);
    }
}

// Folds terms from left to right: 7-2-1 is 4. A leading minus works because calculateNumber yields
// 0 without moving the cursor: "-2^2" becomes 0 - 4 = -4.
bool Expression<double>::addSubstract(double& result, ResultsCallback callback, void* data) {
    if (multiplyDivide(result, callback, data)) return true;
    for (;;) {
        char c = at(cursor_);
        if (c != '+' && c != '-') return false;
        ++cursor_;
        double term;
        if (multiplyDivide(term, callback, data)) return true;
        if (c == '+')
            result += term;
        else
            result -= term;
    }
}

// Multiplication and division have equal rank and group from the left: 8/2*4 is 16.
bool Expression<double>::multiplyDivide(double& result, ResultsCallback callback, void* data) {
    if (power(result, callback, data)) return true;
    for (;;) {
        char c = at(cursor_);
        if (c != '*' && c != '/') return false;
        ++cursor_;
        double factor;
        if (power(factor, callback, data)) {
            result = 0.0;
            return true;
        }
        if (c == '*') {
            result *= factor;
        } else {
            // Only an exact zero is refused here; a quotient that overflows is left to the
            // finiteness check of the callers.
            if (factor == 0.0) throw Error("Error en datos: Expresión con denominador nulo [", text(), "]", 3);
            result /= factor;
        }
    }
}

// Powers group from the left as well: 2^3^2 is 8^2 = 64, not 2^9.
bool Expression<double>::power(double& result, ResultsCallback callback, void* data) {
    if (calculateNumber(result, callback, data)) return true;
    while (at(cursor_) == '^') {
        ++cursor_;
        double exponent;
        if (calculateNumber(exponent, callback, data)) {
            result = 0.0;
            return true;
        }
        // std::pow would return 1 for 0^0, so the case is refused explicitly.
        if (result == 0.0 && exponent == 0.0)
            throw Error("Error en datos: Expresión indeterminada [", text(), "]", 3);
        result = std::pow(result, exponent);
    }
    return false;
}

// Reads one operand: a parenthesised expression, a number, or a name with its arguments if it is a
// function. Empty input, or an operator such as '*' where an operand belongs, ends as a syntax
// fault.
bool Expression<double>::calculateNumber(double& result, ResultsCallback callback, void* data) {
    char c = at(cursor_);
    if (c == '(') {
        ++cursor_;
        if (addSubstract(result, callback, data)) return true;
        return at(cursor_++) != ')';
    }
    if (isDigit(c) || c == '.' || c == '+' || c == '-') {
        // A sign belongs to the number only right after an operator (or an exponent's e); a leading sign,
        // or one after '(' or ',', is read by addSubstract as the operator between 0 and the term.
        int start = cursor_;
        for (;;) {
            char d = at(cursor_);
            if (isDigit(d) || d == '.' || d == 'e' || d == 'E') {
                ++cursor_;
                continue;
            }
            // In "2*-3" the sign follows '*' and joins the literal -3; in "1e-3" it follows the e.
            // In "2-3" it follows a digit, so the literal ends at 2.
            if ((d == '+' || d == '-') && cursor_ > 0) {
                char before = at(cursor_ - 1);
                if (before == '+' || before == '-' || before == '*' || before == '/' || before == '^' ||
                    before == 'e' || before == 'E') {
                    ++cursor_;
                    continue;
                }
            }
            break;
        }
        // Nothing was taken, so a leading sign stands here; the 0 becomes the left operand and
        // addSubstract then reads the sign.
        if (cursor_ == start) {
            result = 0.0;
            return false;
        }
        std::string literal = text().substr(std::size_t(start), std::size_t(cursor_ - start));
        char last = literal.back();
        if (last == 'e' || last == 'E') return true;
        char* end = nullptr;
        result = toDouble(literal.c_str(), &end);
        // The scan gathers characters loosely, so strtod must use all of them: "1.2.3" stops after
        // 1.2 and is a fault.
        return end != literal.c_str() + literal.size();
    }
    if (!Str::isalpha(c)) return true;

    // Set for every name, functions included, so "sen(1)" gets status 2 and is remembered although
    // its value cannot change.
    usesName_ = true;
    // With the characters counted in evaluate, "sen(x1)" costs 7 + 2 * 64 = 135.
    work_ += nameWork;
    int start = cursor_;
    while (Str::isalnum(at(cursor_))) ++cursor_;
    std::string name = text().substr(std::size_t(start), std::size_t(cursor_ - start));
    bool call = at(cursor_) == '(';
    const int i = findName(name, call);
    const bool function = i >= variableCount_ && i < predefinedCount_;
    if (i >= 0 && !function) {
        // x1 is recognised by its position, since its kind is 1 like that of the other built-in
        // entries. A parameter of kind 4 passes its dependence on to every text that uses it.
        if (i < variableCount_ || symbolKinds_[std::size_t(i)] == 4) usesVariable_ = true;
        result = symbolValues_[std::size_t(i)];
        return false;
    }
    // Unknown names come here too and end as a syntax fault, either for lack of '(' or in the
    // default case of the switch.
    return callFunction(name, result, callback, data);
}

bool Expression<double>::callFunction(const std::string& name, double& result, ResultsCallback callback,
                                      void* data) {
    if (at(cursor_++) != '(') return true;
    // With empty parentheses a keeps -1.0, so abs() gives 1. A function of two arguments still
    // demands its comma.
    double a = -1.0, b = 0.0;
    if (at(cursor_) != ')' && addSubstract(a, callback, data)) return true;
    // Copied rather than held by reference, because reading the second argument can call called()
    // again, and that may empty the cache.
    const Called c = called(name);
    if (c.two) {
        if (at(cursor_++) != ',') return true;
        if (addSubstract(b, callback, data)) return true;
    }
    if (at(cursor_++) != ')') return true;

    const int f = c.function;
    switch (f) {
    case 0: result = std::fabs(a); break;
    case 1:
        if (std::fabs(a) > 1.0) argumentError(name, false);
        result = std::acos(a);
        break;
    case 2:
        if (std::fabs(a) > 1.0) argumentError(name, false);
        result = std::asin(a);
        break;
    case 3: result = std::atan(a); break;
    case 4:
        if (a == 0.0 && b == 0.0) argumentError(name, true);
        // The first argument is the ordinate: atan2(1,0) is pi/2. Angles are in radians
        // throughout.
        result = std::atan2(a, b);
        break;
    case 5: result = std::cos(a); break;
    case 6:
        // Checked before the cast, since converting an out-of-range double to int is undefined; a
        // NaN fails both comparisons and is refused as well. The cast drops the fraction:
        // ent(-2.7) is -2.
        if (!fitsInt(a)) argumentError(name, false);
        result = double(int(a));
        break;
    case 7: result = std::exp(a); break;
    case 8:
        if (a <= 0.0) argumentError(name, false);
        result = std::log(a);
        break;
    case 9: result = a > b ? a : b; break;
    case 10: result = a < b ? a : b; break;
    case 11:
        if (a < 0.0) argumentError(name, false);
        result = std::sqrt(a);
        break;
    case 12: {
        // Halves go away from zero on both sides: redon(-2.5) is -3, redon(-0.7) is -1.
        double rounded = std::round(a);
        // Tested after rounding, because 2147483647.5 would pass before it but rounds to
        // 2147483648, which no int holds.
        if (!fitsInt(rounded)) argumentError(name, false);
        result = double(int(rounded));
        break;
    }
    case 13: {
        if (!fitsInt(a) || !fitsInt(b)) argumentError(name, true);
        // Both arguments lose their fraction and the result takes the sign of the dividend:
        // resto(7.9,3.2) is 1, resto(-7,3) is -1. In long long the smallest int modulo -1 is well
        // defined.
        long long dividend = int(a), divisor = int(b);
        if (divisor == 0) argumentError(name, true);
        result = double(dividend % divisor);
        break;
    }
    case 14: result = std::sin(a); break;
    case 15: result = a > 0.0 ? 1.0 : a < 0.0 ? -1.0 : 0.0; break;
    case 16: result = std::tan(a); break;
    // Reached with 17, when the name matches no built-in function; this includes names that match
    // only a result quantity.
    default: return true;
    }
    return false;
}

}  // namespace kelo
