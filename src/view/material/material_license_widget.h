#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

class Ui_MaterialLicenseWidget;

// The attribution row under the accompaniments: who provides them, with a link
// to the provider's page and one to the licence of the materials, both taken
// from group "server" of the settings.
class MaterialLicenseWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr char kProviderPageKey[] = "material_provider_url";
    static constexpr char kLicensePageKey[] = "material_license_url";

    explicit MaterialLicenseWidget(QWidget* parent = nullptr);
    ~MaterialLicenseWidget() override;

private:
    std::unique_ptr<Ui_MaterialLicenseWidget> ui_;
};

}  // namespace quorvel
