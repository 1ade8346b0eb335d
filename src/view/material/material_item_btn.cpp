/*
 * Draws a material row's round button and runs the states behind it. A release on the arrow sends
 * download requests over the shared bus; the replies move the ring, and lead to the play sign or
 * back to the arrow. Replies are matched by the MD5 sent with the request, since each button hears
 * the replies meant for the others too. The button plays nothing itself: it emits PlayStatus, and
 * the playing state is set from outside through SetState.
 */
#include "view/material/material_item_btn.h"

#include <QMouseEvent>
#include <QPainter>

#include "models/network/http/download_handle.h"
#include "models/network/material_data.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/material/material_files.h"

namespace quorvel {

namespace {

const QColor kPlayingRed(QStringLiteral("#FF3A3A"));
const QColor kGrey(QStringLiteral("#666666"));

void DownloadFailed() { Singleton<QvToast>::Instance()->Show(kToastError, QObject::tr("下载资源失败")); }

}  // namespace

// All four handlers pass through IsOurs before they touch the state. The connections have the
// button as their context, so they end when it is destroyed.
MaterialItemBtn::MaterialItemBtn(QWidget* parent) : QWidget(parent) {
    setFixedSize(18, 18);
    connect(Bus(), &ModelProvider::SnRepDownloadProgressChangedByNet, this,
            [this](const QString&, qlonglong progress, qlonglong, NetworkProvider::DOWNLOAD_TYPE type,
                   const QString& hash_id) {
                if (IsOurs(type, hash_id)) {
                    OnProgress(progress, hash_id);
                }
            });
    connect(Bus(), &ModelProvider::SnRepDownloadSuccessByNet, this,
            [this](const QString&, const QString&, NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) {
                if (IsOurs(type, hash_id)) {
                    OnSuccess(hash_id);
                }
            });
    connect(Bus(), &ModelProvider::SnRepDownloadFailByNet, this,
            [this](const QString&, const QString&, NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) {
                if (IsOurs(type, hash_id)) {
                    OnFail();
                }
            });
    // The handles are collected only so that CancelDownload can reach the running downloads; a
    // pattern can have two of them.
    connect(Bus(), &ModelProvider::SnRepDownloadStart, this,
            [this](const QString&, NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id,
                   const std::shared_ptr<DownloadHandle>& handle) {
                if (IsOurs(type, hash_id)) {
                    downloads_.push_back(handle);
                }
            });
}

// A null material leaves the button inert, as the release handler returns early on it. The check
// may answer during this call or later, and a negative answer needs no action because the button
// starts out with the arrow.
void MaterialItemBtn::SetMaterial(std::shared_ptr<MaterialData> material) {
    material_ = std::move(material);
    if (material_ == nullptr) {
        return;
    }
    MaterialFiles::CheckDownloaded(*material_, this, [this](bool downloaded) {
        // A download asked for meanwhile keeps its ring.
        if (downloaded && state_ == kNotDownloaded) {
            SetState(kReady);
        }
    });
}

void MaterialItemBtn::SetState(int state) {
    state_ = state;
    update();
}

void MaterialItemBtn::FollowFiles(bool downloaded) {
    if (state_ == kReady && !downloaded) {
        SetState(kNotDownloaded);
    } else if (state_ == kNotDownloaded && downloaded) {
        SetState(kReady);
    }
}

void MaterialItemBtn::SetHighlight(bool highlight) {
    highlight_ = highlight;
    update();
}

bool MaterialItemBtn::IsDownloaded(const MaterialData& material) { return MaterialFiles::IsDownloaded(material); }

void MaterialItemBtn::mousePressEvent(QMouseEvent* event) {
    // Taken, so the release comes back here; the row still hears of the press.
    event->accept();
}

void MaterialItemBtn::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the button drops the click. The null check also covers StartDownload,
    // which dereferences the material without a test of its own.
    if (material_ == nullptr || !rect().contains(event->position().toPoint())) {
        return;
    }
    switch (state_) {
    // Neither play nor pause changes the state here; the sign follows when SetState is called, so
    // it shows what became of the request.
    case kReady:
        emit PlayStatus(true, MaterialFiles::PreviewFilePath(*material_));
        break;
    case kPlaying:
        emit PlayStatus(false, MaterialFiles::PreviewFilePath(*material_));
        break;
    case kNotDownloaded:
        StartDownload();
        break;
    case kDownloading:
        CancelDownload();
        break;
    default:
        break;
    }
}

