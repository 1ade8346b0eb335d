/*
 * Carries one server job from a file's hash to a result in the track view, driven by signals on
 * the shared ModelProvider bus. A start asks for the status of the hash; the replies lead on to an
 * upload, to timed status queries or to the downloads. Voice to MIDI then parses its JSON on a
 * pool thread, while a separation waits until both audio files are in. hash_ picks this row's
 * replies from the bus, and generation_ voids file reads, waits and analyses begun before the
 * latest start or cancel. A failed row stays for a retry; a finished one cancels itself, which
 * asks the list to remove it.
 */
#include "view/task/task_item.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "models/network/http/download_handle.h"
#include "models/network/network_urls.h"
#include "models/provider/model_provider.h"
#include "models/service/track_module_service.h"
#include "ui_task_item.h"
#include "util/data_paths.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_folder.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

namespace {

// Shared by all rows and read when a wait is armed, so a change leaves timers that already run as
// they are.
std::atomic<int> check_wait_ms{TaskItem::kCheckWaitMs};

// The pointer is borrowed: it holds only while the vector lives and is not resized.
const float* DataOrNull(const std::vector<float>& values) { return values.empty() ? nullptr : values.data(); }

}  // namespace

void TaskItem::SetCheckWaitMs(int ms) { check_wait_ms = ms; }

TaskItem::TaskItem(std::shared_ptr<TaskModel> task, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_TaskItem>()), task_(std::move(task)) {
    ui_->setupUi(this);
    ui_->retry_btn_->setCheckable(false);
    ConnectReplies();
    connect(Bus(), &ModelProvider::SnRepTaskCountLimit, this, &TaskItem::OnCountLimit);
    // Direct connections run in the order they were made. These two come before any the list adds
    // to the finished row, so running_ is already false when the list asks which rows still run.
    connect(this, &TaskItem::TaskFail, this, &TaskItem::OnFail);
    connect(this, &TaskItem::TaskSuccess, this, &TaskItem::OnSuccess);
    connect(ui_->close_btn_, &QPushButton::clicked, this, &TaskItem::Cancel);
    connect(ui_->retry_btn_, &QCheckBox::clicked, this, &TaskItem::Retry);
}

// Defined here because unique_ptr needs the complete Ui_TaskItem to delete it, and the header only
// declares that class.
TaskItem::~TaskItem() = default;

// The bus sends each reply to all connected rows, so the handlers compare the hash first. The
// connections are kept in a list so that Cancel can cut them while the row itself still exists.
void TaskItem::ConnectReplies() {
    ModelProvider* bus = Bus();
    reply_connections_ = {
        connect(bus, &ModelProvider::SnRepUploadFileSuccessByNet, this, &TaskItem::UploadSuccess),
        connect(bus, &ModelProvider::SnRepUploadFileFailByNet, this, &TaskItem::UploadFail),
        connect(bus, &ModelProvider::SnRepCheckTaskStatusFailByNet, this, &TaskItem::CheckStatusFail),
        connect(bus, &ModelProvider::SnRepTaskStartUpload, this, &TaskItem::StartUpload),
        connect(bus, &ModelProvider::SnRepTaskNeedCheckStatus, this, &TaskItem::StartCheck),
        connect(bus, &ModelProvider::SnRepTaskServerSuccess, this, &TaskItem::CheckStatusSuccess),
        connect(bus, &ModelProvider::SnRepDownloadFailByNet, this, &TaskItem::DownloadFail),
        connect(bus, &ModelProvider::SnRepDownloadSuccessByNet, this, &TaskItem::DownloadSuccess),
        connect(bus, &ModelProvider::SnRepDownloadStart, this,
                [this](const QString&, NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id,
                       const std::shared_ptr<DownloadHandle>& handle) {
                    // The handle is kept from the moment the download starts; without it
                    // DropUnfinishedResult could not end a transfer that is under way.
                    if (hash_id == hash_ && IsResultType(type)) {
                        downloads_.push_back(handle);
                    }
                }),
    };
}

