#pragma once

// The same layout written in other consistent units: the material line of a layout's text (the window's steel,
// E 210000, density 7850, allowable 260, as N, mm and MPa with a mass unit) in SI units or in kN-based ones.
// Density over allowable stress, which sizes every bar, is then a millionth of the written one, and so is every
// mass.

#include <stdexcept>
#include <string>

#include "optimization_run_support.h"

namespace unit_systems {

struct UnitSystem {
    const char* name;
    double young, density, stress;
    double mass;   // a mass in these units over the same mass in the written ones
};

constexpr UnitSystem written{"written", 210000.0, 7850.0, 260.0, 1.0};
constexpr UnitSystem si{"SI", 2.1e11, 7850.0, 2.6e8, 1e-6};
constexpr UnitSystem kilonewtons{"kN", 2.1e8, 7.85, 2.6e5, 1e-6};

inline std::string materialLine(const UnitSystem& u, double stressRatio) {
    using optimization_run::number;
    std::string line = "YOUNG " + number(u.young) + "   DENSIDAD " + number(u.density) + "   TENSIÓN " +
                       number(u.stress);
    if (stressRatio != 1.0) line += " " + number(u.stress * stressRatio);
    return line;
}

// The layout's text with its material in the units u.
inline std::string layoutText(const optimization_run::Layout& layout, const UnitSystem& u) {
    std::string text = optimization_run::layoutText(layout);
    const std::string from = materialLine(written, layout.stressRatio);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no material line");
    return text.replace(at, from.size(), materialLine(u, layout.stressRatio));
}

}  // namespace unit_systems
