#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_CreateAgreement1Dialog;

// The notice on deep-synthesis content shown before a user starts creating.
// "我已知悉" accepts and, when "下次不再提醒" is ticked, then emits haveShowClick.
class CreateAgreement1Dialog : public QDialog {
    Q_OBJECT
public:
    explicit CreateAgreement1Dialog(QWidget* parent = nullptr);
    ~CreateAgreement1Dialog() override;

signals:
    void haveShowClick();

private:
    void OnPost();

    std::unique_ptr<Ui_CreateAgreement1Dialog> ui_;
};

}  // namespace quorvel
