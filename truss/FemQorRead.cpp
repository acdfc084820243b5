// Reading a truss model: the reading loop over the data text (or the stored states of a results file) and the
// section readers of parameters, points, materials, properties, elements, supports and loads.

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/PointQor.h"

namespace kelo {

namespace {

// A number read by readNumber counts when it is a constant or uses names (status 1 or 2).
bool plain(int status) { return status == 1 || status == 2; }

// Explicit ranges keep the test independent of the locale. The bytes of an accented letter fall
// outside them, as does an underscore, so readParameters refuses a name that contains either.
bool asciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The two markers of a results file's first state line, as its writer puts them in either language.
const char* const stateMarkers[2] = {"LÍNEA_ESTADO_OPTIMIZACIÓN", "LINE_STATE_OPTIMIZATION"};

// Some entry of the list has the identifier.
template <class Entry>
bool holdsId(const Vector<Entry*>& entries, int id) {
    // A linear scan, used for materials and properties; points are looked up through pointIndex_
    // instead.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i]->id_ == id) return true;
    return false;
}

// The stream's own buffer, whichever one the stream was given (not the string buffer it was made with).
std::streambuf* bufferOf(std::stringstream& input) { return static_cast<std::ios&>(input).rdbuf(); }

}  // namespace

// The position is asked of the buffer itself and not through tellg, which answers -1 once the
// stream is in a failed state. The stream's flags are left as they were.
long long FemQor::inputRemaining(std::stringstream& input) {
    std::streambuf* buffer = bufferOf(input);
    const std::streamoff here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    const std::streamoff end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    // Measuring the end has moved the read position there, so it must go back before the next
    // read. With the position at 10 and the end at 25 the result is 15.
    buffer->pubseekpos(std::streampos(here), std::ios_base::in);
    return end > here ? static_cast<long long>(end - here) : 0;
}

// False means that the next token cannot be an identifier: the section is over and its reader
// hands control back to the loop in readSource. An identifier that is present but unusable throws
// instead, so the caller never has to test id.
bool FemQor::readEntryId(std::stringstream& input, int& id, const char* entry, const char* adjective) {
    const int kind = pointNext(input, true);
    if (kind != tokenNumber && kind != tokenExpression) return false;
    std::string text;
    // A status of 4, a value that depends on x1, is refused here because an identifier must be
    // fixed at reading time. The general error is reached only if checkExpression returns without
    // throwing.
    if (!plain(readNumber(input, id, text, true, true, false))) {
        checkExpression(text, adjective);
        throw Error(entry, text, 3);
    }
    return true;
}

// True comes back only when readFile returns true for a file source. Faults in the data travel as
// Error exceptions, so a false result means that the reading ran to its end or was stopped by
// readOptimization.
bool FemQor::read(const char* textOrFile, bool isFile, bool check, int mode) {
    return memoryGuard("Lectura de datos", [&] { return readSource(textOrFile, isFile, check, mode); });
}

// Prepares input_ from a file or a text, passes each keyword to the section readers, then verifies
// that no state or block is left open. For a results file the data part is compared with text_ and
// cut off, so that only the states are read into the model already in memory.
bool FemQor::readSource(const char* textOrFile, bool isFile, bool check, int mode) {
    // This resets the stream's flags, not its contents. An earlier reading may have left it at end
    // of input or failed, and the insertions below would then have no effect.
    input_.clear();
    if (isFile) {
        std::string text;
        if (readFile(textOrFile, text, 1073741824)) return true;
        std::size_t p = text.find(stateMarkers[0]);
        if (p == std::string::npos) p = text.find(stateMarkers[1]);
        // A marker that stands inside the head (in a comment of the data text) does not split the file: the
        // head is then the data text itself, followed by its line end.
        const std::size_t head = text_.size() + 2;
        // With a text_ of 100 characters, head is 102. A marker found at 40 belongs to the data
        // text if the file begins with text_ and its line end, so p moves to 102. If the beginning
        // differs, p stays and the comparison further down rejects the file.
        if (p != std::string::npos && p < head && !text_.empty() && text.size() >= head &&
            text.compare(0, text_.size(), text_) == 0 && text.compare(text_.size(), 2, "\r\n") == 0)
            p = head;
        if (p == std::string::npos) {
            // This model's own data text, or the start of it, without any state: a results file cut short or
            // saved before the first state. Reading it as more data would only report its points as repeated.
            if (!text_.empty()) {
                // The comparison succeeds when the file is a prefix of the data text plus a
                // marker, so a file cut in the middle of the marker is recognised too, as is an
                // empty one. Both languages are tried because either may have been written. Other
                // content falls through and is read as data.
                const std::string own = text_ + "\r\n";
                for (const char* marker : stateMarkers)
                    if ((own + marker).compare(0, text.size(), text) == 0)
                        throw Error("Error en recuperación: Archivo sin estados [", textOrFile, "]", 3);
            }
        } else {
            // A marker at position 3 or later has data text and a two-character line end before
            // it: with the marker at 102, the 100 characters before that line end must equal
            // text_. A marker nearer the start leaves nothing to compare, and the file is kept
            // whole.
            if (p >= 3) {
                if (p - 2 != text_.size() || text.compare(0, p - 2, text_) != 0)
                    throw Error("Error en recuperación: Archivo con datos no coincidentes", 3);
                // The model already holds the data part, and reading it again would fail on the
                // first repeated point. The text can become empty when p was moved to head and the
                // file ends there.
                text.erase(0, p);
                if (text.empty()) throw Error("Error en recuperación: Archivo sin estados [", textOrFile, "]", 3);
            }
            // The writer ends every line; a last line without its end is a file cut short, whose last number
            // may have lost digits.
            if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
                throw Error("Error en recuperación: Archivo incompleto [", textOrFile, "]", 3);
        }
        input_ << text;
    } else if (textOrFile) {
        input_ << textOrFile;
    }
    // A null source contributes no text, so this character is then all that is added.
    input_ << '\r';
    // Points from an earlier call may still be in the list, and the duplicate and coincidence
    // tests of readGeometry must know them before the first section is read.
    pointIndex_.rebuild(points_);
    startReading();

    try {
        std::string word;
        bool stop = false;
        while (pointNext(input_, true) != tokenEnd) {
            readNext(input_, word, false);
            // Each reader returns false when the word is not its keyword, and the chain stops at
            // the first that returns true. A section reader takes entries until it meets a token
            // that cannot start another, and that token becomes the next word here.
            if (readTitle(input_, word) || readParameters(input_, word, mode) || readGeometry(input_, word) ||
                readMaterials(input_, word) || readProperties(input_, word) || readElements(input_, word) ||
                readMesh(input_, word) || readDisplacements(input_, word) || readLoads(input_, word))
                continue;
            // A stop leaves the loop but not the method: the tests for a pending state and for
            // open blocks, and the final checks if requested, still run.
            if (readOptimization(input_, word, stop)) {
                if (stop) break;
                continue;
            }
            if (!word.empty() && word[0] == '&')
                throw Error("Error en datos: Instrucción incorrecta [&", word, "] (debe empezar por letra)", 3);
            if (!word.empty() && Str::isalpha(word[0]))
                throw Error("Error en datos: Instrucción no válida [", word, "]", 3);
            throw Error("Error en datos: Instrucción incorrecta [", word, "] (debe empezar por letra)", 3);
        }
        // The input ended in the middle of a stored state. Its slot was already counted, hence the
        // index iterationsStored_ - 1. Throwing inside the try block lets the handler below take
        // that slot back.
        if (historyPending_) {
            const int s = iterationsStored_ - 1;
            throw Error("Error en recuperación: Estado no válido [", historyCounts_[0][s], "]", 3, nullptr);
        }
    } catch (...) {
        // The history holds whole states only.
        dropPendingState();
        throw;
    }

    // The two lists may differ in length, so ifElse_ is read only where it has an entry. A block
    // counts as open if either flag at its level is still set.
    for (int i = 0; i < ifOpen_.size(); ++i)
        if (ifOpen_[i] || (i < ifElse_.size() && ifElse_[i])) throw Error("Error en datos: 'IF' sin 'END'", 3);
    for (int i = 0; i < forOpen_.size(); ++i)
        if (forOpen_[i]) throw Error("Error en datos: 'FOR' sin 'END'", 3);

    // Without check the data stay as read. Otherwise checkData comes first, so completeData works
    // on data for which it raised no error.
    if (check) {
        checkData();
        completeData(true);
    }
    return false;
}

// Does nothing when no state is pending, so the handler in readSource can call it for whatever
// exception arrives. With 5 stored and index 4 shown, the count falls to 4 and the shown index to
// 3; with a single one they become 0 and -1.
void FemQor::dropPendingState() {
    if (!historyPending_) return;
    historyPending_ = 0;
    --iterationsStored_;
    if (iterationShown_ >= iterationsStored_) iterationShown_ = iterationsStored_ - 1;
}

// Reads pairs of a name and a number or expression into the parallel symbol lists of expression_.
// A definition that fails is removed before the error leaves, so the lists keep matching rows and
// earlier parameters survive.
bool FemQor::readParameters(std::stringstream& input, std::string& word, int /*mode*/) {
    if (!Language::matchCommand(word, "PARÁMETROS")) return false;
    Expression<double>& e = expression_;
    auto starts = [](int kind) { return kind == tokenExpression || kind == tokenSubcommand || kind == tokenIdentifier; };
    for (;;) {
        if (!starts(pointNext(input, true))) return true;
        std::string name;
        readNext(input, name, false);
        for (char c : name)
            if (!asciiAlnum(c)) throw Error("Error en datos: Parámetro incorrecto [", name, "]", 3);
        if (endLine(input)) throw Error("Error en datos: Parámetro sin definir [", name, "]", 3);

        // The value row comes first because readNumber writes straight into it. Kind and name
        // follow only after success, so the lists are briefly unequal in length and the failure
        // paths up to there must call removeLast. The new name is also absent from symbolNames_
        // while its own expression is evaluated.
        e.symbolValues_.push_back(0.0);
        std::string text;
        int status = readFailed;
        try {
            status = readNumber(input, e.symbolValues_.back(), text, true, true, false);
        } catch (...) {
            // An evaluation fault (a zero denominator and the like): the definition leaves no row behind.
            e.removeLast();
            throw;
        }
        // This is wider than plain(): a status with any of the lowest three bits set is accepted.
        // A parameter may therefore depend on x1 (4 & 7 is 4), which an identifier or a coordinate
        // may not.
        if (status == readFailed || (status & 7) == 0) {
            e.removeLast();
            checkExpression(text, "incorrectamente");
            throw Error("Error en datos: Parámetro [", name, "] definido", text, 3);
        }
        e.symbolKinds_.push_back(status);
        e.symbolNames_.push_back(name);

        // Several definitions may share a line, so a token that can start a name is allowed after
        // the value. Anything else there is a surplus value.
        if (!endLine(input) && !starts(pointNext(input, true))) {
            std::string next;
            readNext(input, next, false);
            e.removeLast();
            throw Error("Error en datos: Parámetro [", name, "] definido con más de un número o expresión [", text,
                        " y ", next, "]", 3);
        }
        // A name that some earlier entry has already, a function's included.
        const int last = e.size() - 1;
        // The new row is already in the lists, so finding it at index last means that the name is
        // new. With last at 11 and predefinedCount_ at 8, a match at 5 is a reserved name, one at
        // 9 a repeated parameter, and one at 11 no conflict.
        int earlier = -1;
        for (int i = e.variableCount_; i < e.predefinedCount_ && earlier < 0; ++i)
            if (e.symbolNames_[std::size_t(i)] == name) earlier = i;
        if (earlier < 0) earlier = e.findSymbol(name);
        if (earlier >= 0 && earlier < last) {
            const bool reserved = earlier < e.predefinedCount_;
            e.removeLast();
            if (reserved) throw Error("Error en datos: Parámetro reservado [", name, "]", 3);
            throw Error("Error en datos: Parámetro repetido [", name, "]", 3);
        }
        made();
    }
}

// Each point is put in the list first and filled afterwards, and the handler takes it out again if
// a coordinate or a later test fails. The first point fixes the number of dimensions for those
// that follow.
bool FemQor::readGeometry(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "PUNTOS")) return false;
    for (;;) {
        int id = 0;
        if (!readEntryId(input, id, "Error en datos: Punto", "no válido")) return true;
        pointIndex_.follow(points_);
        if (pointIndex_.find(id)) throw Error("Error en datos: Punto repetido [", id, "]", 3, nullptr);
        std::string text;

        // Until the append succeeds this method owns the point and must delete it on failure.
        // Afterwards the list holds it, and a failure has to remove it from there as well.
        PointQor* point = new PointQor;
        try {
            appendGrowing(points_, static_cast<Point*>(point));
        } catch (...) {
            delete point;
            throw;
        }
        Vector<double>& x = point->coordinates_;
        // Growing to three and back to zero makes room before the first coordinate is read.
        // readNumber is given references into this storage, so it is best not moved while the line
        // is being read.
        x.resize(3);
        x.resize(0);
        point->id_ = id;
        try {
            while (!endLine(input)) {
                double& value = appendValue(x);
                if (!plain(readNumber(input, value, text, true, true, false))) {
                    checkExpression(text, "no válida");
                    throw Error("Error en datos: Punto [", id, "] con coordenada", text, 3);
                }
            }
            const int n = x.size();
            // The new point is already counted, so a size of 1 identifies the first one. Only two
            // coordinates pass; three get a message of their own.
            if (points_.size() == 1) {
                if (n == 3) throw Error("Error en datos: Punto en problema tridimensional (no implementado)", 3);
                if (n != 2) throw Error("Error en datos: Número de dimensiones no válido [", n, "]", 3, nullptr);
            } else if (n != numDimensions()) {
                throw Error("Error en datos: Punto [", id, "] con número de dimensiones diferente [", n,
                            "] a las del primer punto", 3);
            }
            const int same = pointIndex_.coincident(x, points_);
            if (same >= 0) throw Error("Error en datos: Puntos coincidentes [", points_[same]->id_, " y ", id, "]", 3);
        } catch (...) {
            // The order matters: the expression's record of these addresses is dropped while the
            // storage still exists, then the point leaves the list, then it is deleted. An empty
            // vector has no first element to take the address of, hence the size test.
            if (x.size() > 0) forgetTargets(&x[0], sizeof(double) * std::size_t(x.size()));
            points_.resize(points_.size() - 1);
            delete point;
            throw;
        }
        made();
    }
}

