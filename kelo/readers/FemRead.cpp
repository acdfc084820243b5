// The general reader of the model's input language: it splits the text into section keywords and hands each
// one to the section readers in a fixed order. Also the model-style record that every design section keeps,
// the parameters section, and the stream, evaluator and lookup helpers the readers share.

#include <utility>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::dataError;

namespace {

std::streambuf* bufferOf(std::stringstream& input) { return static_cast<std::ios&>(input).rdbuf(); }

}  // namespace

int Fem::inputPosition(std::stringstream& input) {
    return int(bufferOf(input)->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

void Fem::inputMoveTo(std::stringstream& input, int position) {
    input.clear();
    bufferOf(input)->pubseekpos(std::streampos(std::streamoff(position)), std::ios_base::in);
}

double& Fem::appendValue(Vector<double>& values) {
    const int n = values.size();
    if (n < values.capacity() || n == 0) {
        values.push_back(0.0);
        return values[n];
    }
    // The storage moves (with room to spare, so that a long list moves seldom): the remembered expressions
    // that write into it must follow it.
    const double* old = &values[0];
    appendGrowing(values, 0.0);
    double* moved = &values[0];
    for (double*& target : expression_.rememberedTargets_)
        if (target >= old && target < old + n) target = moved + (target - old);
    return values[n];
}

void Fem::forgetTargets(const void* first, std::size_t bytes) {
    const char* begin = static_cast<const char*>(first);
    const char* end = begin + bytes;
    expression_.forgetIf([begin, end](const double* t) {
        const char* target = reinterpret_cast<const char*>(t);
        return target >= begin && target < end;
    });
}

Point* Fem::pointById(int id) {
    if (!index_) return reading::findId(points_, id);
    index_->points.follow(points_);
    return index_->points.find(id);
}

Line* Fem::lineById(int id) {
    if (!index_) return reading::findId(lines_, id);
    index_->lines.follow(lines_);
    return index_->lines.find(id);
}

Material* Fem::materialById(int id) {
    if (!index_) return reading::findId(materials_, id);
    index_->materials.follow(materials_);
    return index_->materials.find(id);
}

Property* Fem::propertyById(int id) {
    if (!index_) return reading::findId(properties_, id);
    index_->properties.follow(properties_);
    return index_->properties.find(id);
}

bool Fem::anyElementType() {
    if (index_ && index_->typed) return true;
    const bool typed = isThereTypeElement();
    if (index_) index_->typed = typed;
    return typed;
}

bool Fem::read(const char* textOrFile, bool isFile, bool check, int mode) {
    return memoryGuard("Lectura de datos", [&] { return readText(textOrFile, isFile, check, mode); });
}

bool Fem::readText(const char* textOrFile, bool isFile, bool check, int mode) {
    // The lists are indexed while this text is read and checked, and only then: between reads anything may
    // change them.
    ModelIndex index;
    struct Scope {
        Fem& model;
        ModelIndex* outer;
        ~Scope() { model.index_ = outer; }
    } scope{*this, index_};
    if (!index_) index_ = &index;

    input_.clear();
    if (isFile) {
        std::string text;
        if (readFile(textOrFile, text, 1073741824)) return true;
        input_ << text;
    } else if (textOrFile) {
        input_ << textOrFile;
    }
    // The last line always ends.
    input_ << '\r';
    startReading();

    std::string word;
    while (pointNext(input_, true) != tokenEnd) {
        readNext(input_, word, false);
        if (readTitle(input_, word) || readParameters(input_, word, mode) || readGeometry(input_, word) ||
            readMaterials(input_, word) || readProperties(input_, word) || readElements(input_, word) ||
            readMesh(input_, word) || readCouplings(input_, word) || readDisplacements(input_, word) ||
            readLoads(input_, word) || readCombinations(input_, word) || readEnvelopes(input_, word))
            continue;
        if (std::string(Language::typeCommand(word)) == "SUBCOMMAND")
            throw dataError("Error en datos: Instrucción incorrecta [", word, "] (es una subinstrucción)");
        if (!word.empty() && word[0] == '&')
            throw dataError("Error en datos: Instrucción incorrecta [&", word, "] (debe empezar por letra)");
        if (!word.empty() && Str::isalpha(word[0]))
            throw dataError("Error en datos: Instrucción no válida [", word, "]");
        throw dataError("Error en datos: Instrucción incorrecta [", word, "] (debe empezar por letra)");
    }

    for (int i = 0; i < ifOpen_.size(); ++i)
        if (ifOpen_[i] || (i < ifElse_.size() && ifElse_[i])) throw dataError("Error en datos: 'IF' sin 'END'");
    for (int i = 0; i < forOpen_.size(); ++i)
        if (forOpen_[i]) throw dataError("Error en datos: 'FOR' sin 'END'");

    if (check) {
        checkData();
        completeData(true);
    }
    return false;
}

void Fem::checkDirectFem(bool direct) {
    if (direct ? designModel_ : elementModel_)
        throw dataError("Error en datos: No se puede mezclar modelo de diseño con modelo de elementos finitos");
    if (direct)
        elementModel_ = true;
    else
        designModel_ = true;
}

bool Fem::readParameters(std::stringstream& input, std::string& word, int /*mode*/) {
    if (!Language::matchCommand(word, "PARÁMETROS")) return false;
    Expression<double>& e = expression_;
    auto startsPair = [](int kind) { return kind == tokenExpression || kind == tokenIdentifier; };
    for (;;) {
        if (!startsPair(pointNext(input, true))) return true;
        readNext(input, word, false);
        const std::string name = word;
        for (char c : name)
            if (!Str::isalnum(c)) throw dataError("Error en datos: Parámetro incorrecto [", name, "]");
        if (endLine(input)) throw dataError("Error en datos: Parámetro sin definir [", name, "]");

        // The value goes straight into its slot of the table, which never moves: an expression of other
        // parameters stays remembered there. Control statements standing before the value run first, so
        // that a loop variable they make is not put behind the new slot.
        pointNext(input, true);
        e.symbolValues_.push_back(0.0);
        std::string text;
        int status = readFailed;
        try {
            status = readNumber(input, e.symbolValues_.back(), text, true, true, false);
        } catch (...) {
            e.removeLast();
            throw;
        }
        const bool colon = status != readFailed && !endLine(input) && pointNext(input, false) == tokenColon;
        if (status == readFailed || colon) {
            e.removeLast();
            checkExpression(text, "incorrectamente");
            throw dataError("Error en datos: Parámetro [", name, "] definido", text);
        }
        try {
            e.symbolKinds_.push_back(status);
            e.symbolNames_.push_back(name);
        } catch (...) {
            e.removeLast();
            throw;
        }

        if (!endLine(input) && !startsPair(pointNext(input, true))) {
            std::string next;
            readNext(input, next, false);
            e.removeLast();
            throw dataError("Error en datos: Parámetro [", name, "] definido con más de un número o expresión [", text,
                            " y ", next, "]");
        }
        // x1, pi and the parameters by their exact names; the functions and result names also in English
        // and without accents.
        const int last = e.size() - 1;
        const int i = e.findName(name, true);
        if (i >= 0 && i < last) {
            e.removeLast();
            if (i < e.predefinedCount_) throw dataError("Error en datos: Parámetro reservado [", name, "]");
            throw dataError("Error en datos: Parámetro repetido [", name, "]");
        }
        made();
    }
}

}  // namespace kelo
