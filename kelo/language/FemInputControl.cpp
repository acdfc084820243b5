#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"

// IF, ELSEIF, ELSE, END and FOR are carried out on the stream while it is read: a branch that is not taken
// is stepped over word by word (its control statements still tracked), and a loop moves the stream back to
// the start of its body.

namespace kelo {

namespace {

int findPosition(const std::unordered_map<int, int>& entries, int position) {
    auto found = entries.find(position);
    return found == entries.end() ? -1 : found->second;
}

bool isRelational(char c) { return c == '!' || c == '<' || c == '=' || c == '>'; }

[[noreturn]] void fail(const char* message) { throw Error(message, 3); }

enum Statement { none, statementIf, statementElse, statementElseIf, statementFor, statementEnd };

// The control statement a word stands for, the keywords tried in the order IF, ELSE, ELSEIF, FOR, END. Every
// form of these keywords (in full, in English, shortened, without accents) is a word of one to six ASCII
// letters, and upper-casing keeps a word's length and turns no other byte into such a letter: any other word
// is none of them, which spares the vocabulary search for nearly every word of a text. A keyword written in
// full stands for itself alone.
Statement statementOf(const std::string& word) {
    if (word.empty() || word.size() > 6) return none;
    std::string upper = word;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c < 'A' || c > 'Z')
            return none;
    }
    if (upper == "IF") return statementIf;
    if (upper == "ELSE") return statementElse;
    if (upper == "ELSEIF") return statementElseIf;
    if (upper == "FOR") return statementFor;
    if (upper == "END") return statementEnd;
    if (Language::matchCommand(word, "IF")) return statementIf;
    if (Language::matchCommand(word, "ELSE")) return statementElse;
    if (Language::matchCommand(word, "ELSEIF")) return statementElseIf;
    if (Language::matchCommand(word, "FOR")) return statementFor;
    if (Language::matchCommand(word, "END")) return statementEnd;
    return none;
}

}  // namespace

bool FemInput::checkControl(std::stringstream& stream, bool execute) {
    Skip skip{-1, 0};
    bool done = control(stream, execute, skip);
    if (skip.kind >= 0) skipBlock(stream, skip);
    return done;
}

bool FemInput::control(std::stringstream& stream, bool execute, Skip& skip) {
    skipWhite(stream);
    int c = peek(stream);
    if (c < 0 || c == '#') return false;
    int start = tell(stream);
    std::string word;
    readWord(stream, word);
    spend(wordWork);
    switch (statementOf(word)) {
    case statementIf: return controlIf(stream, execute, skip);
    case statementElse: return controlElse(stream, word, false, skip);
    case statementElseIf: return controlElse(stream, word, true, skip);
    case statementFor: return controlFor(stream, execute, skip);
    case statementEnd: return controlEnd(stream, word, start);
    case none: break;
    }
    seek(stream, start);
    return false;
}

bool FemInput::blockOpen(int block) const {
    if (block > 0) return ifOpen_[block - 1] || ifElse_[block - 1];
    return forOpen_[-block - 1];
}

bool FemInput::skipDone(const Skip& skip) const {
    switch (skip.kind) {
    case 0: return !ifOpen_[skip.entry];
    case 1: return !ifElse_[skip.entry];
    default: return !forOpen_[skip.entry];
    }
}

// Steps over the words of a branch or a loop body until its statement says stop. Statements inside it that
// skip too are stacked here rather than nested in calls, so that deep nesting cannot exhaust the stack.
void FemInput::skipBlock(std::stringstream& stream, Skip first) {
    std::vector<Skip> skipping{first};
    std::string word;
    while (!skipping.empty()) {
        Skip inner{-1, 0};
        if (control(stream, false, inner)) {
            if (inner.kind >= 0)
                skipping.push_back(inner);
            else
                while (!skipping.empty() && skipDone(skipping.back())) skipping.pop_back();
            continue;
        }
        skipWhite(stream);
        int c = peek(stream);
        if (c < 0 || c == '#')
            fail(skipping.back().kind == 2 ? "Error en datos: 'FOR' sin 'END'" : "Error en datos: 'IF' sin 'END'");
        readWord(stream, word);
    }
}

