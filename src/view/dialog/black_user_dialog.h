#pragma once

#include <QDialog>

namespace quorvel {

// Tells the user that the account has been closed, with a code for contacting
// the makers. One button; any way of closing only dismisses the notice.
class BlackUserDialog : public QDialog {
    Q_OBJECT
public:
    explicit BlackUserDialog(QWidget* parent = nullptr);

public slots:
    void onPost();
};

}  // namespace quorvel
