#pragma once

// The input text of a small frame for the tests that read a model the way the tools and the window do.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace analysistest {

// A portal frame: columns of 4 m, a beam of 6 m, both feet clamped; a side load in state 1, a load down the
// beam in state 2, their combination in state 3. Each replacement swaps one whole line of the text for
// another (which may hold several lines).
inline std::string portal(const std::vector<std::pair<std::string, std::string>>& replacements = {}) {
    std::vector<std::string> lines = {"PUNTOS",
                                      "1 0 0",
                                      "2 0 4",
                                      "3 6 4",
                                      "4 6 0",
                                      "LÍNEAS",
                                      "1 POLINOMIAL 1 2",
                                      "2 POLINOMIAL 2 3",
                                      "3 POLINOMIAL 4 3",
                                      "MATERIALES",
                                      "1 YOUNG 2.1e11 DENSIDAD 7850",
                                      "PROPIEDADES",
                                      "1 5e-3 4e-5",
                                      "ELEMENTOS_LÍNEAS",
                                      "TODAS RÍGIDO 1 1",
                                      "MALLADO_LÍNEAS",
                                      "TODAS 2",
                                      "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
                                      "1,4 0 0 0 0",
                                      "CARGAS_GLOBALES_PUNTOS",
                                      "2 1 1e4 0 0",
                                      "CARGAS_GLOBALES_LÍNEAS",
                                      "2 2 UNIFORME 0 -5e3",
                                      "COMBINACIONES_ESTADOS_CARGAS",
                                      "3 1 1.5 2 1.35"};
    for (const auto& [from, to] : replacements) {
        bool found = false;
        for (std::string& line : lines) {
            if (line != from) continue;
            line = to;
            found = true;
        }
        EXPECT_TRUE(found) << from;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace analysistest
