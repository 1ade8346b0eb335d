#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "models/network/network_provider.h"

namespace quorvel {

class DownloadHandle;
struct MaterialData;

// The round button of a material row: a download arrow, the download ring, or
// the preview's play and pause signs. It downloads the material's files itself
// and hears every download reply, keeping those that carry one of its digests.
// A release on the ring cancels the download and shows the arrow again.
class MaterialItemBtn : public QWidget {
    Q_OBJECT
public:
    enum State : int { kNotDownloaded = 0, kDownloading = 1, kPlaying = 2, kReady = 3 };

    explicit MaterialItemBtn(QWidget* parent = nullptr);

    // Once, when the row is filled: an intact download makes the button ready.
    void SetMaterial(std::shared_ptr<MaterialData> material);
    void SetState(int state);
    // What a fresh download check found: files gone since show the arrow again,
    // files put there since the play sign; a download or a preview is left be.
    void FollowFiles(bool downloaded);
    void SetHighlight(bool highlight);

    int state() const { return state_; }
    bool highlight() const { return highlight_; }
    int ring_angle() const { return ring_angle_; }

    static bool IsDownloaded(const MaterialData& material);

    QSize sizeHint() const override { return QSize(18, 18); }

signals:
    void PlayStatus(bool play, QString path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StartDownload();
    void OnProgress(qlonglong progress, const QString& hash_id);
    void OnSuccess(const QString& hash_id);
    void OnFail();
    void CancelDownload();
    bool IsOurs(NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) const;

    std::shared_ptr<MaterialData> material_;
    int state_ = kNotDownloaded;
    bool highlight_ = false;
    bool main_received_ = false;
    bool audition_received_ = false;
    int ring_angle_ = 0;
    std::vector<std::shared_ptr<DownloadHandle>> downloads_;
};

}  // namespace quorvel
