/*
 * Assembles the piano editor and passes requests on to its parts. The constructor makes only the
 * layout and the presenter, which subscribes to the hub at once; InitView then creates the
 * controller and the views that share it, and InitConnections joins their signals. Forwarded calls
 * use those members without a null check, so InitView must have run before the hub sends a
 * request. A pattern change goes to the controller and comes back as a signal that brings the tool
 * bar up to date.
 */
#include "view/piano/piano_area.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "view/piano/params/params_area.h"
#include "view/piano/piano_left_widget.h"
#include "view/piano/piano_presenter.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_tool_bar.h"
#include "view/piano/piano_widget.h"
#include "view/piano/sing_note_item.h"

namespace quorvel {

PianoArea::PianoArea(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui>()) {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__PianoArea"));
    }
    resize(400, 300);
    ui_->verticalLayout = new QVBoxLayout(this);
    ui_->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui_->verticalLayout->setSpacing(0);
    ui_->verticalLayout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QCoreApplication::translate("quorvel::PianoArea", "PianoArea"));
    QMetaObject::connectSlotsByName(this);
    presenter_ = new PianoPresenter(this, this);
    presenter_->InitSn();
}

PianoArea::~PianoArea() = default;

void PianoArea::InitView() {
    controller_ = new PianoState(this);
    piano_widget_ = new PianoWidget(controller_, this);
    ui_->verticalLayout->addWidget(piano_widget_);
    tool_bar_ = new PianoToolBar(controller_, this);
    params_area_ = new ParamsArea(controller_, controller_->x_axis(), this);
    // Kept out of the layout: the panel lies over the roll and starts with no height at the bottom
    // edge.
    params_area_->setGeometry(0, height(), width(), 0);
    params_area_->raise();
}

void PianoArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize can arrive before InitView. Later ones keep the panel's height and its place at the
    // bottom: a frame 300 high with a panel of 80 puts it at y 220.
    if (params_area_ != nullptr) {
        params_area_->setGeometry(0, height() - params_area_->height(), width(), params_area_->height());
    }
}

// Call once, after InitView: a second run would connect every pair again, and each signal would be
// handled twice.
void PianoArea::InitConnections() {
    connect(controller_, &PianoState::SnShownPatternChanged, this, &PianoArea::SyncToShownPattern);
    connect(controller_, &PianoState::SnAddNewParamsWidget, params_area_, &ParamsArea::AddNewParamsPanel);
    connect(controller_, &PianoState::SnRemoveParamsWidget, params_area_, &ParamsArea::RemoveParamsWidget);
    connect(controller_, &PianoState::SnOpenParamsArea, this, [this](bool open) {
        params_area_->setVisible(open);
        if (open) {
            params_area_->raise();
        }
        SetScrollBarBottomMargin(open ? params_area_->height() : 0);
    });
    PianoModuleService* hub = Singleton<PianoModuleService>::Instance();
    connect(hub, &PianoModuleService::StartNoteGuide, controller_, &PianoState::StartNoteGuide);
    connect(hub, &PianoModuleService::InsertGuideNote, controller_, &PianoState::InsertGuideNote);
    connect(hub, &PianoModuleService::NoteGuideShowEditLyric, this, [this] {
        // The controller is the timer's context, so the call is dropped if the controller is
        // destroyed during the delay.
        QTimer::singleShot(kGuideLyricDelayMs, controller_, &PianoState::ShowGuideLyricEdit);
    });
}

void PianoArea::SetScrollBarBottomMargin(int margin) {
    piano_widget_->SetBottomMargin(margin);
    piano_widget_->LayoutScrollBars();
}

void PianoArea::SwitchPattern(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern) {
    // Compared before the switch, since afterwards the current pattern could match the arguments
    // even when it is a new one.
    const bool same = track == controller_->CurrentTrack() && pattern == controller_->CurrentPattern();
    controller_->SwitchPattern(track, pattern);
    // Another pattern has told the tool bars itself (SnShownPatternChanged).
    if (same) {
        SyncToShownPattern();
    }
}

void PianoArea::SyncToShownPattern() {
    tool_bar_->SyncToPattern();
    emit controller_->SnSwitchPattern();
}

void PianoArea::UpdatePattern(std::shared_ptr<SingPattern> pattern) {
    // Null is tested apart, because with no pattern shown the two null pointers would compare
    // equal.
    if (pattern == nullptr || pattern != controller_->CurrentPattern()) {
        return;
    }
    controller_->RefreshPattern(pattern);
}

void PianoArea::ExpandWorksDurationWhenNeed() { SendResizeEvent(piano_widget_); }

void PianoArea::JumpPatternViewPort(int pos, double pitch) {
    const QRect port = piano_widget_->viewport()->rect();
    // The tick and the pitch go to the middle of the viewport: 800 by 600 gives x 400 and y 300.
    piano_widget_->ScrollTickToViewX(pos, port.width() / 2);
    piano_widget_->AlignPitchToY(pitch, port.height() * 0.5);
}

void PianoArea::TrackSoloChanged(std::shared_ptr<Track> track) { emit controller_->TrackSoloChanged(track); }

QPoint PianoArea::QuantizeButtonPos() const {
    PianoLeftWidget* corner = piano_widget_->left_widget();
    QWidget* ancestor = corner;
    // Climbs three parents at most and stops at a widget that has none, so ancestor never becomes
    // null.
    for (int level = 0; level < 3 && ancestor->parentWidget() != nullptr; ++level) {
        ancestor = ancestor->parentWidget();
    }
    return ancestor->mapToParent(corner->quantize_btn()->pos());
}

}  // namespace quorvel