// An entry is an identifier followed by keywords in any order, each with one or two values. Fields
// whose keyword is missing keep what the constructor gave them.
bool FemQor::readMaterials(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "MATERIALES")) return false;
    for (;;) {
        int id = 0;
        if (!readEntryId(input, id, "Error en datos: Material", "no válido")) return true;
        if (holdsId(materials_, id)) throw Error("Error en datos: Material repetido [", id, "]", 3, nullptr);
        std::string text;

        MaterialQor* material = new MaterialQor;
        try {
            materials_.push_back(material);
        } catch (...) {
            delete material;
            throw;
        }
        material->id_ = id;
        try {
            while (!endLine(input)) {
                std::string key;
                readNext(input, key, false);
                // Per sub-keyword: where the first and the second value go, what the messages call them.
                double* first = nullptr;
                double* second = nullptr;
                const char* name = nullptr;
                const char* undefinedText = nullptr;
                const char* adjective = "no válido";
                int rule = 0;  // 0 Young (positive), 1 density (not negative), 2 stress (not negative)
                if (Language::matchCommand(key, "YOUNG")) {
                    first = &material->young_;
                    second = &material->youngCompression_;
                    name = "] con módulo de elasticidad longitudinal";
                    undefinedText = "] con módulo de elasticidad longitudinal no definido";
                } else if (Language::matchCommand(key, "DENSIDAD")) {
                    first = &material->density_;
                    second = &material->densityCompression_;
                    name = "] con densidad";
                    undefinedText = "] con densidad no definida";
                    adjective = "no válida";
                    rule = 1;
                } else if (Language::matchCommand(key, "TENSIÓN")) {
                    first = &material->stressTension_;
                    second = &material->stressCompression_;
                    name = "] con límite de tensión";
                    undefinedText = "] con límite de tensión no definido";
                    rule = 2;
                } else {
                    throw Error("Error en datos: Material [", id, "] con propiedad no válida [", key, "]", 3);
                }
                if (endLine(input)) throw Error("Error en datos: Material [", id, undefinedText, 3, nullptr);
                // The value is written into the material before it is tested. A refused value
                // needs no resetting, because the handler below discards the whole material.
                auto value = [&](double* target) {
                    if (!plain(readNumber(input, *target, text, true, true, false))) {
                        checkExpression(text, adjective);
                        throw Error("Error en datos: Material [", id, name, text, 3);
                    }
                    const double v = *target;
                    // An explicitly undefined value is let through for rules 0 and 2, whatever its
                    // sign. Zero is refused for rule 0 and accepted for the other two.
                    const bool undefined = v == Undefined::real_;
                    if (rule == 0 && v <= 0.0 && !undefined)
                        throw Error("Error en datos: Material [", id, "] con módulo de elasticidad longitudinal no positivo [",
                                    v, "]", 3);
                    if (rule == 1 && v < 0.0)
                        throw Error("Error en datos: Material [", id, "] con densidad negativa [", v, "]", 3);
                    if (rule == 2 && v < 0.0 && !undefined)
                        throw Error("Error en datos: Material [", id, "] con límite de tensión negativo [", v, "]", 3);
                };
                value(first);
                // The line end is tested first, since a number on the next line is the next
                // material's identifier and not a second value. YOUNG 200 sets both fields to 200,
                // and YOUNG 200 150 sets 200 and 150.
                const int kind = endLine(input) ? tokenEnd : pointNext(input, true);
                if (kind == tokenNumber || kind == tokenExpression) value(second);
                else *second = *first;
            }
        } catch (...) {
            // The whole object is given as the address range, so a target in any of its fields is
            // forgotten before the memory is released.
            forgetTargets(material, sizeof(MaterialQor));
            materials_.resize(materials_.size() - 1);
            delete material;
            throw;
        }
        made();
    }
}