bool TaskItem::IsWave2Midi() { return task_->IsWave2Midi(); }

bool TaskItem::IsResultType(NetworkProvider::DOWNLOAD_TYPE type) {
    return type == NetworkProvider::kDownloadWav2MidiResult || type == NetworkProvider::kDownloadSplitAccompaniment ||
           type == NetworkProvider::kDownloadSplitVocals;
}

// completeBaseName drops only the last suffix: "song.live.wav" gives "song.live".
QString TaskItem::BaseName() const {
    return task_->display_name().isEmpty() ? QFileInfo(task_->source_path()).completeBaseName()
                                           : task_->display_name();
}

void TaskItem::Toast(int level, const QString& text) {
    if (const auto& toast = DialogSeams::Get().toast) {
        toast(level, text);
    }
}

void TaskItem::Retry() {
    // A separation writes into its folder: with the folder still gone, the whole
    // upload and wait would end in the same failure.
    if (!IsWave2Midi()) {
        if (const QString problem = ExportFolder::Problem(task_->output_folder()); !problem.isEmpty()) {
            // The earlier failure left failed_ set, and Fail would return without a word. Clearing
            // it lets the new reason reach the user.
            failed_ = false;
            Fail(problem);
            return;
        }
    }
    // The file is hashed again, so content that changed since the last attempt runs under its new
    // hash.
    Start(task_->source_path());
}

void TaskItem::Fail(const QString& msg) {
    // A separation's two results each find the same fault: one start, one failure.
    if (failed_) {
        return;
    }
    // Set before the downloads are cancelled, so that a failure reported because of the cancel
    // stops at the check above.
    failed_ = true;
    DropUnfinishedResult();
    emit TaskFail(msg);
}

void TaskItem::DropUnfinishedResult() {
    // The downloads that still run end here; their failures find this start failed.
    for (const std::shared_ptr<DownloadHandle>& download : downloads_) {
        download->Cancel();
    }
    downloads_.clear();
    if (IsWave2Midi()) {
        return;  // its result stays in the program's own task folder
    }
    // Half a separation in the person's folder would stay beside the whole one a
    // retry brings, under a numbered name. Each file was made by this start at a
    // name that was free.
    for (QString* path : {&accompaniment_path_, &vocals_path_}) {
        if (!path->isEmpty()) {
            QFile::remove(*path);
            path->clear();
        }
    }
    // Both flags go with the files; a flag left set would let a later half complete the pair with
    // an empty path.
    accompaniment_received_ = vocals_received_ = false;
}

void TaskItem::Start(const QString& path) {
    // The callback runs the second overload only if no other start and no Cancel raised the
    // counter while the file was being read.
    const int generation = ++generation_;
    running_ = true;  // the indicator spins while the file is read
    FileMd5OffThread(this, path, [this, path, generation](const QString& hash) {
        if (generation == generation_) {
            Start(path, hash);
        }
    });
}

void TaskItem::Start(const QString& path, const QString& hash) {
    // Besides the labels this sets retry_limit_ from the task's duration, which StartCheck needs
    // once replies come in.
    UpdateUi(false);
    task_->set_source_path(path);
    hash_ = hash;
    // Voids a wait or an analysis left from the previous start. Coming through the other overload
    // the counter rises twice, which does no harm, as it is only compared for equality.
    ++generation_;
    running_ = true;
    done_ = false;
    accompaniment_received_ = vocals_received_ = false;
    accompaniment_path_.clear();
    vocals_path_.clear();
    downloads_.clear();
    retry_count_ = 0;
    failed_ = false;
    // Sent after the whole state is reset, so that a reply finds nothing of the previous attempt.
    // This first query passes true, the repeated ones in StartCheck pass false.
    emit Bus()->SnReqCheckTaskStatus(hash_, true, task_->kind(), task_->format());
    // The first start is announced by the list itself when it adds the row; only a later one has
    // to tell it that the row runs again.
    if (!first_start_) {
        emit TaskRestart();
    }
    first_start_ = false;
    qDebug() << "task start task check status: " + hash_;
}

