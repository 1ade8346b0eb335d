#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "models/network/network_provider.h"
#include "view/task/task_model.h"
#include "view/task/task_results.h"

namespace quorvel {

class DownloadHandle;
class Ui_TaskItem;

// One row of the task list. It runs its job by itself: asks the job service for
// a result of the file's content, uploads the file when the service does not
// know it, polls, downloads the result (and for voice to MIDI turns it into a
// MIDI file and curves off the GUI thread), hands it to the track view and asks
// to be removed. Replies for other hashes are ignored.
class TaskItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckWaitMs = 15000;

    TaskItem(std::shared_ptr<TaskModel> task, QWidget* parent);
    ~TaskItem() override;

    // Starts the job on `path`; its MD5 is taken off the GUI thread first.
    void Start(const QString& path);
    // Starts the job on `path` whose MD5 is known.
    void Start(const QString& path, const QString& hash);
    void StartAnalysis(const QString& json_path);
    void Cancel();
    // The retry button: a separation whose folder is gone fails at once.
    void Retry();
    void UpdateUi(bool failed);

    const std::shared_ptr<TaskModel>& task() const { return task_; }
    const QString& hash() const { return hash_; }
    bool running() const { return running_; }
    bool done() const { return done_; }
    int retry_limit() const { return retry_limit_; }
    int retry_count() const { return retry_count_; }
    const QString& result_path() const { return result_path_; }

    // Tests shorten the wait between two status queries.
    static void SetCheckWaitMs(int ms);

signals:
    void TaskFail(QString msg);
    void TaskSuccess(QString file_path);
    void TaskCancel(quorvel::TaskItem* item);
    void TaskRestart();

public slots:
    void StartUpload(QString hash);
    void UploadSuccess(QString result, QString hash_id);
    void UploadFail(QString error, QString hash_id);
    void StartCheck(QString hash);
    void CheckStatusFail(QString hash, QString error);
    void CheckStatusSuccess(QString hash, QString file_url, bool is_bgm);
    void DownloadSuccess(QString url, QString file, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    void DownloadFail(QString url, QString err_msg, quorvel::NetworkProvider::DOWNLOAD_TYPE type, QString hash_id);
    bool IsWave2Midi();

private:
    void ConnectReplies();
    static bool IsResultType(NetworkProvider::DOWNLOAD_TYPE type);
    // Reports the start's failure, once however many replies find it.
    void Fail(const QString& msg);
    // Ends the result downloads still running and, for a separation, removes the
    // result files this start has received.
    void DropUnfinishedResult();
    void OnFail(const QString& msg);
    void OnSuccess();
    void OnCountLimit(const QString& hash);
    void TakeAnalysis(int generation, VoiceToMidiResult result);
    QString BaseName() const;
    static void Toast(int level, const QString& text);

    std::unique_ptr<Ui_TaskItem> ui_;
    std::shared_ptr<TaskModel> task_;
    QString hash_;
    QString result_path_;
    bool running_ = false;
    bool done_ = false;
    std::vector<float> pitch_;
    std::vector<float> consonant_;
    // This start has failed already.
    bool failed_ = false;
    bool accompaniment_received_ = false;
    bool vocals_received_ = false;
    QString accompaniment_path_;
    QString vocals_path_;
    bool first_start_ = true;
    int retry_limit_ = 4;
    int retry_count_ = 0;
    // Counts starts; an analysis or a wait from an earlier start is dropped.
    int generation_ = 0;
    QList<QMetaObject::Connection> reply_connections_;
    // The row's result downloads, so a cancel ends them; ended ones ignore it.
    std::vector<std::shared_ptr<DownloadHandle>> downloads_;
};

}  // namespace quorvel
