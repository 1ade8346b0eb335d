#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_BlackUserDialog;

// Tells the user that the account has been closed, with a code for contacting
// the makers. One button; any way of closing only dismisses the notice.
class BlackUserDialog : public QDialog {
    Q_OBJECT
public:
    explicit BlackUserDialog(QWidget* parent = nullptr);
    ~BlackUserDialog() override;

public slots:
    void onPost();

private:
    std::unique_ptr<Ui_BlackUserDialog> ui_;
};

}  // namespace quorvel
