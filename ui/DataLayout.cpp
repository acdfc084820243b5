// The window's layout of a truss: what it takes of a model read from a data file, and the data text it writes.

#include "ui/DataLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kelo/core/Error.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/PointQor.h"

namespace {

void append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& text, const char* format, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
}

const char* const symmetrySuffixes[9] = {"", " Y0", " -Y0", " X0", " -X0", " X0 Y0", " -X0 -Y0", " -X0 Y0",
                                         " X0 -Y0"};

}  // namespace

int symmetryKindOf(int sx, int sy) {
    if (sx == 0) return sy == 0 ? 0 : (sy & 4) ? 1 : (sy & 0x40) ? 2 : 0;
    if (sy == 0) return (sx & 1) ? 3 : (sx & 0x10) ? 4 : 0;
    if ((sx & 1) && (sy & 4)) return 5;
    if ((sx & 0x10) && (sy & 0x40)) return 6;
    if ((sx & 0x10) && (sy & 4)) return 7;
    if ((sx & 1) && (sy & 0x40)) return 8;
    return 0;
}

double DataLayout::take(const kelo::FemQor& model) {
    // The domain is the box of new joints; the window needs it whole, with a positive extent each way.
    const kelo::Vector<bool>& given = model.borderGiven_;
    if (given.size() < 2 || !given[0] || !given[1])
        throw kelo::Error("Error en datos: Restricciones de optimización sin dominio de optimización", 3);
    const char* const axes[2] = {"X", "Y"};
    for (int i = 0; i < 2; ++i) {
        const double extent = model.borderUpper_[i] - model.borderLower_[i];
        if (!std::isfinite(extent) || !(extent > 0))
            throw kelo::Error("Error en datos: Restricciones de optimización [", axes[i],
                              "] con límites incompatibles", 3);
    }
    // The window keeps the truss in the unit its data were written in: the model's numbers with the decimal
    // point moved back.
    auto data = [&model](double value, int power) {
        return kelo::FemQor::shiftedDecimal(value, -model.dataExponent_ * power);
    };
    length = data(model.borderUpper_[0] - model.borderLower_[0], 1);
    height = data(model.borderUpper_[1] - model.borderLower_[1], 1);

    material = kelo::Vector<double>(3, 210000.0, 7850.0, 260.0);
    if (model.materials_.size() > 0) {
        const kelo::Material* m = model.materials_[0];
        const auto* truss = dynamic_cast<const kelo::MaterialQor*>(m);
        if (truss != nullptr) {
            stressRatio = truss->stressCompression_ / truss->stressTension_;
            material = kelo::Vector<double>(3, m->young_, m->density_, truss->stressTension_);
        }
    }
    if (model.properties_.size() > 0) {
        property = model.properties_[0]->values_;
        if (property.size() > 0) property[0] = data(property[0], 2);
    }
    iterations = model.iterationLimit_;
    distance = model.distance_;
    crossings = model.crossings_;
    redundancy = model.redundancy_;
    geometryIterations = model.geometryIterations_;
    symmetryKind = symmetryKindOf(model.symmetryX_, model.symmetryY_);
    origin = model.borderLower_;
    for (int k = 0; k < origin.size(); ++k) origin[k] = data(origin[k], 1);

    // The joint table, in the model's point order; what load state 1 does not give is free and unloaded.
    const int n = model.points_.size();
    coordinates.resize(n, 2);
    supports.resize(n, 2);
    loads.resize(n, 2);
    movable.resize(n, 2);
    double largest = 0;
    for (int i = 0; i < n; ++i) {
        const kelo::Point* point = model.points_[i];
        const auto* truss = dynamic_cast<const kelo::PointQor*>(point);
        for (int k = 0; k < 2; ++k) {
            const double x = k < point->coordinates_.size() ? point->coordinates_[k] : 0.0;
            // The fraction is taken in the model's numbers, which are those of the same truss at any size.
            coordinates[i][k] = (x - model.borderLower_[k]) / (model.borderUpper_[k] - model.borderLower_[k]);
            supports[i][k] = point->restrained_.rows() > 1 && k < point->restrained_[1].size() &&
                             point->restrained_[1][k];
            loads[i][k] = point->globalLoads_.rows() > 1 && k < point->globalLoads_[1].size()
                              ? data(point->globalLoads_[1][k], 2)
                              : 0.0;
            movable[i][k] = truss != nullptr && k < truss->movable_.size() && truss->movable_[k];
            largest = std::max(largest, std::fabs(loads[i][k]));
        }
    }
    return largest;
}

