#pragma once

#include "models/provider/model_provider_interface.h"
#include "models/rendering/work_rendering_request_event.h"

namespace quorvel {

// Stands in for the rendering provider (type 0) until the pipeline is built: it
// reports ready so start-up proceeds, and confirms release requests so closing the
// editor does not wait for ever. It renders nothing.
class RenderingProviderSeam : public ModelProviderInterface {
    Q_OBJECT
public slots:
    void SlThreadInit() override;

private slots:
    void SlReqRendering(quorvel::WorkRenderingRequestEvent event);
};

}  // namespace quorvel
