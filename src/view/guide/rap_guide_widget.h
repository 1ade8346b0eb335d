#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include "view/guide/guide_overlay.h"

namespace quorvel {

class RapGuideDialog;

// The rap guide: five cards on the default rap singer, the new-track button,
// the rap modes, the pitch-trend tool and the material library. It adds a
// demonstration rap track and opens the parameter panel while it runs, and
// takes both away again whichever way it ends.
class RapGuideWidget : public GuideOverlay {
    Q_OBJECT
public:
    explicit RapGuideWidget(QWidget* parent);

    // Its areas (set_rect_source): rap singer's card, new-track button, piano
    // roll (twice), material button, material library.
    // The default rap singer's name, shown in the first card's title.
    void set_rap_singer_name(const QString& name) { rap_singer_name_ = name; }
    QRect highlight() const { return highlight_; }
    bool is_material_page() const { return is_material_page_; }
    RapGuideDialog* current_card() const;

    void StartGuide();

protected:
    void EndGuide() override { Finish(); }
    void FollowWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowPage(int page);
    // Where a page's card stands off the overlay's corner, by the highlight.
    QPoint PageOffset(int page) const;
    void Finish();

    QString rap_singer_name_;
    QRect highlight_;
    bool is_material_page_ = false;
    bool is_finished_ = false;
    QPointer<RapGuideDialog> card_;
};

}  // namespace quorvel
