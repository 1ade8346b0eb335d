#include "resources/piano/piano_resources.h"

#include <QtCore/qglobal.h>

// The macro must be used outside any namespace.
static void RegisterPianoResources() { Q_INIT_RESOURCE(piano); }

namespace quorvel {

void InitPianoResources() { RegisterPianoResources(); }

}  // namespace quorvel
