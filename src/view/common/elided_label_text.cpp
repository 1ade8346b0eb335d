/*
 * Keeps the whole text in text_ and writes only a shortened copy into the label, so a label that
 * grows can show more again.
 */
#include "view/common/elided_label_text.h"

#include <QEvent>
#include <QLabel>

namespace quorvel {

ElidedLabelText::ElidedLabelText(QLabel* label, Qt::TextElideMode mode)
    : QObject(label), label_(label), mode_(mode) {
    label_->installEventFilter(this);
}

void ElidedLabelText::SetText(const QString& text) {
    text_ = text;
    label_->setToolTip(text);
    Fit();
}

bool ElidedLabelText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        Fit();
    }
    // The base filter returns false, so the label still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void ElidedLabelText::Fit() {
    label_->setText(label_->fontMetrics().elidedText(text_, mode_, label_->contentsRect().width()));
}

}  // namespace quorvel
