#include <algorithm>
#include <string>

#include "kelo/core/Str.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"

namespace kelo {

namespace {

const char mark = Str::columnMark_;

std::string cell(const std::string& value) { return std::string(1, mark) + value; }

std::string heading(const char* text, int width) { return Str::textTab(mark, true, width, width, 1, text); }

}  // namespace

void Optimization::writeOptimization(std::string& out) {
    out.clear();
    if (iteration_ == reportMark_) return;
    FemQor& m = *model_;
    const bool doubled = m.reportDoubling_ != -1;
    const bool extended = m.precise_;
    const double mass = m.toDataUnit(objective_, 3);
    const double objective = doubled ? 2.0 * mass : mass;

    if (reportMark_ == -1) {
        runClock_.start();
        const std::string dashes(extended ? 128 : 103, '-');
        out += dashes + "\r\n";
        out += heading("ite", 6) + heading("nud", 5) + heading("bar", 6) + heading("tie", 10) + heading("dif", 10) +
               heading("funObj", 17) + heading("dif(%)", 13) + heading("difAcu(%)", 10) + heading("áreMín", 13) +
               heading("áreMáx", 13);
        if (extended) out += heading("var", 5) + heading("geo", 6) + heading("geoVar", 6) + heading("geo(%)", 2);
        out += "\r\n" + dashes + "\r\n";
    }
    if (iteration_ == 1) {
        reportFirst_ = objective;
        reportPrevious_ = objective;
    }
    if (reportFirst_ == 0.0) reportFirst_ = 1.0;
    if (reportPrevious_ == 0.0) reportPrevious_ = 1.0;

    if (retrySeed_ >= 1) out += cell(Str::format(retrySeed_, 1)) + cell(Str::format(iteration_, 4));
    else out += cell(Str::format(iteration_, 5));
    out += cell(Str::format(m.numNodosNetos(), 4));
    out += cell(Str::format(m.numElementosNetos(), 5));

    double t = 0.0;
    if (iteration_ > 0) {
        t = runClock_.total(-1);
        const double d = std::max(t - reportTime_, 1e-06);
        out += cell(Str::format(t, 2, 9, 1, 0));
        out += cell(Str::format(d, 2, 9, 1, 0));
        out += cell(Str::format(objective, 8, 16, 2, 0));
        out += cell(Str::format((objective / reportPrevious_ - 1.0) * 100.0, 7, 12, 1, 0));
        out += cell(Str::format((objective / reportFirst_ - 1.0) * 100.0, 4, 9, 1, 0));
        out += cell(Str::format(m.toDataUnit(m.activeAreaMin_, 2), 4, 12, 2, 0));
        out += cell(Str::format(m.toDataUnit(m.activeAreaMax_, 2), 4, 12, 2, 0));
        if (extended) {
            out += cell(Str::format(variableCount_, 4));
            if (variableCount_ > 0 && gradientEvaluations_ > 0) {
                out += cell(Str::format(gradientEvaluations_, 5));
                out += cell(Str::format(static_cast<double>(gradientEvaluations_) / variableCount_, 2, 6, 1, 0));
                const double share = std::clamp(geometryClock_.total() * 100.0 / d, 0.1, 99.9);
                out += cell(Str::format(share, 1, 6, 1, 0));
            }
            if (fallbackCount_ > 0) out += cell(Str::format(fallbackCount_, 2));
        }
    }

    reportMark_ = iteration_;
    reportTime_ = t;
    reportPrevious_ = objective;
}

}  // namespace kelo
