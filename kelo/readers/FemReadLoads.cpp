// Imposed displacements and loads come with their own readers; until then these sections are not claimed,
// and the general reader refuses their keywords as unknown instructions.

#include "kelo/analysis/Fem.h"

namespace kelo {

bool Fem::readDisplacements(std::stringstream&, std::string&) { return false; }

bool Fem::readLoads(std::stringstream&, std::string&) { return false; }

}  // namespace kelo
