#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_ImportBgmDialog;

// The notice that an accompaniment sets the work's tempo: "确认" accepts (1) and
// stores whether to ask again ("preferences_material_set_bpm_1"), "取消" rejects
// (0) and stores nothing. The caller imports.
class ImportBgmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportBgmDialog(QWidget* parent);
    ~ImportBgmDialog() override;

public slots:
    void onPost();
    void onCancel();

private:
    std::unique_ptr<Ui_ImportBgmDialog> ui_;
};

}  // namespace quorvel
