#pragma once

#include "view/singer/singer_list_contract.h"

namespace quorvel {

// Hands the registry's singers to the singer library once and writes the
// favourites to the settings group "singer", key "singer_collect".
class SingerListWidgetPresenter : public SingerListContract::PresenterInterface {
    Q_OBJECT
public:
    explicit SingerListWidgetPresenter(SingerListContract::ViewInterface* view);

    void InitSn() override {}
    // Before the account's singer list has arrived the registry is still empty,
    // and the panel is built only once: it then waits for the list.
    void LoadData() override;
    void SaveSingerCollectState(const QString& singer_id) override;

private:
    void HandOverSingers();

    SingerListContract::ViewInterface* view_;
    bool handed_over_ = false;
};

}  // namespace quorvel
