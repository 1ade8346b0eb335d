#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

struct MaterialData;

namespace MaterialLibContract {

class ViewInterface : public BaseViewInterface {
public:
    ~ViewInterface() override = default;
    virtual void LoadAccompaniments(const QList<std::shared_ptr<MaterialData>>& materials) = 0;
    virtual void LoadRhythmPatterns(const QList<std::shared_ptr<MaterialData>>& materials) = 0;
    // Says in the list area that the list could not be loaded, or stops saying so.
    virtual void ShowListFailure(bool failed) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
    // An empty type asks for every material.
    virtual void RequestMaterialData(const QString& type) = 0;
    // Asks for the whole list again when the last request failed and none runs.
    virtual void RequestAgainIfFailed() = 0;
};

}  // namespace MaterialLibContract

}  // namespace quorvel
