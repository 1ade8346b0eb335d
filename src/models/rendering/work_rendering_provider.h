#pragma once

#include <map>
#include <memory>

#include "models/provider/model_provider_interface.h"
#include "models/rendering/plugins/audio_engine_link.h"
#include "models/rendering/plugins/song_model_link.h"
#include "models/rendering/plugins/rendering_state.h"
#include "models/rendering/work_rendering_request_event.h"

namespace quorvel {

class RenderingHandlerInterface;
class WorkRenderingScheduler;

// Provider type 0: the rendering pipeline on its own thread. It connects the
// synthesis service, builds the pipeline steps and the scheduler, owns the state
// they share and hands each request to the handler of its type.
class WorkRenderingProvider : public ModelProviderInterface {
    Q_OBJECT
public:
    // The links are where delivery and merging reach the audio engine and the
    // song model; null links leave those parts out.
    explicit WorkRenderingProvider(std::unique_ptr<AudioEngineLink> engine = nullptr,
                                   std::unique_ptr<SongModelLink> model = nullptr);
    // Cancels the calls under way, stops the scheduler and returns once no task
    // is running any more.
    ~WorkRenderingProvider() override;

    void InitGrpcRequest();
    void InitPlugins();
    // Created on the first request of its type and kept; null outside 0 to 5.
    RenderingHandlerInterface* GetHandler(int type);

    RenderingState& State() { return state_; }
    WorkRenderingScheduler* Scheduler() const { return scheduler_; }

public slots:
    void SlThreadInit() override;
    void SlReqRendering(quorvel::WorkRenderingRequestEvent event);

private:
    std::unique_ptr<AudioEngineLink> engine_;
    std::unique_ptr<SongModelLink> model_;
    std::map<int, std::unique_ptr<RenderingHandlerInterface>> handlers_;
    WorkRenderingScheduler* scheduler_ = nullptr;
    RenderingState state_;
};

}  // namespace quorvel