void TaskItem::StartUpload(QString hash) {
    if (hash != hash_) {
        return;
    }
    qDebug() << "task start upload: " + hash;
    const auto type = IsWave2Midi() ? NetworkProvider::kUploadWav2Midi : NetworkProvider::kUploadWavSplit;
    emit Bus()->SnReqUploadFileByNet(JobServiceUrl(), task_->source_path(), type, hash_);
}

void TaskItem::UploadSuccess(QString, QString hash_id) {
    if (hash_id != hash_) {
        return;
    }
    qDebug() << "task upload success: " + hash_id;
    // The upload's end counts as the first check: the service gets one full wait before it is
    // asked.
    StartCheck(hash_id);
}

void TaskItem::UploadFail(QString, QString hash_id) {
    if (hash_id != hash_) {
        return;
    }
    Fail(QStringLiteral("上传文件失败"));
    qDebug() << "task upload fail.";
}

// Arms one wait, after which the status is asked again; a reply that the job needs checking leads
// back here, and this makes the polling loop. With a limit of 4, calls one to four each wait and
// the fifth fails, so at 15 s a wait the job gets about 60 s plus the time of the requests.
void TaskItem::StartCheck(QString hash) {
    if (hash != hash_) {
        return;
    }
    ++retry_count_;
    qDebug() << "task start check：" + hash + " retry cur: " + QString::number(retry_count_) +
                    " retry count: " + QString::number(retry_limit_);
    if (retry_count_ > retry_limit_) {
        Fail(QStringLiteral("超过最大重试次数"));
        return;
    }
    // A retry of the same file keeps the same hash, so the hash could not tell an old timer from a
    // new one; the counter can.
    const int generation = generation_;
    QTimer::singleShot(check_wait_ms.load(), Qt::CoarseTimer, this, [this, generation] {
        if (generation == generation_) {
            emit Bus()->SnReqCheckTaskStatus(hash_, false, task_->kind(), task_->format());
        }
    });
}

void TaskItem::CheckStatusFail(QString hash, QString) {
    if (hash == hash_) {
        Fail(QStringLiteral("检查状态失败"));
    }
}

// A separation gets here once for each of its two results, with is_bgm telling them apart, and
// each call asks for its own download. Voice to MIDI has a single result, stored under the hash:
// hash "ab12" gives ab12.json, and later ab12.mid.
void TaskItem::CheckStatusSuccess(QString hash, QString file_url, bool is_bgm) {
    if (hash != hash_) {
        return;
    }
    qDebug() << "task server success: " + hash;
    if (IsWave2Midi()) {
        const QString target = QDir::toNativeSeparators(DataPaths::TaskFileDir() + QLatin1Char('/') + hash_ +
                                                        QStringLiteral(".json"));
        emit Bus()->SnReqDownloadFileByNet(file_url, target, NetworkProvider::kDownloadWav2MidiResult, hash_);
        return;
    }
    // The folder may have gone since the job was confirmed: say which, not that a
    // download failed.
    if (const QString problem = ExportFolder::Problem(task_->output_folder()); !problem.isEmpty()) {
        Fail(problem);
        return;
    }
    // The download keeps a file already there and ends at a free name beside it.
    const QString target = ResultPath(task_->output_folder(), BaseName(),
                                      is_bgm ? QStringLiteral("bgm") : QStringLiteral("vocals"), task_->format());
    emit Bus()->SnReqDownloadFileByNet(
        file_url, target, is_bgm ? NetworkProvider::kDownloadSplitAccompaniment : NetworkProvider::kDownloadSplitVocals,
        hash_);
}

