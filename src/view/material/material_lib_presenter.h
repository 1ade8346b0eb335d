#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/material/material_lib_contract.h"

namespace quorvel {

// Asks the online services for the material list and hands it to the panel,
// sorted by tempo and split into accompaniments and rhythm patterns. A failed
// list is asked for again when the person comes back to the panel.
class MaterialLibPresenter : public MaterialLibContract::PresenterInterface {
    Q_OBJECT
public:
    explicit MaterialLibPresenter(MaterialLibContract::ViewInterface* view);

    void InitSn() override;
    void RequestMaterialData(const QString& type) override;
    void RequestAgainIfFailed() override;

private slots:
    void LoadMaterialData(const QList<std::shared_ptr<quorvel::MaterialData>>& data);
    void LoadMaterialDataFail(const QString& msg);

private:
    MaterialLibContract::ViewInterface* view_;
    bool requesting_ = false;
    bool failed_ = false;
};

}  // namespace quorvel
