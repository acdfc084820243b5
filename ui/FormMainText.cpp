// The data text: the window's joint table and parameters written in the input language, and the rebuild that
// parses it into a new model.

#include "ui/FormMain.h"

#include <cstdarg>
#include <cstdio>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/language/Language.h"
#include "truss/FemQor.h"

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

std::string TFormMain::DataText() const {
    std::string text;
    const char* const end = "\r\n";
    const int n = coordinates_.rows();
    const double length = length_, height = height_;
    const bool asOpened = !dataModified_ && origin_.size() >= 2;
    const double ox = asOpened ? origin_[0] : 0, oy = asOpened ? origin_[1] : 0;
    if (n > 0) {
        text += "PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            append(text, "   %i   %1.16g   %1.16g", i + 1, coordinates_[i][0] * length + ox,
                   coordinates_[i][1] * height + oy);
            text += end;
        }
        text += end;
    }
    if (material_.size() >= 3) {
        text += "MATERIALES";
        text += end;
        if (stressRatio_ == 1.0)
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g", material_[0], material_[1],
                   material_[2]);
        else
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g %1.16g", material_[0],
                   material_[1], material_[2], stressRatio_ * material_[2]);
        text += end;
        text += end;
    }
    if (property_.size() > 0) {
        text += "PROPIEDADES";
        text += end;
        append(text, "   1   %1.16g", property_[0]);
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
            if (!supports_[i][0] && !supports_[i][1]) continue;
            append(text, "   %i   1", i + 1);
            for (int j = 0; j < 2; ++j) text += supports_[i][j] ? "   0" : "   LIBRE";
            text += end;
        }
        text += end;
        text += "CARGAS_GLOBALES_PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            if (loads_[i][0] == 0.0 && loads_[i][1] == 0.0) continue;
            append(text, "   %i   1   %1.16g   %1.16g", i + 1, loads_[i][0], loads_[i][1]);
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
        if (!movable_[i][0] && !movable_[i][1]) continue;
        append(text, "   %i", i + 1);
        text += "   BORDE";
        if (movable_[i][0]) clauseX();
        if (movable_[i][1]) clauseY();
        text += end;
    }
    text += "   NUEVOS   BORDE";
    clauseX();
    clauseY();
    text += end;
    text += end;
    append(text, "ITERACIONES_OPTIMIZACIÓN  %i", iterations_);
    text += end;
    if (distance_ != 0.0) {
        text += end;
        append(text, "DISTANCIA_OPTIMIZACIÓN  %1.16g", distance_);
        text += end;
    }
    if (crossings_ != 2) {
        text += end;
        if (crossings_ == -1) text += "CRUCES_OPTIMIZACIÓN  ILIMITADOS";
        else append(text, "CRUCES_OPTIMIZACIÓN  %i", crossings_);
        text += end;
    }
    if (redundancy_ != 2) {
        text += end;
        if (redundancy_ == -1) text += "HIPERESTATICIDAD_OPTIMIZACIÓN  ILIMITADA";
        else append(text, "HIPERESTATICIDAD_OPTIMIZACIÓN  %i", redundancy_);
        text += end;
    }
    if (geometryIterations_ != 0) {
        text += end;
        append(text, "ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN  %i", geometryIterations_);
        text += end;
    }
    if (symmetryKind_ > 0 && symmetryKind_ <= 8) {
        text += end;
        text += "SIMETRÍA_OPTIMIZACIÓN ";
        text += symmetrySuffixes[symmetryKind_];
        text += end;
    }
    return kelo::Language::translate(text, 0, 0);
}

void TFormMain::GenerateFile(const std::string& fileName) {
    const std::string text = DataText();
    if (!fileName.empty()) {
        kelo::FileWrite::write(fileName, text);
        InvalidateOpenGL();
        return;
    }
    // A run further up the stack still uses the model and its optimization: they stay until it returns.
    if (running_ > 0) return;
    const int selected = fem_ != nullptr ? fem_->pointSelected_ : -1;
    try {
        NewFem();
    } catch (const kelo::Error& error) {
        // Back to the defaults; a failure while doing so is only reported, so that it cannot repeat forever.
        if (!recovering_) {
            recovering_ = true;
            ResetData();
            recovering_ = false;
            if (fem_ != nullptr) fem_->dataError_ = true;
        }
        MessageError(error.message_, error.kind_);
        InvalidateOpenGL();
        return;
    }
    fem_->pointSelected_ = selected;
    fem_->read(text.c_str(), false, true, 0);
    CopyData();
    Actualized();
    MessageTrace("");
    InvalidateOpenGL();
}

