#pragma once

#include <QVariantMap>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Stops the work the parameters name (all of it when they name no track or
// pattern) and forgets every fragment, queue and cached reply. The audio of the
// forgotten fragments is taken out of the engine first: those patterns are
// rendered again from scratch, and the old audio must not play beside the new.
// Takes `state.lock` itself.
void StopAndEmptyPipeline(const QVariantMap& params, RenderingState& state);

}  // namespace quorvel
