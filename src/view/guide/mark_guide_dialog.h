#pragma once

#include <QDialog>
#include <QString>

#include "view/guide/guide_card.h"

namespace quorvel {

// A card of the mark-track guide: the beginner card's look with a fixed top
// pointer, with "跳过介绍" and "下一个" or only "完成".
class MarkGuideDialog : public QDialog, public ReturnConfirmedCard {
    Q_OBJECT
public:
    MarkGuideDialog(QWidget* parent, bool is_one_button);

    void set_title(const QString& title) { title_ = title; }
    void set_body(const QString& body) { body_ = body; }
    bool is_one_button() const { return is_one_button_; }
    void Confirm() override { emit SlNextGuide(); }

signals:
    void SlNextGuide();
    void SlCloseGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool is_one_button_;
    QString title_;
    QString body_;
};

}  // namespace quorvel