std::string DataLayout::text() const {
    std::string text;
    const char* const end = "\r\n";
    const int n = coordinates.rows();
    const bool asOpened = !modified && origin.size() >= 2;
    const double ox = asOpened ? origin[0] : 0, oy = asOpened ? origin[1] : 0;
    if (n > 0) {
        text += "PUNTOS";
        text += end;
        // A joint's place is reckoned in the truss's own unit (the power of ten at or below the domain's
        // extent), to 16 digits as ever, and written in the data's unit as the number that a model reads back
        // as those digits in its own unit: the same truss drawn in millimetres or in metres reads as the same
        // numbers. Written as 16 digits, a place in millimetres could read back an ulp away from the place in
        // metres, and the last bit of an input can decide the path of a run.
        const int unit = kelo::FemQor::lengthExponentOf(std::max(length, height));
        auto place = [unit](double fraction, double extent, double start) {
            char digits[32];
            if (unit == 0) {
                std::snprintf(digits, sizeof digits, "%1.16g", fraction * extent + start);
                return std::string(digits);
            }
            using kelo::FemQor;
            const double own = fraction * FemQor::shiftedDecimal(extent, unit) + FemQor::shiftedDecimal(start, unit);
            std::snprintf(digits, sizeof digits, "%1.16g", own);
            const double wanted = std::strtod(digits, nullptr);
            const double first = FemQor::shiftedDecimal(wanted, -unit);
            double written = first, below = first, above = first;
            for (int k = 0; k < 16 && FemQor::shiftedDecimal(written, unit) != wanted; ++k) {
                if (k % 2 == 0) written = above = std::nextafter(above, HUGE_VAL);
                else written = below = std::nextafter(below, -HUGE_VAL);
            }
            if (FemQor::shiftedDecimal(written, unit) != wanted) written = first;
            std::snprintf(digits, sizeof digits, "%1.16g", written);
            if (std::strtod(digits, nullptr) != written) std::snprintf(digits, sizeof digits, "%.17g", written);
            return std::string(digits);
        };
        for (int i = 0; i < n; ++i) {
            append(text, "   %i   %s   %s", i + 1, place(coordinates[i][0], length, ox).c_str(),
                   place(coordinates[i][1], height, oy).c_str());
            text += end;
        }
        text += end;
    }
    if (material.size() >= 3) {
        text += "MATERIALES";
        text += end;
        if (stressRatio == 1.0)
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g", material[0], material[1],
                   material[2]);
        else
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g %1.16g", material[0],
                   material[1], material[2], stressRatio * material[2]);
        text += end;
        text += end;
    }
    if (property.size() > 0) {
        text += "PROPIEDADES";
        text += end;
        append(text, "   1   %1.16g", property[0]);
        text += end;
        text += end;
    }
    text += "ELEMENTOS_NODOS";
    text += end;
    text += "   ARTICULADO   1   1";
    text += end;
    if (n > 0) {
        text += end;
        text += "DESPLAZAMIENTOS_GLOBALES_PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            if (!supports[i][0] && !supports[i][1]) continue;
            append(text, "   %i   1", i + 1);
            for (int j = 0; j < 2; ++j) text += supports[i][j] ? "   0" : "   LIBRE";
            text += end;
        }
        text += end;
        text += "CARGAS_GLOBALES_PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            if (loads[i][0] == 0.0 && loads[i][1] == 0.0) continue;
            append(text, "   %i   1   %1.16g   %1.16g", i + 1, loads[i][0], loads[i][1]);
            text += end;
        }
    }
    text += end;
    text += "MÉTODO_OPTIMIZACIÓN  COMPLIANCE";
    text += end;
    text += end;
    text += "RESTRICCIONES_OPTIMIZACIÓN";
    text += end;
    auto clauseX = [&] {
        if (asOpened) append(text, "   X %1.16g %1.16g", ox, ox + length);
        else append(text, "   X 0 %1.16g", length);
    };
    auto clauseY = [&] {
        if (asOpened) append(text, "   Y %1.16g %1.16g", oy, oy + height);
        else append(text, "   Y 0 %1.16g", height);
    };
    for (int i = 0; i < n; ++i) {
        if (!movable[i][0] && !movable[i][1]) continue;
        append(text, "   %i", i + 1);
        text += "   BORDE";
        if (movable[i][0]) clauseX();
        if (movable[i][1]) clauseY();
        text += end;
    }
    text += "   NUEVOS   BORDE";
    clauseX();
    clauseY();
    text += end;
    text += end;
    append(text, "ITERACIONES_OPTIMIZACIÓN  %i", iterations);
    text += end;
    if (distance != 0.0) {
        text += end;
        append(text, "DISTANCIA_OPTIMIZACIÓN  %1.16g", distance);
        text += end;
    }
    if (crossings != 2) {
        text += end;
        if (crossings == -1) text += "CRUCES_OPTIMIZACIÓN  ILIMITADOS";
        else append(text, "CRUCES_OPTIMIZACIÓN  %i", crossings);
        text += end;
    }
    if (redundancy != 2) {
        text += end;
        if (redundancy == -1) text += "HIPERESTATICIDAD_OPTIMIZACIÓN  ILIMITADA";
        else append(text, "HIPERESTATICIDAD_OPTIMIZACIÓN  %i", redundancy);
        text += end;
    }
    if (geometryIterations != 0) {
        text += end;
        append(text, "ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN  %i", geometryIterations);
        text += end;
    }
    if (symmetryKind > 0 && symmetryKind <= 8) {
        text += end;
        text += "SIMETRÍA_OPTIMIZACIÓN ";
        text += symmetrySuffixes[symmetryKind];
        text += end;
    }
    return text;
}


void readAsWindow(kelo::FemQor& model, const std::string& fileText) {
    DataLayout layout;
    {
        kelo::FemQor file;
        file.read(fileText.c_str(), false, true, 0);
        layout.take(file);
    }
    layout.modified = false;
    model.read(layout.text().c_str(), false, true, 0);
    model.text_ = fileText;
}
