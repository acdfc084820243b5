#include "kelo/core/Str.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kelo {

namespace {

std::string padLeft(std::string text, int width, char fill) {
    if (width > 0 && static_cast<std::size_t>(width) > text.size())
        text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
    return text;
}

// The number as printf's %g, %f or %e would write it in the C locale, whatever locale the process runs in.
std::string writeReal(double x, int precision, int notation) {
    std::chars_format form = notation == 1   ? std::chars_format::fixed
                             : notation == 2 ? std::chars_format::scientific
                                             : std::chars_format::general;
    if (precision < 0 || (precision == 0 && notation != 1)) precision = 6;
    std::string buffer(std::size_t(400) + static_cast<std::size_t>(precision), '\0');
    for (;;) {
        auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, form, precision);
        if (error == std::errc()) {
            buffer.resize(static_cast<std::size_t>(end - buffer.data()));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The part of a byte or flop count below 1000, written as a whole number truncated toward zero.
std::string writeWhole(double x) {
    double whole = std::trunc(x);
    if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
        return std::to_string(static_cast<int>(whole));
    return writeReal(whole, 0, 1);  // far negative, not a number: no int can hold it
}

}  // namespace

std::string Str::format(int n, int width) { return padLeft(std::to_string(n), width, ' '); }

std::string Str::format(long long n, int width) { return padLeft(std::to_string(n), width, ' '); }

std::string Str::format(std::string text, int width, char fill) { return padLeft(std::move(text), width, fill); }

std::string Str::format(double x, int precision, int width, int notation, int unit) {
    if (unit < 0 || unit > 3) return std::string();
    double value = x;
    const char* suffix = "";
    bool whole = false;
    if (unit == 1 || unit == 2) {
        static const double thresholds[] = {1e24, 1e21, 1e18, 1e15, 1e12, 1e9, 1e6, 1e3};
        static const double scales[] = {1e-24, 1e-21, 1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3};
        static const char* const bytes[] = {" Ybytes", " Zbytes", " Ebytes", " Pbytes",
                                            " Tbytes", " Gbytes", " Mbytes", " kbytes"};
        static const char* const flops[] = {" Yflops", " Zflops", " Eflops", " Pflops",
                                            " Tflops", " Gflops", " Mflops", " kflops"};
        if (x >= 1e27) precision = 1;
        int row = 0;
        while (row < 8 && !(x >= thresholds[row])) ++row;
        if (row < 8) {
            value = x * scales[row];
            suffix = unit == 1 ? bytes[row] : flops[row];
        } else {
            whole = true;
            suffix = unit == 1 ? " bytes" : " flops";
        }
    } else if (unit == 3) {
        // Larger units divide, smaller ones multiply, as the scale reads.
        static const struct {
            double threshold;
            double scale;
            bool divide;
            const char* suffix;
        } seconds[] = {
            {3.1536e10, 3.1536e10, true, " mil"}, {3.1536e9, 3.1536e9, true, " sig"},
            {31536000.0, 31536000.0, true, " año"}, {2592000.0, 2592000.0, true, " mes"},
            {86400.0, 86400.0, true, " día"},      {3600.0, 3600.0, true, " h"},
            {60.0, 60.0, true, " min"},            {1.0, 1.0, true, " s"},
            {0.001, 1000.0, false, " ms"},         {1e-6, 1e6, false, " µs"},
        };
        if (x >= 3.1536e13) precision = 1;
        suffix = " ns";
        value = x * 1e9;
        for (const auto& row : seconds) {
            if (x >= row.threshold) {
                value = row.divide ? x / row.scale : x * row.scale;
                suffix = row.suffix;
                break;
            }
        }
    }
    std::string number = whole ? writeWhole(value) : writeReal(value, precision, notation);
    return padLeft(std::move(number), width, ' ') + suffix;
}

}  // namespace kelo
