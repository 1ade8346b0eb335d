#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/material/material_lib_contract.h"

namespace quorvel {

// Asks the online services for the material list and hands it to the panel,
// sorted by tempo and split into accompaniments and rhythm patterns.
class MaterialLibPresenter : public MaterialLibContract::PresenterInterface {
    Q_OBJECT
public:
    explicit MaterialLibPresenter(MaterialLibContract::ViewInterface* view);

    void InitSn() override;
    void RequestMaterialData(const QString& type) override;

private slots:
    void LoadMaterialData(const QList<std::shared_ptr<quorvel::MaterialData>>& data);
    void LoadMaterialDataFail(const QString& msg);

private:
    MaterialLibContract::ViewInterface* view_;
};

}  // namespace quorvel
