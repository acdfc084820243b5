#pragma once

// Pieces shared by the section readers of the model: messages joined from texts and numbers, the statuses
// a number of a data line may have, entities found by their number, and stream steps the lexer does not
// offer.

#include <cmath>
#include <sstream>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/core/Vector.h"
#include "kelo/language/FemInput.h"

namespace kelo::reading {

inline void put(std::string& message, const std::string& text) { message += text; }
inline void put(std::string& message, const char* text) { message += text; }
inline void put(std::string& message, int n) { message += Str::format(n, 0); }
inline void put(std::string& message, double x) { message += Str::format(x, 0, 0, 0, 0); }

// A data error (kind 3) whose text is the pieces joined as kelo::Error joins them: texts as they are,
// integers in decimal, reals in general notation with six significant digits.
template <class... Pieces>
Error dataError(const Pieces&... pieces) {
    std::string message;
    (put(message, pieces), ...);
    return Error(message, 3);
}

// Inside a catch block: raises the error being handled again as a new kelo::Error with the same text and
// kind and no object; any other exception passes on as it is.
[[noreturn]] inline void rethrowPlain() {
    try {
        throw;
    } catch (const Error& e) {
        throw Error(e.message_, e.kind_);
    }
}

// A number of a data line counts when it is a constant or an expression of parameters and functions; one
// that depends on the variable x1, or that failed, does not.
inline bool accepted(int status) { return status == 1 || status == 2; }

// A number read for a value that is copied elsewhere (added to a load, stored in a table whose storage
// moves): its expression is not remembered.
inline int readTemporary(FemInput& reader, std::stringstream& input, double& value, std::string& text) {
    const int status = reader.readNumber(input, value, text, true, true, false);
    if (status == 2 || status == 4) reader.expression_.forgetLast();
    return status;
}

// Token kinds that start a data line: a number or expression, and for lines that begin with a list also a
// keyword inside a section (TODOS).
inline bool number(int kind) { return kind == FemInput::tokenNumber || kind == FemInput::tokenExpression; }
inline bool startsList(int kind) { return number(kind) || kind == FemInput::tokenSubcommand; }

// The first entity of the list with that number, or null.
template <class Entity>
Entity* findId(const Vector<Entity*>& list, int id) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->id_ == id) return list[i];
    return nullptr;
}

// The numbers of every entity of the list, in order, appended.
template <class Entity>
void appendIds(const Vector<Entity*>& list, Vector<int>& ids) {
    const int old = ids.size();
    ids.resize(old + list.size());
    for (int i = 0; i < list.size(); ++i) ids[old + i] = list[i]->id_;
}

// Skips the rest of the input line and its line end (CR LF, LF or a lone CR). The end marker '#' stays, so
// that the input still ends there.
inline void skipRestOfLine(std::stringstream& input) {
    std::streambuf* buffer = static_cast<std::ios&>(input).rdbuf();
    for (;;) {
        const int c = buffer->sgetc();
        if (c == std::char_traits<char>::eof() || c == '#') return;
        buffer->sbumpc();
        if (c == '\n') return;
        if (c == '\r') {
            if (buffer->sgetc() == '\n') buffer->sbumpc();
            return;
        }
    }
}

// The coordinates of two points agree within the tolerance in every component they share.
template <class P>
bool coincident(const P* a, const P* b, double tolerance) {
    const Vector<double>& x = a->coordinates_;
    const Vector<double>& y = b->coordinates_;
    if (x.size() != y.size()) return false;
    for (int k = 0; k < x.size(); ++k)
        if (!(std::abs(x[k] - y[k]) < tolerance)) return false;
    return true;
}

}  // namespace kelo::reading
