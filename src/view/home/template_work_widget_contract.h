/*
 * Lets the presenter hand over a list of templates while knowing the view only as ViewInterface,
 * so it depends on no widget class.
 */
#pragma once

#include <QList>

#include <memory>

#include "models/resource/template_work_info.h"
#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel::TemplateWorkWidgetContract {

class ViewInterface : public BaseViewInterface {
public:
    virtual void ShowTemplates(const QList<std::shared_ptr<TemplateWorkInfo>>& templates) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
};

}  // namespace quorvel::TemplateWorkWidgetContract
