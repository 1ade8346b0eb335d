// The pattern menu of the track view and the pattern commands behind it.
#include <QCursor>
#include <QPointer>

#include "models/service/create_module_service.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/pattern_name_dialog.h"
#include "view/track/track_scene.h"
#include "view/track/track_widget.h"
#include "view/track/track_state.h"
#include "view/undo/command/pattern/pattern_tone_cmd.h"
#include "works/bean/audio_pattern.h"

namespace quorvel {

namespace {

// Shows the context menu for the selected patterns and carries out mute, rename and pitch shift.
// The menu's labels and entries follow the selection as it opens, while the handlers read the
// selection again when triggered; cut, copy and the like go to the shared clipboard. Mute and
// rename open an edit on each item and commit them together, whereas the pitch shift pushes its
// own undo command. Dialogs may answer late, so their callbacks hold the patterns and check that
// the controller still exists.
constexpr int kMaxPatternName = 50;

// The one selected pattern when it is an audio pattern, else null.
std::shared_ptr<AudioPattern> SingleAudioPattern(const QList<BasePatternItem*>& items) {
    // The type is checked first because the static cast below does no check of its own.
    if (items.size() != 1 || items.first()->pattern()->type() != Pattern::kAudio) {
        return nullptr;
    }
    return std::static_pointer_cast<AudioPattern>(items.first()->pattern());
}

}  // namespace

// One muted pattern is enough for true; an empty selection gives false. Both the menu's label and
// the mute command rely on this test, so they agree on what a click will do.
bool TrackState::IsAnySelectedPatternMuted() const {
    const QList<BasePatternItem*> items = SelectedPatternItems();
    return std::any_of(items.begin(), items.end(),
                       [](const BasePatternItem* item) { return item->pattern()->is_mute(); });
}

void TrackState::ShowContextMenu() {
    auto* menu = new QvMenu;
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    // The menu has no parent and popup() returns at once, so it has to free itself on closing; its
    // submenu goes with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::shared_ptr<AudioPattern> audio = SingleAudioPattern(SelectedPatternItems());
    // The tools work on one audio file, so they appear only for a single selected audio pattern.
    // Their callbacks hold the pattern itself and do not depend on its scene item.
    if (audio != nullptr) {
        auto* tools = new QvMenu(menu);
        tools->setTitle(tr("工具"));
        menu->addMenu(tools);
        CreateModuleService* create = Singleton<CreateModuleService>::Instance();
        // A tool whose dialog does not exist yet is shown disabled, as in the Tools menu.
        const DialogSeams& seams = DialogSeams::Get();
        QAction* split = tools->addAction(tr("人声伴奏分离"));
        connect(split, &QAction::triggered, this,
                [create, audio] { emit create->SnAddWaveSplitTask(audio->audio_file_path(), audio->name()); });
        QAction* tempo = tools->addAction(tr("手动测速"));
        tempo->setEnabled(static_cast<bool>(seams.show_manual_speed_test));
        connect(tempo, &QAction::triggered, this, &TrackState::ManualSpeedTest);
        QAction* a2m = tools->addAction(tr("人声转midi"));
        connect(a2m, &QAction::triggered, this,
                [create, audio] { emit create->SnAddA2MTask(audio->audio_file_path(), audio); });
    }
    menu->addSeparator();
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    const std::pair<QString, void (QvClipBoard::*)()> entries[] = {
        {tr("剪切"), &QvClipBoard::Cut},     {tr("复制"), &QvClipBoard::Copy},   {tr("粘贴"), &QvClipBoard::Paste},
        {tr("克隆"), &QvClipBoard::Clone},   {tr("删除"), &QvClipBoard::Delete}, {tr("分割"), &QvClipBoard::Split},
    };
    // The callback copies the slot under its own name because a C++17 lambda cannot capture a
    // structured binding directly.
    for (const auto& [text, slot] : entries) {
        QAction* action = menu->addAction(text);
        // The entries act on the patterns whatever area had the focus before.
        connect(action, &QAction::triggered, clipboard, [clipboard, slot = slot] {
            clipboard->set_focus_type(kClipPatterns);
            (clipboard->*slot)();
        });
        // Paste is offered only when the clipboard holds patterns, not tracks; this is settled
        // when the menu opens.
        if (slot == &QvClipBoard::Paste) {
            action->setEnabled(clipboard->content_type() == kClipPatterns);
        }
    }
    menu->addSeparator();
    connect(menu->addAction(IsAnySelectedPatternMuted() ? tr("解除静音") : tr("静音")), &QAction::triggered, this,
            &TrackState::MuteSelectedPattern);
    connect(menu->addAction(tr("重命名")), &QAction::triggered, this, &TrackState::PatternRename);
    menu->addSeparator();
    if (audio != nullptr) {
        connect(menu->addAction(tr("升降调")), &QAction::triggered, this, &TrackState::AudioPatternToneChanged);
    }
    menu->popup(QCursor::pos());
}

void TrackState::MuteSelectedPattern() {
    // Read once before the loop so that all items get the same state. With one of three patterns
    // muted, the first use unmutes all three and the next mutes them all.
    const bool any_muted = IsAnySelectedPatternMuted();
    for (BasePatternItem* item : SelectedPatternItems()) {
        item->BeginEdit();
        item->set_edit_mute(!any_muted);
    }
    // Committed once after the loop, so the edits opened on all the items are handed over
    // together.
    CommitPatternEdits(true);
}

void TrackState::PatternRename() {
    const QList<BasePatternItem*> items = SelectedPatternItems();
    if (items.isEmpty()) {
        return;
    }
    // The dialog answers later: hold the patterns, their items may be gone by then.
    QList<std::shared_ptr<Pattern>> patterns;
    for (BasePatternItem* item : items) {
        patterns.append(item->pattern());
    }
    // Several patterns may have different names, so only a single one has its name proposed.
    const QString proposed = items.size() == 1 ? items.first()->pattern()->name() : QString();
    QPointer<TrackState> self(this);
    OpenPatternNameDialog(view_, tr("修改名称"), proposed, [self, patterns](const QString& content) {
        if (self == nullptr) {
            return;
        }
        if (content.isEmpty()) {
            ShowToast(kToastError, tr("输入为空"));
            return;
        }
        // Outer spaces go and inner runs of whitespace shrink to one space before the cut, so they
        // do not use up the 50 characters.
        const QString name = content.simplified().left(kMaxPatternName);
        for (const std::shared_ptr<Pattern>& pattern : patterns) {
            // The item is looked up afresh; a pattern that no longer has one is passed over.
            if (BasePatternItem* item = self->FindPatternItem(pattern)) {
                item->BeginEdit();
                item->set_edit_name(name);
            }
        }
        self->CommitPatternEdits(true);
    });
}

void TrackState::AudioPatternToneChanged() {
    const QList<BasePatternItem*> items = SelectedPatternItems();
    // Only the first selected item is looked at; the menu offers this command just for a single
    // audio pattern.
    if (items.isEmpty() || items.first()->pattern()->type() != Pattern::kAudio) {
        return;
    }
    const auto pattern = std::static_pointer_cast<AudioPattern>(items.first()->pattern());
    const auto& open = DialogSeams::Get().open_rising_falling_tone;
    if (!open) {
        return;
    }
    QPointer<TrackState> self(this);
    open(view_, pattern->rising_falling_tone(), [self, pattern](int tone) {
        // Read when the dialog answers, not when it opened, so undo returns to the value in force
        // just before the change.
        const float current = pattern->rising_falling_tone();
        // The dialog answers in whole steps while the pattern stores a float, hence the rounding.
        // An unchanged tone leaves no entry on the undo stack.
        if (self == nullptr || qRound(current) == tone) {
            return;
        }
        auto* command = new PatternToneCmd(self, pattern);
        command->setText(tr("对音频分片进行升降调"));
        command->SetOldValues(current);
        command->SetNewValues(static_cast<float>(tone));
        emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
    });
}

void TrackState::ManualSpeedTest() {
    // The same hook enables the menu entry; when it is not set, the call does nothing.
    if (const auto& show = DialogSeams::Get().show_manual_speed_test) {
        show(view_, true);
    }
}

}  // namespace quorvel
