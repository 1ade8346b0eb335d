#pragma once

#include <QWidget>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

namespace WorkListContract {
class ViewInterface : public BaseViewInterface {};
class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
};
}  // namespace WorkListContract

// The presenter of the empty work-list panel: it has nothing to listen to.
class WorkListPresenter : public WorkListContract::PresenterInterface {
public:
    explicit WorkListPresenter(WorkListContract::ViewInterface* /*view*/) {}
    void InitSn() override {}
};

// An empty work-list panel, kept as a registered type; nothing in the editor shows it.
class WorkListWidget : public QWidget, public WorkListContract::ViewInterface {
public:
    explicit WorkListWidget(QWidget* parent = nullptr);
    ~WorkListWidget() override;

    void InitView() override {}
    void InitData() override {}

private:
    WorkListPresenter* presenter_;
};

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::WorkListWidget*)
