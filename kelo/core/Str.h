#pragma once

#include <string>

namespace kelo {

// Helpers for 8-bit Spanish text in Windows-1252. Static members only.
class Str {
public:
    Str() = delete;

    // Decimal integer, right-aligned with blanks in a field of at least `width` characters (0: no padding).
    static std::string format(int n, int width);
    static std::string format(long long n, int width);
    // A real with an optional unit. notation: 1 fixed, 2 scientific, other general (%g). precision 0 means 6
    // (general, scientific) or no decimals (fixed). width pads the number alone. unit: 0 none, 1 bytes,
    // 2 flops, 3 seconds; any other unit gives an empty text. '.' is always the decimal separator.
    static std::string format(double x, int precision, int width, int notation, int unit);
    // The text right-aligned in a field of at least `width` characters, padded on the left with `fill`.
    static std::string format(std::string text, int width, char fill);
};

}  // namespace kelo
