/*
 * Passes the loaded singers to the view and mirrors a singer's favourite flag into the settings.
 * LoadData hands over at once when the list is loaded and otherwise waits for SnSingersLoaded;
 * both paths meet in HandOverSingers.
 */
#include "view/singer/singer_list_widget_presenter.h"

#include <QStringList>

#include "models/provider/model_provider.h"
#include "models/singer/singer_handle.h"
#include "util/singleton.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

SingerListWidgetPresenter::SingerListWidgetPresenter(SingerListContract::ViewInterface* view) : view_(view) {}

void SingerListWidgetPresenter::LoadData() {
    SingerHandle* handle = Singleton<SingerHandle>::Instance();
    if (!handle->singers_loaded()) {
        // Connected before the second look, so a list arriving in between is not missed.
        connect(handle, &SingerHandle::SnSingersLoaded, this, &SingerListWidgetPresenter::HandOverSingers,
                Qt::QueuedConnection);
        if (!handle->singers_loaded()) {
            return;
        }
    }
    HandOverSingers();
}

void SingerListWidgetPresenter::HandOverSingers() {
    // The queued signal and LoadData's own call can both arrive, and a second SetSingerList would
    // append the rows again.
    if (handed_over_) {
        return;
    }
    handed_over_ = true;
    disconnect(Singleton<SingerHandle>::Instance(), &SingerHandle::SnSingersLoaded, this, nullptr);
    view_->SetSingerList(Singleton<SingerRegistry>::Instance()->Singers());
}

// The singer's flag must be set before this call, since it decides between adding and removing. An
// unknown id changes nothing.
void SingerListWidgetPresenter::SaveSingerCollectState(const QString& singer_id) {
    const auto singer = Singleton<SingerRegistry>::Instance()->FindSinger(singer_id);
    if (singer == nullptr) {
        return;
    }
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    QStringList collected = settings->GetStringListSetting("singer", "singer_collect");
    if (singer->is_collected()) {
        if (collected.contains(singer_id)) {
            return;
        }
        collected.append(singer_id);
    } else if (collected.removeAll(singer_id) == 0) {
        // removeAll takes duplicates too: removing a from a, b, a leaves b to be written. A count
        // of 0 means the setting already agrees, so the write is skipped.
        return;
    }
    settings->SetSetting("singer", "singer_collect", collected);
}

}  // namespace quorvel
