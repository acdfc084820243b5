// The model summary: the counts of points and lines and, for a model of bars, its volume and mass.
#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Undefined.h"
#include "kelo/reports/ReportCells.h"

namespace kelo {

void Fem::writeSummary(std::string& text) {
    using report::kEnd;
    using report::kMark;
    if (dataError_) return;

    // The mass is known when some line with elements and a material has a density and none lacks one.
    bool defined = false, undefined = false;
    bool longForm = isThereLink();
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        if (line->elementType_ >= 3 && line->elementType_ <= 12) longForm = true;
        if (line->elementType_ == 0 || line->material_ == nullptr) continue;
        if (Undefined::is(line->material_->density_)) undefined = true;
        else defined = true;
    }
    const bool massShown = defined && !undefined;

    text.clear();
    text += report::rule(17);
    text += Language::translate(kMark + std::string("modelo de diseño") + kEnd, 2, 0);
    text += report::rule(17);
    const int digits = precise_ ? 8 : 4;
    const auto item = [&text](const char* label, const std::string& value) {
        text += Language::translate(kMark + std::string(label), 1, 0);
        text += kMark + value + kEnd;
    };
    if (longForm) {
        item("puntos  =", Str::format(points_.size(), 0));
        item("líneas  =", Str::format(lines_.size(), 0));
        item("volumen =", Str::format(volume_, digits, 0, 2, 0));
        if (massShown) item("masa    =", Str::format(mass_, digits, 0, 2, 0));
    } else {
        item("puntos =", Str::format(points_.size(), 0));
        item("líneas =", Str::format(lines_.size(), 0));
    }
}

}  // namespace kelo
