/*
 * Requests the templates from the model provider by signal and passes the delivered list to the
 * view. InitSn must run before LoadData, or an answer could be emitted while no slot is connected.
 */
#include "view/home/template_work_widget_presenter.h"

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

TemplateWorkWidgetPresenter::TemplateWorkWidgetPresenter(TemplateWorkWidgetContract::ViewInterface* view)
    : view_(view) {}

void TemplateWorkWidgetPresenter::InitSn() {
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepLoadTemplateWorksSuccessByResource, this,
            &TemplateWorkWidgetPresenter::SlLoadTemplateWorkSuccess);
}

void TemplateWorkWidgetPresenter::LoadData() {
    emit Singleton<ModelProvider>::Instance()->SnReqLoadTemplateWorksByResource();
}

void TemplateWorkWidgetPresenter::SlLoadTemplateWorkSuccess(QList<std::shared_ptr<TemplateWorkInfo>> template_work_list) {
    view_->ShowTemplates(template_work_list);
}

}  // namespace quorvel
