#pragma once

#include <QDialog>

class QCheckBox;

namespace quorvel {

// Confirms deleting the chosen recent works and asks whether their project
// files go too. It decides nothing: the opener reads the result and the box.
class DeleteWorkDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteWorkDialog(QWidget* parent = nullptr);

    bool IsDeleteLocalFiles() const;

public slots:
    void OnMakeSure();
    void OnCancel();

private:
    QCheckBox* delete_cbx_ = nullptr;
};

}  // namespace quorvel
