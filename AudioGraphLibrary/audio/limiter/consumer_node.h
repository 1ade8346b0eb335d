#pragma once

#include "audio/node/processor_base.h"

namespace audio {

// A node at the end of the graph that consumes the mix and moves the
// timeline on as it does.
class ConsumerNode : public ProcessorBase {
 public:
  using ProcessorBase::ProcessorBase;

  // Moves the node's position on by the samples just rendered.
  virtual void advance(int samples) = 0;
};

}  // namespace audio