// A value of a control line: status 1 or 2, else readFailed. The value goes to a temporary, so nothing
// remembered may keep pointing at it.
int FemInput::readControlValue(std::stringstream& stream, double& value, std::string& word, bool cutComma) {
    double read = 0.0;
    int status = readNumber(stream, read, word, false, true, cutComma);
    if (status == 2 || status == 4) expression_.forgetLast();
    if (status != 1 && status != 2) return readFailed;
    value = read;
    return status;
}

bool FemInput::controlIf(std::stringstream& stream, bool execute, Skip& skip) {
    int position = tell(stream);
    int k = findPosition(ifEntries_, position);
    if (k >= 0) {
        ifOpen_[k] = true;
    } else {
        k = ifOpen_.size();
        appendGrowing(ifOpen_, true);
        appendGrowing(ifElse_, false);
        appendGrowing(ifTaken_, true);
        appendGrowing(ifElseIf_, elseIfPending_);
        appendGrowing(ifPositions_, position);
        appendGrowing(controlBlocks_, k + 1);
        ifEntries_.emplace(position, k);
    }
    openBlocks_.push_back(k + 1);
    openIfParts_.push_back(k);
    elseIfPending_ = false;
    if (!execute) {
        skipLine(stream);
        return true;
    }

    skipBlanks(stream);
    if (isLineEnd(peek(stream))) fail("Error en datos: 'IF' sin condición definida");
    std::vector<bool> conditions;
    std::vector<char> joins;
    std::string word;
    for (;;) {
        double a = 0.0, b = 0.0;
        if (readControlValue(stream, a, word, false) == readFailed) {
            checkExpression(word, "incorrecta");
            throw Error("Error en datos: 'IF' con condición con primera expresión", word, 3);
        }
        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'IF' con condición sin operador definido");
        std::string op;
        readWord(stream, op);
        std::size_t keep = op.size();
        if (op.size() > 1 && isRelational(op[1]))
            keep = 2;
        else if (isRelational(op[0]))
            keep = 1;
        if (keep < op.size()) {
            seek(stream, tell(stream) - int(op.size() - keep));
            op.resize(keep);
        }
        if (op != "==" && op != "!=" && op != "<" && op != ">" && op != "<=" && op != ">=")
            throw Error("Error en datos: 'IF' con condición con operador incorrecto [", op, "]", 3);
        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'IF' con condición sin segunda expresión definida");
        if (readControlValue(stream, b, word, false) == readFailed) {
            checkExpression(word, "incorrecta");
            throw Error("Error en datos: 'IF' con condición con segunda expresión", word, 3);
        }
        bool holds = op == "==" ? a == b : op == "!=" ? a != b : op == "<" ? a < b : op == ">" ? a > b
                   : op == "<=" ? a <= b : a >= b;
        conditions.push_back(holds);

        skipBlanks(stream);
        if (isLineEnd(peek(stream))) break;
        std::string join;
        readWord(stream, join);
        if (join[0] != '&' && join[0] != '|') fail("Error en datos: 'IF' con expresión después de una condición");
        seek(stream, tell(stream) - int(join.size() - 1));
        join.resize(1);
        joins.push_back(join[0]);
        skipBlanks(stream);
        if (isLineEnd(peek(stream)))
            throw Error("Error en datos: 'IF' con operador [", join, "] sin condición posterior definida", 3);
    }

    // AND binds first; every condition has been evaluated, there is no short cut.
    std::vector<bool> terms{conditions[0]};
    for (std::size_t i = 0; i < joins.size(); ++i) {
        if (joins[i] == '&')
            terms.back() = terms.back() && conditions[i + 1];
        else
            terms.push_back(conditions[i + 1]);
    }
    bool taken = false;
    for (bool term : terms) taken = taken || term;

    ifTaken_[k] = taken;
    if (!taken) skip = {0, k};
    return true;
}