// A property is an identifier and a run of values up to the line end, none of them negative. Their
// number is not tested here.
bool FemQor::readProperties(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "PROPIEDADES")) return false;
    for (;;) {
        int id = 0;
        if (!readEntryId(input, id, "Error en datos: Propiedad", "no válida")) return true;
        if (holdsId(properties_, id)) throw Error("Error en datos: Propiedad repetida [", id, "]", 3, nullptr);
        std::string text;

        Property* property = new Property;
        try {
            properties_.push_back(property);
        } catch (...) {
            delete property;
            throw;
        }
        Vector<double>& values = property->values_;
        values.resize(10);
        values.resize(0);
        property->id_ = id;
        try {
            while (!endLine(input)) {
                const int kind = pointNext(input, true);
                if (kind != tokenNumber && kind != tokenExpression) {
                    std::string next;
                    readNext(input, next, false);
                    throw Error("Error en datos: Propiedad [", id, "] con valor no válido [", next, "]", 3);
                }
                double& value = appendValue(values);
                const int status = readNumber(input, value, text, true, true, false);
                // The flag belongs to the property, not to the single value, so one value in x1
                // marks them all. The evaluator points at this model's own expression_, which must
                // outlive any evaluation of the property.
                if (status == 4) {
                    // The value depends on the variable x1: the property is evaluated where it is used.
                    property->expression_ = true;
                    property->evaluator_ = &expression_;
                } else if (!plain(status)) {
                    checkExpression(text, "no válido");
                    throw Error("Error en datos: Propiedad [", id, "] con valor", text, 3);
                }
                if (value < 0.0) throw Error("Error en datos: Propiedad [", id, "] con valor negativo [", value, "]", 3);
            }
        } catch (...) {
            if (values.size() > 0) forgetTargets(&values[0], sizeof(double) * std::size_t(values.size()));
            properties_.resize(properties_.size() - 1);
            delete property;
            throw;
        }
        made();
    }
}

