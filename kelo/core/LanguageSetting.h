#pragma once

// Every text inside the program is Windows-1252: the build compiles string literals to it.
static_assert(sizeof("Á") == 2, "compile with -finput-charset=UTF-8 -fexec-charset=CP1252");

namespace kelo {

// The one process-wide choice of interface language, reached as kelo::Language::language_.
// It lives below the vocabulary service because the text helpers read it too.
struct LanguageSetting {
    // 0 Spanish (texts shown as written), any other value English.
    static inline int language_ = 1;
};

}  // namespace kelo