bool FemInput::controlElse(std::stringstream& stream, const std::string& word, bool elseIf, Skip& skip) {
    if (elseIf) {
        // The chain goes on with the IF written at the end of the keyword; a shortened keyword has none.
        std::size_t n = word.size();
        if (n < 2 || (word[n - 2] != 'I' && word[n - 2] != 'i') || (word[n - 1] != 'F' && word[n - 1] != 'f'))
            throw Error("Error en datos: '", word, "' sin 'IF'", 3);
    } else {
        checkEndLine(stream, word);
    }
    // The innermost IF whose IF part is open.
    while (!openIfParts_.empty() && !ifOpen_[openIfParts_.back()]) openIfParts_.pop_back();
    if (openIfParts_.empty()) throw Error("Error en datos: '", word, "' sin 'IF'", 3);
    int k = openIfParts_.back();
    openIfParts_.pop_back();
    ifOpen_[k] = false;
    ifElse_[k] = true;
    if (elseIf) {
        seek(stream, tell(stream) - 2);
        elseIfPending_ = true;
    }
    if (ifTaken_[k]) skip = {1, k};
    return true;
}

void FemInput::trackLoop(int f) {
    const int variable = forOpen_[f] ? forVariables_[f] : -1;
    int& counted = countedVariable_[std::size_t(f)];
    if (counted == variable) return;
    if (counted >= 0) {
        auto entry = openLoopVariables_.find(counted);
        if (entry != openLoopVariables_.end() && --entry->second <= 0) openLoopVariables_.erase(entry);
    }
    if (variable >= 0) ++openLoopVariables_[variable];
    counted = variable;
}

