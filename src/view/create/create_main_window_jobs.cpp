// The window's server jobs: pick or take an audio file, check its length, ask
// the job's settings and hand the job to the task centre.
#include <QFileInfo>

#include "platform/platform_integration.h"
#include "util/constants.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/create/create_main_window.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/dry_to_midi_dialog.h"
#include "view/dialog/vocal_bgm_separate_dialog.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/task/task_loading.h"
#include "view/task/task_model.h"
#include "works/bean/audio_pattern.h"

namespace quorvel {

void CreateMainWindow::InitTaskLoading() {
    task_loading_ = new TaskLoading(this);
    task_loading_->setObjectName(QStringLiteral("quorvel__TaskLoading"));
    task_loading_->raise();
    task_loading_->hide();
    PlaceTaskLoading();
}

void CreateMainWindow::PlaceTaskLoading() {
    if (task_loading_ != nullptr) {
        task_loading_->move(rect().right() - 90, rect().bottom() - 90);
    }
}

double CreateMainWindow::JobAudioDuration(QString& path, const QByteArray& folder_key) {
    for (;;) {
        if (path.isEmpty()) {
            const QString filter = tr("音频文件 (%1);;所有文件 (*.*)").arg(audio_file_filter);
            path = PlatformIntegration::Instance().GetOpenFileName(this, tr("导入音频"), ChooserFolder(folder_key),
                                                                   filter);
            if (path.isEmpty()) {
                return -1.0;
            }
            StoreChooserFolder(folder_key, path);
        }
        const double duration = Singleton<AudioBridge>::Instance()->GetAudioFileDuration(path);
        const auto& toast = DialogSeams::Get().toast;
        if (duration <= 0.0) {
            if (toast) {
                toast(kToastError, QStringLiteral("音频文件读取错误"));
            }
            return -1.0;
        }
        if (duration >= kJobMinSeconds && duration <= kJobMaxSeconds) {
            return duration;
        }
        // Modal, so the notice has the keys and no second one piles up behind
        // it; "重选文件" means what it says: the chooser again.
        if ((new DryLimitDialog(this))->exec() != QDialog::Accepted) {
            return -1.0;
        }
        path.clear();
    }
}

void CreateMainWindow::AddA2MTask(const QString& audio_path, const std::shared_ptr<AudioPattern>& audio_pattern) {
    QString path = audio_path;
    const double duration = JobAudioDuration(path, "preferences_import_a2m_path");
    if (duration < 0.0) {
        return;
    }
    // Another file chosen after the length notice is no job on the pattern: its
    // range would cut that file's notes.
    const std::shared_ptr<AudioPattern> pattern = path == audio_path ? audio_pattern : nullptr;
    // A pattern plays the work's copy of its file, named by its hash: the row
    // shows the pattern's name instead.
    const QString name = pattern != nullptr ? pattern->name() : QString();
    auto* dialog = new DryToMidiDialog(this);
    connect(dialog, &DryToMidiDialog::StartCovert, this, [this, path, name, pattern, duration](bool add_pitch) {
        task_loading_->AddTask(std::make_shared<TaskModel>(QStringLiteral("wav2midi"), path, QString(), QString(),
                                                           name, add_pitch, static_cast<float>(duration), pattern));
    });
    dialog->open();
}

void CreateMainWindow::AddWaveSplitTask(const QString& audio_path, const QString& name) {
    QString path = audio_path;
    const double duration = JobAudioDuration(path, "preferences_import_bgm_split_path");
    if (duration < 0.0) {
        return;
    }
    // The name is the pattern's, which names the separated files: another file
    // chosen after the length notice goes by its own.
    const QString job_name = path == audio_path ? name : QString();
    auto* dialog = new VocalBgmSeparateDialog(this);
    connect(dialog, &VocalBgmSeparateDialog::postSettingResult, this,
            [this, path, job_name, duration](const QString& folder, const QString& format) {
                task_loading_->AddTask(std::make_shared<TaskModel>(QStringLiteral("wavsplit"), path, folder, format,
                                                                   job_name, true, static_cast<float>(duration),
                                                                   nullptr));
            });
    dialog->open();
}

}  // namespace quorvel
