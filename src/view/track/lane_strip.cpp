/*
 * Builds the one-row header of a control lane and shows or hides it through its fixed height
 * alone. The constructor lays out label, stretch and button, then takes the starting height from
 * the stored preference, shown by default. AnimateOpen later moves the height between 0 and
 * kShownHeight and leaves that preference untouched. A click on the button only runs the caller's
 * callback.
 */
#include "view/track/lane_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"

namespace quorvel {

LaneStrip::LaneStrip(TrackState* state, QWidget* parent, const Form& form, std::function<void()> add)
    : QWidget(parent), state_(state) {
    InitImageResources();
    setWindowTitle(form.window_title);
    resize(400, form.is_mark ? 30 : kShownHeight);
    if (!form.is_mark) {
        setMinimumHeight(kShownHeight);
        setMaximumHeight(kShownHeight);
    }
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    // The 2 px above the 30 px body add up to kShownHeight; the mark strip has no margin, and its
    // body takes the whole height.
    outer->setContentsMargins(0, form.is_mark ? 0 : 2, 0, 0);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    body->setStyleSheet(QStringLiteral("background-color:#282C30;"));
    if (!form.is_mark) {
        body->setFixedHeight(30);
    }
    outer->addWidget(body);

    auto* row = new QHBoxLayout(body);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(0);
    row->setContentsMargins(14, 0, 14, 0);
    auto* label = new QLabel(form.label, body);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("font-size:11px;\ncolor:#eaeaea;"));
    row->addWidget(label);
    row->addSpacerItem(new QSpacerItem(326, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    add_btn_ = new QPushButton(body);
    add_btn_->setObjectName(QStringLiteral("add_btn"));
    add_btn_->setFixedSize(20, 20);
    // Its picture comes from the control area's sheet (kAddButtonSheet).
    row->addWidget(add_btn_);

    const bool shown = Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", form.shown_key, true);
    // Sets minimum and maximum height together, replacing the sizes given above, the mark strip's
    // 30 included.
    setFixedHeight(shown ? kShownHeight : 0);
    connect(add_btn_, &QPushButton::clicked, this, [add = std::move(add)] { add(); });
}

void LaneStrip::AnimateOpen(bool open) {
    // The animation drives no property; each value becomes the fixed height.
    auto* animation = new QPropertyAnimation(this, QByteArray(), this);
    animation->setStartValue(open ? 0 : kShownHeight);
    animation->setEndValue(open ? kShownHeight : 0);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedHeight(value.toInt()); });
    // The animation deletes itself when it ends; as a child of the strip it also goes if the strip
    // is destroyed first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace quorvel
