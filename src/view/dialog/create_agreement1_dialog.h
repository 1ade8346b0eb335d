#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace quorvel {

// The notice on deep-synthesis content shown before a user starts creating.
// "我已知悉" accepts and, when "下次不再提醒" is ticked, then emits haveShowClick.
class CreateAgreement1Dialog : public QDialog {
    Q_OBJECT
public:
    explicit CreateAgreement1Dialog(QWidget* parent = nullptr);

signals:
    void haveShowClick();

private:
    void OnPost();

    QCheckBox* not_show_cb_ = nullptr;
    QPushButton* post_bt_ = nullptr;
};

}  // namespace quorvel
