// TopToolBar: the audio and MIDI exports and their AI-content label.

#include <QFileInfo>

#include <utility>

#include "models/aitag/ai_tag_control.h"
#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/create/top_bar_seams.h"
#include "view/create/top_tool_bar.h"
#include "ui_top_tool_bar.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_done_text.h"
#include "view/dialog/export_midi_dialog.h"
#include "view/edit/audio/audio_control.h"
#include "view/midi/midi_export.h"

namespace quorvel {

namespace {
constexpr int kSuccessToast = 2;
}  // namespace

// Both exports share one chain of signals: RequestTagAudio leads to GetAiTagPath, which asks for
// the label information that GetAiTagInfoSuccess receives. Audio then opens its dialog, while MIDI
// submits the information and waits for another reply. Call this once, as a second round of
// connects would run each slot twice.
void TopToolBar::ConnectExports() {
    AudioControl* control = Control();
    // AudioControl overloads ExportAudio; qOverload<> picks the form without arguments.
    connect(control, qOverload<>(&AudioControl::ExportAudio), this, &TopToolBar::ExportAudio);
    connect(ui_->export_btn_, &QCheckBox::clicked, this, &TopToolBar::ExportAudio);
    connect(control, &AudioControl::ExportMidi, this, &TopToolBar::ExportMidi);
    connect(Singleton<AITagControl>::Instance(), &AITagControl::SnTagPath, this, &TopToolBar::GetAiTagPath);
    ModelProvider* provider = Singleton<ModelProvider>::Instance();
    connect(provider, &ModelProvider::SnRepGetAiTagInfoSuccessByNet, this, &TopToolBar::GetAiTagInfoSuccess);
    connect(provider, &ModelProvider::SnRepGetAiTagInfoFailByNet, this, &TopToolBar::GetAiTagInfoFail);
    connect(provider, &ModelProvider::SnRepSubmitAiTagInfoSuccessByNet, this, &TopToolBar::SlSubmitTagInfoSuccess);
    connect(provider, &ModelProvider::SnRepSubmitAiTagInfoFailByNet, this, &TopToolBar::SlSubmitTagInfoFailByNet);
    connect(Singleton<QvLoading>::Instance(), &QvLoading::SnCancelled, this, [this] { awaiting_label_ = false; });
}

void TopToolBar::ExportAudio() {
    is_export_audio_ = true;
    // Raised before the request, because GetAiTagPath drops a path that arrives while this is
    // false, even one sent during the call.
    awaiting_label_ = true;
    ForcePause();
    Control()->RequestRenderingShutdown();
    Singleton<AITagControl>::Instance()->RequestTagAudio();
    ShowLoading();
}

void TopToolBar::ExportMidi() {
    is_export_audio_ = false;
    ForcePause();
    Control()->RequestRenderingShutdown();
    if (!HasExportableNotes()) {
        ShowToast(tr("未找到有效数据"), kToastError);
        return;
    }
    // Without the file-name dialog there is nowhere to write to: ask for no label.
    if (!DialogSeams::Get().run_export_midi_dialog) {
        return;
    }
    // Raised only after both checks have passed, so an early return leaves no new wait behind.
    awaiting_label_ = true;
    Singleton<AITagControl>::Instance()->RequestTagAudio();
    ShowLoading();
}

void TopToolBar::GetAiTagPath(QString tag) {
    // The flag is tested but left raised here: the information reply is still to come, and its
    // success or failure slot lowers it.
    if (!awaiting_label_) {
        return;
    }
    ai_tag_path_ = tag;
    QV_DEBUG(LOG_CAT_CREATE) << "ai tag final result: " << tag;
    emit Singleton<ModelProvider>::Instance()->SnReqGetAiTagInfo();
}

void TopToolBar::GetAiTagInfoSuccess(QString id, QString result) {
    // The exchange reads and lowers the flag in one step, so a reply after a cancel, or a second
    // reply, stops here and opens nothing.
    if (!std::exchange(awaiting_label_, false)) {
        return;
    }
    ai_tag_result_ = result;
    HideLoading();
    if (is_export_audio_) {
        if (TopBarSeams::Get().open_export_audio_dialog) {
            TopBarSeams::Get().open_export_audio_dialog(this, ai_tag_path_, id, ai_tag_result_);
        }
        return;
    }
    // For MIDI the label's id is submitted together with the lyrics first; the file dialog opens
    // only from SlSubmitTagInfoSuccess, so a failed submission writes no file.
    emit Singleton<ModelProvider>::Instance()->SnReqSubmitAiTagInfo(id, false, JoinAllLyrics(), false);
}

void TopToolBar::GetAiTagInfoFail(QString error) {
    if (!std::exchange(awaiting_label_, false)) {
        return;
    }
    HideLoading();
    QV_DEBUG(LOG_CAT_CREATE) << "export get ai tag info fail: " << error;
    ShowToast(tr("获取导出ID失败，导出功能需要请求网络，请检查网络连接"), kToastError);
}

void TopToolBar::SlSubmitTagInfoSuccess(QString result, bool is_export_audio) {
    // This tests the parameter that came with the reply, not the member is_export_audio_, so an
    // audio reply is told apart whatever export was started last.
    if (is_export_audio) {
        return;  // the audio export dialog's own reply
    }
    QV_DEBUG(LOG_CAT_CREATE) << "export mid submit ai tag info success: " << result;
    if (DialogSeams::Get().run_export_midi_dialog) {
        DialogSeams::Get().run_export_midi_dialog(
            [this](const QString& file_name, const QString& save_path) { WriteMidiFile(file_name, save_path); });
    }
}

void TopToolBar::SlSubmitTagInfoFailByNet(QString error, bool is_export_audio) {
    if (is_export_audio) {
        return;
    }
    QV_DEBUG(LOG_CAT_CREATE) << "export mid submit ai tag info fail: " << error;
    ShowToast(tr("出信息提交失败，请检查网络情况"), kToastError);
}

// Called back by the MIDI dialog with the chosen name and folder. A label of {"a":1} is passed to
// ExportMidiFile as {"AIGC":{"a":1}}.
void TopToolBar::WriteMidiFile(const QString& file_name, const QString& save_path) {
    const QString path = MidiExportPath(save_path, file_name);
    // The label becomes the value of the one key AIGC, as the server gave it.
    ai_tag_result_ = QStringLiteral("{\"AIGC\":") + ai_tag_result_ + QLatin1Char('}');
    if (ExportMidiFile(path, ai_tag_result_)) {
        // absolutePath() gives the folder that holds the file, without the file name.
        ShowToast(ExportDoneText(QFileInfo(path).absolutePath()), kSuccessToast);
    } else {
        ShowToast(tr("导出失败"), kToastError);
    }
}

}  // namespace quorvel