// Takes the two halves of a separation in either order and reports success only when both have
// passed the audio check. Voice to MIDI goes on to StartAnalysis instead, as its download is not
// yet the result.
void TaskItem::DownloadSuccess(QString, QString file, NetworkProvider::DOWNLOAD_TYPE type, QString hash_id) {
    if (hash_id != hash_) {
        return;
    }
    qDebug() << "task file download success: " + hash_id + " path: " + file;
    if (IsWave2Midi()) {
        if (type == NetworkProvider::kDownloadWav2MidiResult) {
            StartAnalysis(file);
        }
        return;
    }
    if (type != NetworkProvider::kDownloadSplitAccompaniment && type != NetworkProvider::kDownloadSplitVocals) {
        return;
    }
    // Landed before its cancel took: half of a failed job.
    if (failed_) {
        QFile::remove(file);
        return;
    }
    // A body of its announced length may still be no audio (an error page sent
    // as the file): kept, it would be imported as the result. It is the
    // download's own file, at a free name, so it goes.
    if (Singleton<AudioBridge>::Instance()->GetAudioFileDuration(file) <= 0.0) {
        QFile::remove(file);
        Fail(QStringLiteral("文件下载失败"));
        return;
    }
    if (type == NetworkProvider::kDownloadSplitAccompaniment) {
        accompaniment_received_ = true;
        accompaniment_path_ = file;
    } else {
        vocals_received_ = true;
        vocals_path_ = file;
    }
    if (accompaniment_received_ && vocals_received_) {
        // The path sent is just the half that came last; OnSuccess uses the two stored paths.
        emit TaskSuccess(file);
    }
}

void TaskItem::DownloadFail(QString, QString, NetworkProvider::DOWNLOAD_TYPE, QString hash_id) {
    if (hash_id == hash_) {
        Fail(QStringLiteral("文件下载失败"));
    }
}

