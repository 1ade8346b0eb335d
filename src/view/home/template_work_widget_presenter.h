#pragma once

#include <QList>

#include <memory>

#include "view/home/template_work_widget_contract.h"

namespace quorvel {

// Asks the resources provider for the built-in templates and hands them over.
class TemplateWorkWidgetPresenter : public TemplateWorkWidgetContract::PresenterInterface {
    Q_OBJECT
public:
    explicit TemplateWorkWidgetPresenter(TemplateWorkWidgetContract::ViewInterface* view);

    void LoadData() override;
    void InitSn() override;

public slots:
    void SlLoadTemplateWorkSuccess(QList<std::shared_ptr<quorvel::TemplateWorkInfo>> template_work_list);

private:
    TemplateWorkWidgetContract::ViewInterface* view_;
};

}  // namespace quorvel