// Material and property must exist when this line is read, so their sections have to come earlier
// in the data. A command directly after the keyword is accepted as an empty section.
bool FemQor::readElements(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "ELEMENTOS_NODOS")) return false;
    if (pointNext(input, true) == tokenCommand) return true;
    std::string kind;
    readNext(input, kind, false);
    if (!Language::matchCommand(kind, "ARTICULADO"))
        throw Error("Error en datos: Elemento en nodos con tipo no válido [", kind, "]", 3);
    nodeElementKind_ = 2;

    // Serves both numbers, with separate texts for a missing value, a wrong token and a number
    // that cannot be used. The line end is tested before looking ahead, so a number on a following
    // line is not taken for the missing one.
    auto identifier = [&](const char* missing, const char* invalid, const char* prefix, const char* adjective) {
        if (endLine(input)) throw Error(missing, 3);
        const int next = pointNext(input, true);
        if (next != tokenNumber && next != tokenExpression) throw Error(invalid, 3);
        int id = 0;
        std::string text;
        if (!plain(readNumber(input, id, text, true, true, false))) {
            checkExpression(text, adjective);
            throw Error(prefix, text, 3);
        }
        return id;
    };
    const int material = identifier("Error en datos: Elemento en nodos sin material definido",
                                    "Error en datos: Elemento en nodos con material no válido",
                                    "Error en datos: Elemento en nodos con material", "no válido");
    if (!holdsId(materials_, material)) throw Error("Error en datos: Elemento en nodos con material inexistente [", material, "]", 3, nullptr);

    const int property = identifier("Error en datos: Elemento en nodos sin propiedad definida",
                                    "Error en datos: Elemento en nodos con propiedad no válida",
                                    "Error en datos: Elemento en nodos con propiedad", "no válida");
    if (!holdsId(properties_, property)) throw Error("Error en datos: Elemento en nodos con propiedad inexistente [", property, "]", 3, nullptr);
    return true;
}