// Both paths are made and tested before the first request goes out, so a pattern is never fetched
// by half for want of a name. A beat has no audition file, and its empty audition path is not
// tested.
void MaterialItemBtn::StartDownload() {
    const bool beat = material_->type == QLatin1String("beat");
    const QString main_path = MaterialFiles::MainFilePath(*material_);
    const QString audition_path = beat ? QString() : MaterialFiles::AuditionFilePath(*material_);
    // A title no file name can be made of would write outside the folder.
    if (main_path.isEmpty() || (!beat && audition_path.isEmpty())) {
        DownloadFailed();
        return;
    }
    // Flags may still be set from an earlier finished download whose files have gone since. Left
    // standing, they would turn a pattern ready after only one of its two files.
    main_received_ = false;
    audition_received_ = false;
    ring_angle_ = 0;
    // The announced size bounds the main file's download. A file already there
    // under the title is this material's only when its digest says so: a title
    // may have had another file before.
    emit Bus()->SnReqDownloadFileByNet(material_->url, main_path,
                                       beat ? NetworkProvider::kDownloadMaterialAudio
                                            : NetworkProvider::kDownloadRhythmPattern,
                                       material_->md5, material_->file_size, material_->md5);
    // The material's file_size belongs to the main file, so the audition request passes 0 in that
    // place.
    if (!beat) {
        emit Bus()->SnReqDownloadFileByNet(material_->sample_url, audition_path,
                                           NetworkProvider::kDownloadMaterialAudio, material_->sample_md5, 0,
                                           material_->sample_md5);
    }
    SetState(kDownloading);
}

// Serves both a release on the ring and a failed download, and leaves the button as it was before
// the request.
void MaterialItemBtn::CancelDownload() {
    // The cancelled downloads' failures find the arrow and stay silent.
    for (const std::shared_ptr<DownloadHandle>& download : downloads_) {
        download->Cancel();
    }
    // Forgetting the handles keeps a later cancel from reaching back to this attempt; the next one
    // collects its own.
    downloads_.clear();
    main_received_ = false;
    audition_received_ = false;
    ring_angle_ = 0;
    SetState(kNotDownloaded);
}

// An empty id is refused first, because it would equal the digest of a material that has none. For
// a beat only the main digest counts, even if a sample digest is filled in.
bool MaterialItemBtn::IsOurs(NetworkProvider::DOWNLOAD_TYPE type, const QString& hash_id) const {
    // Only a button that asked counts a reply: another row with the same file
    // must not turn ready by it.
    if (material_ == nullptr || state_ != kDownloading || hash_id.isEmpty() ||
        (type != NetworkProvider::kDownloadMaterialAudio && type != NetworkProvider::kDownloadRhythmPattern)) {
        return false;
    }
    return hash_id == material_->md5 ||
           (material_->type != QLatin1String("beat") && hash_id == material_->sample_md5);
}

void MaterialItemBtn::OnProgress(qlonglong progress, const QString& hash_id) {
    // The audition audio of a pattern moves no ring.
    if (hash_id != material_->md5) {
        return;
    }
    // The casts keep the division from being done in integers, which would give 0 until the end.
    // With 1000000 of 4000000 bytes the ratio is 0.25 and the angle 90; an unknown size of 0
    // leaves the ring empty.
    ring_angle_ = material_->file_size > 0
                      ? static_cast<int>(static_cast<double>(static_cast<float>(progress) /
                                                             static_cast<float>(material_->file_size)) *
                                         360.0)
                      : 0;
    update();
}

// A beat is complete with its one file. A pattern's two replies may come in either order: each
// sets its flag, a set flag is not cleared here, and the second reply makes the button ready.
void MaterialItemBtn::OnSuccess(const QString& hash_id) {
    if (material_->type == QLatin1String("beat")) {
        SetState(kReady);
        return;
    }
    main_received_ = main_received_ || hash_id == material_->md5;
    audition_received_ = audition_received_ || hash_id == material_->sample_md5;
    if (main_received_ && audition_received_) {
        SetState(kReady);
    }
}

// Cancelling takes the button out of the downloading state, so IsOurs turns away a later failure
// of the other file and one toast stands for both.
void MaterialItemBtn::OnFail() {
    DownloadFailed();
    // Back to the arrow, so the material can be fetched again; the other file's
    // download ends as well.
    CancelDownload();
}

void MaterialItemBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state_ == kDownloading) {
        painter.setPen(QPen(kGrey, 2));
        painter.drawEllipse(QRect(QPoint(1, 1), QPoint(14, 14)));
        // The arc starts at twelve o'clock, 90 * 16, and the negative span runs clockwise: an
        // angle of 90 gives -1440 and ends at three o'clock.
        painter.setPen(QPen(kPlayingRed, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Qt's angles run counter-clockwise in sixteenths of a degree.
        painter.drawArc(QRectF(1.5, 1.5, 14, 14), 90 * 16, -ring_angle_ * 16);
        return;
    }
    // Grey is left to the arrow of a row without highlight; the play and pause signs are red
    // either way.
    const QColor colour = state_ == kNotDownloaded && !highlight_ ? kGrey : kPlayingRed;
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(QPointF(8, 8), 7, 7);
    if (state_ == kReady) {
        painter.drawLine(6, 5, 6, 11);
        painter.drawLine(6, 5, 11, 8);
        painter.drawLine(6, 11, 11, 8);
    } else if (state_ == kPlaying) {
        painter.drawLine(6, 6, 6, 10);
        painter.drawLine(10, 6, 10, 10);
    } else {
        // SetState takes a plain int, so any value outside the enum is drawn as the arrow too,
        // while a release on it does nothing.
        painter.drawLine(8, 5, 8, 11);
        painter.drawLine(5, 8, 8, 11);
        painter.drawLine(11, 8, 8, 11);
    }
}

}  // namespace quorvel
