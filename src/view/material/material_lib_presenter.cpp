/*
 * Carries list requests from the panel to the provider bus and the replies back to the view.
 * InitSn has to run before the first request, or its reply goes unheard. Two flags hold the state
 * between calls: one for a request under way, one for a last reply that was a failure.
 */
#include "view/material/material_lib_presenter.h"

#include <algorithm>

#include "models/network/material_data.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel {

MaterialLibPresenter::MaterialLibPresenter(MaterialLibContract::ViewInterface* view) : view_(view) {}

void MaterialLibPresenter::InitSn() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepMaterialDataSuccessByNet, this, &MaterialLibPresenter::LoadMaterialData);
    connect(bus, &ModelProvider::SnRepMaterialDataFailByNet, this, &MaterialLibPresenter::LoadMaterialDataFail);
}

void MaterialLibPresenter::RequestMaterialData(const QString& type) {
    // Set before the emit, so that a reply delivered during the emit can clear it and is not
    // overwritten afterwards.
    requesting_ = true;
    emit Singleton<ModelProvider>::Instance()->SnReqMaterialData(type);
}

void MaterialLibPresenter::RequestAgainIfFailed() {
    if (failed_ && !requesting_) {
        RequestMaterialData(QString());
    }
}

void MaterialLibPresenter::LoadMaterialData(const QList<std::shared_ptr<MaterialData>>& data) {
    requesting_ = false;
    // The failure stands through a retry and is taken back only here, once a list has arrived.
    if (failed_) {
        failed_ = false;
        view_->ShowListFailure(false);
    }
    QList<std::shared_ptr<MaterialData>> sorted;
    // Null entries go first, because the sort and the split below dereference each one.
    for (const auto& material : data) {
        if (material != nullptr) {
            sorted.append(material);
        }
    }
    // The stable sort keeps materials of equal tempo in the order they were received.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->bpm < b->bpm; });
    QList<std::shared_ptr<MaterialData>> accompaniments;
    QList<std::shared_ptr<MaterialData>> patterns;
    // Splitting after the sort leaves both lists in tempo order. A material of any other type goes
    // into neither.
    for (const auto& material : sorted) {
        if (material->type == QLatin1String("flow")) {
            patterns.append(material);
        } else if (material->type == QLatin1String("beat")) {
            accompaniments.append(material);
        }
    }
    view_->LoadAccompaniments(accompaniments);
    view_->LoadRhythmPatterns(patterns);
}

void MaterialLibPresenter::LoadMaterialDataFail(const QString& msg) {
    requesting_ = false;
    // The panel keeps saying it; a toast for every retry would only repeat it.
    if (!failed_) {
        view_->ShowToast(msg, kToastError);
    }
    failed_ = true;
    view_->ShowListFailure(true);
}

}  // namespace quorvel
