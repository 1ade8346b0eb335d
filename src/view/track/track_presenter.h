#pragma once

#include "view/track/track_contract.h"

namespace quorvel {

// Hands the opened works and the Track menu's and piano roll's requests to the
// track view frame.
class TrackPresenter : public TrackContract::PresenterInterface {
    Q_OBJECT
public:
    explicit TrackPresenter(TrackContract::ViewInterface* view);

    void InitSn() override;

private:
    TrackContract::ViewInterface* view_;
};

}  // namespace quorvel
