// The general reader of the library's input language and its section readers come with the readers' own
// work. Until then the model reads nothing: the section readers claim no keyword, and the reader refuses to
// run rather than leave a model that silently lacks what its text holds.
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"

namespace kelo {

bool Fem::read(const char*, bool, bool, int) { throw Error("Error en análisis: Lectura no implementada", 4); }

bool Fem::readParameters(std::stringstream&, std::string&, int) { return false; }

bool Fem::readGeometry(std::stringstream&, std::string&) { return false; }

bool Fem::readMaterials(std::stringstream&, std::string&) { return false; }

bool Fem::readProperties(std::stringstream&, std::string&) { return false; }

bool Fem::readElements(std::stringstream&, std::string&) { return false; }

bool Fem::readMesh(std::stringstream&, std::string&) { return false; }

bool Fem::readDisplacements(std::stringstream&, std::string&) { return false; }

bool Fem::readLoads(std::stringstream&, std::string&) { return false; }

}  // namespace kelo
