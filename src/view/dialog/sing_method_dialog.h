#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_SingMethodDialog;

// Confirms a switch of a pattern's singing method and asks whether a new
// singing track keeps the current method. It only reports: SaveInfo just
// before it closes (true for "确认", exec 1; false for "取消", exec 0), and
// CreatePatternToSaveInfo whenever the option changes. Modal, no parent,
// deleted when closed.
class SingMethodDialog : public QDialog {
    Q_OBJECT
public:
    SingMethodDialog();
    ~SingMethodDialog() override;

signals:
    void SaveInfo(bool save);
    void CreatePatternToSaveInfo(bool toggle);

private:
    std::unique_ptr<Ui_SingMethodDialog> ui_;
};

}  // namespace quorvel
