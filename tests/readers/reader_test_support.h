#pragma once

// A model read from text with the finite-element vocabulary, the message of a failed read, and the
// untranslated words that the English rendering of a message reports.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

namespace readertest {

// The finite-element programs merge the common and finite-element vocabulary; this test program merges
// nothing else.
inline void useFemVocabulary() { kelo::LanguageFem::initialize(); }

// The message of the data error that reading the text raises, empty when it reads; a failure of another
// kind is reported.
inline std::string readError(kelo::Fem& fem, const std::string& text) {
    try {
        fem.read(text.c_str(), false, false, 0);
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3) << e.message_;
        return e.message_;
    }
    return std::string();
}

// Reads a text that must read.
inline void readModel(kelo::Fem& fem, const std::string& text) {
    const std::string message = readError(fem, text);
    ASSERT_EQ(message, "") << text;
}

// What the vocabulary cannot translate of a message when English is selected.
inline std::vector<std::string> untranslated(const std::string& message, std::string* english = nullptr) {
    static std::vector<std::string> reports;
    reports.clear();
    const int language = kelo::Language::language_;
    kelo::Language::errorHook_ = [](const char* report) { reports.emplace_back(report); };
    kelo::Language::language_ = 1;
    const std::string result = kelo::Language::translate(message, 0, 0);
    kelo::Language::language_ = language;
    kelo::Language::errorHook_ = nullptr;
    if (english) *english = result;
    return reports;
}

