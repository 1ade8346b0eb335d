#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_DeleteWorkDialog;

// Confirms deleting the chosen recent works and asks whether their project
// files go too. It decides nothing: the opener reads the result and the box.
class DeleteWorkDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteWorkDialog(QWidget* parent = nullptr);
    ~DeleteWorkDialog() override;

    bool IsDeleteLocalFiles() const;

public slots:
    void OnMakeSure();
    void OnCancel();

private:
    std::unique_ptr<Ui_DeleteWorkDialog> ui_;
};

}  // namespace quorvel
