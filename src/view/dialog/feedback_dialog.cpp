/*
 * Makes a plain label work as a link. The constructor installs the dialog as the label's event
 * filter, and eventFilter turns a left press into a request for the service page with two query
 * items.
 */
#include "view/dialog/feedback_dialog.h"

#include <QMouseEvent>
#include <QUrlQuery>

#include "ui_feedback_dialog.h"
#include "view/util/server_page.h"

namespace quorvel {

FeedbackDialog::FeedbackDialog() : ui_(std::make_unique<Ui_FeedbackDialog>()) {
    ui_->setupUi(this);
    setWindowTitle(tr("反馈"));
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->contact_lb_->setCursor(Qt::PointingHandCursor);
    ui_->contact_lb_->installEventFilter(this);
}

FeedbackDialog::~FeedbackDialog() = default;

bool FeedbackDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->contact_lb_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("helpdesk"));
        query.addQueryItem(QStringLiteral("biz"), QStringLiteral("editor_lower_right_corner"));
        OpenServerPage(kServicePageKey, query);
        // True stops the press here, so the label does not get it; other events go on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
