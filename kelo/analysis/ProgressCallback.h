#pragma once

#include <string>

namespace kelo {

// The progress hook handed down the analysis chain (meshing, loads, numbering, assembly, solving). A call
// with channel -1 and an empty text asks whether a report is due; any other call delivers a Spanish progress
// text on the given channel. A null hook means silence: nothing is formatted and nothing is called.
using ProgressCallback = bool (*)(int channel, std::string text);

}  // namespace kelo