// What the worker needs is copied here on the row's thread, so the worker itself never touches the
// row. The result is posted to qApp rather than to the row, which may have been deleted meanwhile,
// and the QPointer is tested only there, on the thread that deletes widgets.
void TaskItem::StartAnalysis(const QString& json_path) {
    const QString midi_path =
        QDir::toNativeSeparators(DataPaths::TaskFileDir() + QLatin1Char('/') + hash_ + QStringLiteral(".mid"));
    const bool import_curves = task_->import_curves();
    const int generation = generation_;
    QPointer<TaskItem> row(this);
    QThreadPool::globalInstance()->start([row, json_path, midi_path, import_curves, generation] {
        VoiceToMidiResult result = ParseVoiceToMidiResult(json_path, midi_path, import_curves);
        // The row may be gone by now; its own thread then drops the result.
        QMetaObject::invokeMethod(
            qApp, [row, generation, result = std::move(result)]() mutable {
                if (row != nullptr) {
                    row->TakeAnalysis(generation, std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

void TaskItem::TakeAnalysis(int generation, VoiceToMidiResult result) {
    if (generation != generation_) {
        return;  // a retry has started since
    }
    if (!result.ok) {
        Fail(QStringLiteral("midi文件解析失败"));
        return;
    }
    // Stored before the signal, since OnSuccess runs inside it and reads the curves and the path
    // from the members.
    pitch_ = std::move(result.pitch);
    consonant_ = std::move(result.consonant_dur);
    result_path_ = result.midi_path;
    emit TaskSuccess(result_path_);
    qDebug() << "task midi success: " + result_path_;
}

// The row keeps its hash and its bus connections: the list goes on refusing the same content, and
// a retry can use the row as it is.
void TaskItem::OnFail(const QString& msg) {
    running_ = false;
    done_ = false;
    Toast(kToastError, QStringLiteral("任务失败：") + msg);
    UpdateUi(true);
}

void TaskItem::OnSuccess() {
    running_ = false;
    // Must be set before Cancel below, which would otherwise take the job for unfinished and
    // delete the separation's files just handed to the track view.
    done_ = true;
    TrackModuleService* track = Singleton<TrackModuleService>::Instance();
    if (IsWave2Midi()) {
        Toast(kToastSuccess, QStringLiteral("转换完成： ") + task_->source_path());
        // The arrays belong to this row and are passed as pointer and length; a missing curve goes
        // out as null with length 0.
        emit track->SnA2MTask(result_path_, DataOrNull(pitch_), static_cast<int>(pitch_.size()),
                              DataOrNull(consonant_), static_cast<int>(consonant_.size()), task_->source_pattern());
    } else {
        Toast(kToastSuccess, QStringLiteral("分离完成： ") + task_->source_path());
        if (!vocals_path_.isEmpty()) {
            emit track->SnWaveSplit(vocals_path_);
        }
        if (!accompaniment_path_.isEmpty()) {
            emit track->SnWaveSplit(accompaniment_path_);
        }
    }
    // The normal end too: Cancel emits TaskCancel, on which the list takes the row out.
    Cancel();
}

// Unlike a failure this leaves no row to retry; the toast is all that tells the user.
void TaskItem::OnCountLimit(const QString& hash) {
    if (hash != hash_) {
        return;
    }
    Toast(kToastError, QStringLiteral("任务已取消：超出当日限制次数"));
    Cancel();
}

void TaskItem::Cancel() {
    qDebug() << "task task cancel: " + hash_;
    // Cut before the downloads are cancelled, so that their failure replies do not reach Fail and
    // raise an error toast for a job the user closed.
    for (const QMetaObject::Connection& connection : reply_connections_) {
        disconnect(connection);
    }
    reply_connections_.clear();
    // A result still arriving would land after the row is gone; its part goes
    // too, and so does the half of a separation already there.
    if (done_) {
        downloads_.clear();
    } else {
        DropUnfinishedResult();
    }
    ++generation_;  // no further query or analysis result
    emit TaskCancel(this);
}

void TaskItem::UpdateUi(bool failed) {
    ui_->task_label_->setText(IsWave2Midi() ? QStringLiteral("人声转midi") : QStringLiteral("人声伴奏分离"));
    const QString name = BaseName() + QLatin1Char('.') + QFileInfo(task_->source_path()).suffix();
    // Elided in the middle to 100 pixels, so a long name keeps its beginning and its suffix.
    ui_->name_label->setText(ui_->name_label->fontMetrics().elidedText(name, Qt::ElideMiddle, 100));
    const double duration = task_->duration();
    // One check for every 15 s of audio, at least 4. With the default wait of 15 s the waits add
    // up to about the audio's length: 600 s gives 40 checks, while 30 s would give 2 and is raised
    // to 4.
    retry_limit_ = std::max(4, static_cast<int>(duration / 15.0));
    qDebug() << "task retry count: " + QString::number(retry_limit_);
    // The estimate is a third of the audio's length in whole minutes, rounded down but at least 1:
    // 600 s shows 3, 240 s shows 1.
    ui_->time_label_->setText(QStringLiteral("预计等待%1min").arg(std::max(1, static_cast<int>(duration / 60.0 / 3.0))));
    ui_->state_label->setAlignment(Qt::AlignCenter);
    ui_->retry_btn_->setVisible(failed);
    ui_->time_label_->setVisible(!failed);
    if (failed) {
        ui_->state_label->setText(QStringLiteral("已失败"));
        ui_->state_label->setStyleSheet(
            QStringLiteral("border-radius: 2px; background-color: #33FF3A3A; color: #FF3A3A; font-size: 10px;"));
        ui_->name_label->setStyleSheet(QStringLiteral("color: #FF3A3A; font-size: 10px;"));
    } else {
        ui_->state_label->setText(QStringLiteral("转换中"));
        ui_->state_label->setStyleSheet(
            QStringLiteral("border-radius: 2px; background-color: white; color: #24282C; font-size: 10px;"));
        ui_->name_label->setStyleSheet(QStringLiteral("color: #ffffff; font-size: 10px;"));
    }
}

}  // namespace quorvel