bool FemQor::readMesh(std::stringstream&, std::string&) { return false; }

bool FemQor::readDisplacements(std::stringstream& input, std::string& word) {
    return readPointValues(input, word, true);
}

bool FemQor::readLoads(std::stringstream& input, std::string& word) { return readPointValues(input, word, false); }

// Supports and loads share one line form: a list of points, a state, then one entry per component.
// The line is read once for each point listed, and the entries are added to that point's row for
// the state.
bool FemQor::readPointValues(std::stringstream& input, const std::string& word, bool supports) {
    if (!Language::matchCommand(word, supports ? "DESPLAZAMIENTOS_GLOBALES_PUNTOS" : "CARGAS_GLOBALES_PUNTOS"))
        return false;
    const std::string prefix = supports ? "Error en datos: Desplazamiento global" : "Error en datos: Carga global";
    const char* adjective = supports ? "no válido" : "no válida";
    for (;;) {
        const int kind = pointNext(input, true);
        if (kind != tokenNumber && kind != tokenExpression && kind != tokenSubcommand) return true;
        Vector<int> list;
        bool all = false;
        std::string text;
        // Here true means failure, unlike the section readers, where it means that the keyword was
        // handled.
        if (readLinespace(input, list, text, all)) {
            checkExpression(text, "no válido");
            throw Error(prefix + " en punto", text, 3);
        }
        // The identifiers are taken from the points present now; points defined further down in
        // the data are not reached by this line.
        if (all) {
            list.resize(points_.size());
            for (int i = 0; i < points_.size(); ++i) list[i] = points_[i]->id_;
        }
        // A list that selects no point leaves the rest of the line unread, so it is skipped, up to
        // 256 characters or the newline.
        if (list.size() == 0) {
            input.ignore(256, '\n');
            continue;
        }
        if (endLine(input)) throw Error(prefix + " en punto [", list[0], "] sin estado definido", 3, nullptr);

        // The position just after the list is kept so that state and values can be read again for
        // each point. For points 3, 4 and 5 the same text is gone through three times, starting
        // from here.
        const int start = inputPosition(input);
        LineAgain again(*this);
        for (int t = 0; t < list.size(); ++t) {
            again.moveTo(input, start, t);
            const int id = list[t];
            pointIndex_.follow(points_);
            Point* point = pointIndex_.find(id);
            if (!point) throw Error(prefix + " en punto inexistente [", id, "]", 3, nullptr);

            int state = 0;
            if (!plain(readNumber(input, state, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw Error(prefix + " en punto [", id, "] con estado", text, 3);
            }
            if (state < 0) throw Error(prefix + " en punto [", id, "] con estado negativo [", state, "]", 3);
            // States count from zero, so state 2 raises the count to at least 3. Skipped states
            // get a false entry in statesDefined_ until a line of their own sets it.
            if (numStates_ < state + 1) numStates_ = state + 1;
            if (statesDefined_.size() < state + 1) statesDefined_.resize(state + 1, false);
            statesDefined_[state] = true;

            MatrixProf<double>& values = supports ? point->imposed_ : point->globalLoads_;
            // Tables only grow: a line for state 0 after one for state 2 must not cut off the
            // higher rows.
            auto grow = [state](auto& table) {
                if (table.rows() < state + 1) table.resize(state + 1);
            };
            grow(values);
            if (supports) {
                grow(point->restrained_);
                // One support angle per state in the plane (3 d - 5 of them); new rows start at zero.
                const int old = point->angles_.rows();
                grow(point->angles_);
                // In the plane this gives 3 * 2 - 5 = 1 angle. Rows that existed before are not
                // touched, so angles already set survive.
                const int angles = 3 * numDimensions() - 5;
                for (int r = old; r < point->angles_.rows(); ++r)
                    if (point->angles_[r].size() == 0 && angles > 0) point->angles_[r].resize(angles, 0.0);
            }
            if (endLine(input)) throw Error(prefix + " en punto [", id, "] sin valores definidos", 3, nullptr);

            // The reference is taken only after the tables have grown, because a resize may move
            // the rows.
            Vector<double>& row = values[state];
            // The support or load of a point in a state it had none; another line for the same adds to it.
            const bool fresh = row.size() == 0;
            try {
                if (row.size() == 0 && row.capacity() < 6) {
                    row.resize(6);
                    row.resize(0);
                }
                for (int k = 0; !endLine(input); ++k) {
                    if (k == row.size()) {
                        row.push_back(0.0);
                        if (supports) point->restrained_[state].push_back(false);
                    }
                    if (supports && pointNext(input, true) == tokenSubcommand) {
                        std::string entry;
                        readNext(input, entry, false);
                        // A free component still uses up its position, as k advances. LIBRE 0.5 on
                        // a fresh row gives the values 0 and 0.5 with the restraints false and
                        // true. On a later line it leaves an existing restraint in place.
                        if (Language::matchCommand(entry, "LIBRE")) continue;
                        throw Error("Error en datos: Desplazamiento global no válido [", entry, "] en punto [", id, "]",
                                    3);
                    }
                    double v = 0.0;
                    const int status = readNumber(input, v, text, true, true, false);
                    // Entries add to what the component holds: the value read is a temporary.
                    if (status == 2 || status == 4) expression_.forgetLast();
                    if (!plain(status)) {
                        checkExpression(text, adjective);
                        throw Error(prefix, text, " en punto [", id, "]", 3);
                    }
                    // Two lines giving 1.5 and 2 for the same component leave 3.5.
                    row[k] += v;
                    if (supports) point->restrained_[state][k] = true;
                }
                // The count is compared with the accumulated row and not with the entries of this
                // line. Zero means that the point has no degrees of freedom in the model, which
                // gets its own message.
                const int n = numDofsNode(point);
                if (n == 0) throw Error(prefix + " en punto [", id, "] que no forma parte del modelo", 3, nullptr);
                const int length = supports ? point->restrained_[state].size() : row.size();
                if (length != n)
                    throw Error(prefix + " en punto [", id, "] con número de componentes incorrecto", 3, nullptr);
            } catch (...) {
                // Values and restraints are emptied together so that their lengths stay equal.
                // What earlier lines had put in this row goes too, and the state counts as having
                // no entry for the point.
                row.resize(0);
                if (supports) point->restrained_[state].resize(0);
                throw;
            }
            if (fresh) made();
        }
    }
}

}  // namespace kelo
