#pragma once

#include "view/piano/piano_contract.h"

namespace quorvel {

// Passes the piano hub's requests to the frame unchanged.
class PianoPresenter : public PianoContract::PresenterInterface {
    Q_OBJECT
public:
    PianoPresenter(QObject* parent, PianoContract::ViewInterface* view);

    void InitSn() override;

private:
    PianoContract::ViewInterface* view_;
};

}  // namespace quorvel