bool FemInput::controlFor(std::stringstream& stream, bool execute, Skip& skip) {
    int position = tell(stream);
    int f = findPosition(forEntries_, position);
    // A loop whose first reading failed before it had a variable is set up again.
    bool known = f >= 0 && forVariables_[f] >= 0 && forVariables_[f] < int(expression_.symbolValues_.size());
    if (f >= 0) {
        forOpen_[f] = true;
        trackLoop(f);
    } else {
        f = forOpen_.size();
        // The lists of this file's own first, so that every entry of the shared ones has its place in them.
        forPassed_.push_back(0);
        forRepeating_.push_back(0);
        forMadeBefore_.push_back(0);
        countedVariable_.push_back(-1);
        appendGrowing(forOpen_, true);
        appendGrowing(controlBlocks_, -(f + 1));
        appendGrowing(forPositions_, position);
        appendGrowing(forVariables_, -1);
        appendGrowing(forBodies_, position);
        appendGrowing(forEnds_, 0.0);
        appendGrowing(forSteps_, 1.0);
        forEntries_.emplace(position, f);
    }
    openBlocks_.push_back(-(f + 1));
    forMadeBefore_[std::size_t(f)] = made_;

    Expression<double>& e = expression_;
    bool appended = false;  // the loop variable is a name this line added to the table
    try {
        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'FOR' sin índice definido");
        int token = pointNext(stream, false);
        if (token != tokenExpression && token != tokenIdentifier) fail("Error en datos: 'FOR' con índice incorrecto");
        std::string word;
        readWord(stream, word);
        std::size_t equal = word.find('=');
        if (equal != std::string::npos) {
            seek(stream, tell(stream) - int(word.size() - equal));
            word.resize(equal);
        }

        if (!known) {
            e.symbolValues_.push_back(0.0);
            e.symbolKinds_.push_back(1);
            e.symbolNames_.push_back(word);
            appended = true;
            int index = e.size() - 1;
            forVariables_[f] = index;
            trackLoop(f);
            bool valid = !word.empty();
            for (char c : word) valid = valid && Str::isalnum(c);
            if (!valid) throw Error("Error en datos: Parámetro incorrecto [", word, "]", 3);
            int found = e.findName(word, true);
            if (found == index) found = -1;
            if (found >= 0) {
                if (found < e.predefinedCount_) throw Error("Error en datos: Parámetro reservado [", word, "]", 3);
                if (openLoopVariables_.count(found) != 0)
                    for (int g = 0; g < forOpen_.size(); ++g)
                        if (forOpen_[g] && forVariables_[g] == found)
                            throw Error("Error en datos: Parámetro repetido [", word, "]", 3);
                e.removeLast();
                appended = false;
                forVariables_[f] = found;
                trackLoop(f);
            }
        }
        int variable = forVariables_[f];

        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'FOR' sin '=' después del índice");
        std::string separator;
        readWord(stream, separator);
        if (separator[0] != '=') fail("Error en datos: 'FOR' sin '=' después del índice");
        seek(stream, tell(stream) - int(separator.size() - 1));
        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'FOR' sin valor inicial definido");

        // The start value goes straight into the variable's slot and stays remembered there.
        double& value = e.symbolValues_[std::size_t(variable)];
        int status = readNumber(stream, value, word, false, true, true);
        if (status == 4) e.forgetLast();
        if (status != 1 && status != 2) {
            checkExpression(word, "incorrecto");
            throw Error("Error en datos: 'FOR' con valor inicial", word, 3);
        }
        if (appended) e.symbolKinds_[std::size_t(variable)] = status;
        if (known && status == 2) {
            // Read again by an enclosing loop: the same text for the same slot replaces its earlier entry,
            // so that actualize does not add it up once per repetition.
            std::size_t last = e.rememberedTexts_.size() - 1;
            for (std::size_t i = last; i-- > 0;) {
                if (e.rememberedTargets_[i] == &value && e.rememberedTexts_[i] == e.rememberedTexts_[last]) {
                    e.rememberedTexts_.erase(e.rememberedTexts_.begin() + std::ptrdiff_t(i));
                    e.rememberedTargets_.erase(e.rememberedTargets_.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }

        readWord(stream, separator);
        if (separator.empty() || separator[0] != ',') fail("Error en datos: 'FOR' sin ',' después del valor inicial");
        seek(stream, tell(stream) - int(separator.size() - 1));
        skipBlanks(stream);
        if (isLineEnd(peek(stream))) fail("Error en datos: 'FOR' sin valor final definido");
        token = pointNext(stream, false);
        if (token != tokenNumber && token != tokenExpression) fail("Error en datos: 'FOR' con valor final incorrecto");
        double end = 0.0;
        if (readControlValue(stream, end, word, true) == readFailed) {
            checkExpression(word, "incorrecto");
            throw Error("Error en datos: 'FOR' con valor final", word, 3);
        }
        double step = 1.0;
        skipBlanks(stream);
        if (!isLineEnd(peek(stream))) {
            readWord(stream, separator);
            if (separator[0] != ',') fail("Error en datos: 'FOR' sin ',' después del valor final");
            seek(stream, tell(stream) - int(separator.size() - 1));
            skipBlanks(stream);
            if (isLineEnd(peek(stream))) fail("Error en datos: 'FOR' sin valor incremental definido");
            if (readControlValue(stream, step, word, true) == readFailed) {
                checkExpression(word, "incorrecto");
                throw Error("Error en datos: 'FOR' con valor incremental", word, 3);
            }
            if (step == 0.0) fail("Error en datos: 'FOR' con valor incremental nulo");
            skipBlanks(stream);
            if (!isLineEnd(peek(stream))) fail("Error en datos: 'FOR' con expresión después del valor incremental");
        }
        forEnds_[f] = end;
        forSteps_[f] = step;
        forBodies_[f] = tell(stream);

        double start = e.symbolValues_[std::size_t(variable)];
        const double runs = (end - start) / step;
        if (runs >= double(maxItems))
            throw Error("Error en datos: 'FOR' con más de ", std::to_string(maxItems), " iteraciones", 3);
        const bool empty = (end < start && step > 0.0) || (end > start && step < 0.0);
        if (!empty) {
            // The runs of every loop of the text count together: a loop inside another adds its runs each
            // time the outer body reaches it.
            forRuns_ += static_cast<long long>(runs) + 1;
            if (forRuns_ > maxItems)
                throw Error("Error en datos: 'FOR' con más de ", std::to_string(maxItems), " iteraciones", 3);
        }
        // A loop in a branch being skipped is not run: its body is stepped over once, like that of a loop whose
        // range is empty, and its END leaves the variable where the runs would have left it.
        forPassed_[std::size_t(f)] = !execute || empty;
        if (forPassed_[std::size_t(f)]) skip = {2, f};
        return true;
    } catch (...) {
        if (appended) e.removeLast();
        throw;
    }
}

bool FemInput::controlEnd(std::stringstream& stream, const std::string& word, int start) {
    if (controlBlocks_.size() == 0) fail("Error en datos: 'END' sin 'IF' ni 'FOR'");
    checkEndLine(stream, word);
    // The innermost open statement: the one opened last among those still open.
    while (!openBlocks_.empty() && !blockOpen(openBlocks_.back())) openBlocks_.pop_back();
    if (openBlocks_.empty()) fail("Error en datos: 'END' sin 'IF' ni 'FOR'");
    int block = openBlocks_.back();
    if (block > 0) {
        int k = block - 1;
        ifOpen_[k] = false;
        ifElse_[k] = false;
        openBlocks_.pop_back();
        // The END of an ELSEIF chain ends the enclosing IF too: it is read once more.
        if (ifElseIf_[k]) seek(stream, start);
        return true;
    }
    int f = -block - 1;
    auto close = [&] {
        forOpen_[f] = false;
        trackLoop(f);
        if (forRepeating_[std::size_t(f)]) {
            forRepeating_[std::size_t(f)] = 0;
            stopRepeating();
        }
        openBlocks_.pop_back();
    };
    int variable = forVariables_[f];
    if (variable < 0 || variable >= int(expression_.symbolValues_.size())) {
        close();
        return true;
    }
    double& value = expression_.symbolValues_[std::size_t(variable)];
    const double step = forSteps_[f], end = forEnds_[f];
    auto runsOn = [step, end](double v) { return (step > 0.0 && !(v > end)) || (step < 0.0 && !(v < end)); };
    // A step too small to change the value would repeat the body for ever.
    auto advance = [&] {
        const double next = value + step;
        if (next == value) fail("Error en datos: 'FOR' con valor incremental nulo");
        value = next;
    };
    if (forPassed_[std::size_t(f)]) {
        // The body was stepped over once; the steps of the runs alone (at most maxItems, as the FOR line
        // checked) bring the variable to the first value past the end.
        do advance();
        while (runsOn(value));
        close();
        return true;
    }
    advance();
    if (!runsOn(value)) {
        close();
        return true;
    }
    // From here on the loop reads its body again, and every run after this one will read it again too. A loop
    // whose first run made nothing, and whose runs would pass what the work may come to with their bytes alone
    // even if each of them made a thing, is refused now rather than after the work.
    const long long body = std::max(0, tell(stream) - forBodies_[f]);
    if (!forRepeating_[std::size_t(f)]) {
        forRepeating_[std::size_t(f)] = 1;
        startRepeating();
        // The runs still to come but one, so that the rounding of the sums cannot count one too many.
        const double runs = std::floor((end - value) / step);
        const double beyond = double(body - readWorkPerMade_);
        if (made_ == forMadeBefore_[std::size_t(f)] && beyond > 0.0 &&
            double(workAgain()) + runs * beyond > double(workAllowed()))
            workExceeded();
    }
    spend(body);
    seek(stream, forBodies_[f]);
    return true;
}

}  // namespace kelo