// Everything the readers put into a model, written out line by line, so that two models read from texts can
// be compared whole. Material labels are left out: a library material keeps the word it was named by.
class Description {
public:
    explicit Description(const kelo::Fem& fem) {
        out_.precision(17);
        out_ << "states " << fem.numStates_ << " defined" << list(fem.statesDefined_) << "\n";
        for (int i = 0; i < fem.points_.size(); ++i) point("point", fem.points_[i]);
        for (int i = 0; i < fem.lines_.size(); ++i) line("line", fem.lines_[i]);
        for (int i = 0; i < fem.materials_.size(); ++i) {
            const kelo::Material* m = fem.materials_[i];
            out_ << "material " << m->id_ << " " << m->young_ << " " << m->poisson_ << " " << m->density_ << " "
                 << m->expansion_ << " " << m->conductivity_ << "\n";
        }
        for (int i = 0; i < fem.properties_.size(); ++i) property("property", fem.properties_[i]);
        for (int i = 0; i < fem.couplings_.size(); ++i) line("coupling", fem.couplings_[i]);
        for (int i = 0; i < fem.couplingPoints_.size(); ++i) point("joint", fem.couplingPoints_[i]);
        for (int i = 0; i < fem.springProperties_.size(); ++i) property("stiffness", fem.springProperties_[i]);
        for (int i = 0; i < fem.springLines_.size(); ++i) line("spring", fem.springLines_[i]);
        for (int r = 0; r < fem.combinations_.rows(); ++r)
            out_ << "combination" << list(fem.combinations_[r]) << " factors" << list(fem.combinationFactors_[r])
                 << "\n";
        for (int r = 0; r < fem.envelopes_.rows(); ++r) out_ << "envelope" << list(fem.envelopes_[r]) << "\n";
        for (int r = 0; r < fem.accelerations_.rows(); ++r)
            out_ << "gravity " << r << list(fem.accelerations_[r]) << "\n";
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;

    template <class T>
    static std::string list(const kelo::Vector<T>& v) {
        std::ostringstream s;
        s.precision(17);
        for (int i = 0; i < v.size(); ++i) s << " " << v[i];
        return s.str();
    }
    template <class T>
    std::string rows(const char* name, const kelo::MatrixProf<T>& table) {
        std::ostringstream s;
        for (int r = 0; r < table.rows(); ++r) s << " " << name << r << ":" << list(table[r]);
        return s.str();
    }
    void point(const char* kind, const kelo::Point* p) {
        out_ << kind << " " << p->id_ << list(p->coordinates_) << " type " << p->type_ << " material "
             << (p->material_ ? p->material_->id_ : 0) << " property " << (p->property_ ? p->property_->id_ : 0)
             << rows("imposed", p->imposed_) << rows("restrained", p->restrained_) << rows("angles", p->angles_)
             << rows("loads", p->globalLoads_) << "\n";
    }
    void property(const char* kind, const kelo::Property* p) {
        out_ << kind << " " << p->id_ << " '" << p->name_ << "'" << list(p->values_) << " variable " << p->expression_
             << "\n";
    }
    void line(const char* kind, const kelo::Line* l) {
        out_ << kind << " " << l->id_ << " geometry " << l->geometryKind_ << " points";
        for (int k = 0; k < l->points_.size(); ++k) out_ << " " << l->points_[k]->id_;
        out_ << " type " << l->elementType_ << " material " << (l->material_ ? l->material_->id_ : 0) << " sets";
        for (int k = 0; k < l->properties_.size(); ++k) out_ << " " << l->properties_[k]->id_;
        out_ << " divisions " << l->divisions_ << " spacing " << l->spacing_ << " dofs" << list(l->couplings_)
             << " temperature" << list(l->temperature_) << " misfit" << list(l->lackOfFit_);
        for (int s = 0; s < l->loadsGlobal_.rows(); ++s)
            for (int k = 0; k < l->loadsGlobal_[s].size(); ++k)
                if (l->loadsGlobal_[s][k].size() > 0) out_ << " punctual" << s << ":" << list(l->loadsGlobal_[s][k]);
        for (int s = 0; s < l->loadsLocal_.rows(); ++s)
            for (int k = 0; k < l->loadsLocal_[s].size(); ++k)
                if (l->loadsLocal_[s][k].size() > 0) out_ << " localPunctual" << s << ":" << list(l->loadsLocal_[s][k]);
        for (int s = 0; s < l->distributedGlobal_.rows(); ++s)
            for (int k = 0; k < l->distributedGlobal_[s].size(); ++k)
                for (int r = 0; r < l->distributedGlobal_[s][k].rows(); ++r)
                    out_ << " distributed" << s << "." << k << ":" << list(l->distributedGlobal_[s][k][r]);
        for (int s = 0; s < l->distributedLocal_.rows(); ++s)
            for (int k = 0; k < l->distributedLocal_[s].size(); ++k)
                for (int r = 0; r < l->distributedLocal_[s][k].rows(); ++r)
                    out_ << " localDistributed" << s << "." << k << ":" << list(l->distributedLocal_[s][k][r]);
        out_ << "\n";
    }
};

inline std::string describe(const kelo::Fem& fem) { return Description(fem).text(); }

// A grid frame of side x side bays as an engineer writes it with loops: points and bars by two nested loops,
// elements and meshing of every line by TODAS, the bottom row fixed, loads along the left side and the top.
inline std::string frameByLoops(int side) {
    return "PARÁMETROS\n n " + std::to_string(side) + "\n dx 3\n dy 3.5\n"
           "PUNTOS\nFOR i = 0, n\nFOR j = 0, n\n i*(n+1)+j+1  j*dx  i*dy\nEND\nEND\n"
           "LÍNEAS\nFOR i = 0, n\nFOR j = 0, n-1\n i*n+j+1 POLINOMIAL i*(n+1)+j+1 i*(n+1)+j+2\nEND\nEND\n"
           "FOR i = 0, n-1\nFOR j = 0, n\n (n+1)*n+i*(n+1)+j+1 POLINOMIAL i*(n+1)+j+1 (i+1)*(n+1)+j+1\nEND\nEND\n"
           "MATERIALES\n 1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n 1 5e-3 8e-5\n"
           "ELEMENTOS_LÍNEAS\n TODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\n TODAS 1\n"
           "DESPLAZAMIENTOS_GLOBALES_PUNTOS\nFOR j = 0, n\n j+1 0 0 0 0\nEND\n"
           "CARGAS_GLOBALES_PUNTOS\nFOR i = 1, n\n i*(n+1)+1 1 1e4 0 0\nEND\n"
           "FOR j = 0, n\n n*(n+1)+j+1 2 0 -1e4 0\nEND\nCOMBINACIONES_ESTADOS_CARGAS\n 3 1 1.5 2 1.35\n";
}

class ReaderTest : public testing::Test {
protected:
    void SetUp() override { useFemVocabulary(); }
    kelo::Fem fem;
};

}  // namespace readertest
