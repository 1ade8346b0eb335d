#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_FeedbackDialog;

// The help menu's feedback window: how to reach customer service, with a link
// that opens the service page in the browser. Framed, deleted when closed.
class FeedbackDialog : public QDialog {
    Q_OBJECT
public:
    // The settings key (group "server") of the customer-service page.
    static constexpr const char* kServicePageKey = "customer_service_url";

    FeedbackDialog();
    ~FeedbackDialog() override;

protected:
    // A left press on the link opens the page; the dialog stays open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui_FeedbackDialog> ui_;
};

}  // namespace quorvel
