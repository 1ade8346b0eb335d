/*
 * Builds sample materials and watches what code under test asks of the download bus and the
 * toasts. A builder derives the checksum and size from given bytes, so a test can put the same
 * bytes on disk with WriteBytes and have the file match its material, or other bytes and have it
 * differ. MaterialTraffic has to exist before the action under test, since it records only signals
 * sent while it is connected.
 */
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>
#include <QCoreApplication>
#include <QVariantList>

#include <memory>

#include "../../core/support/core_test_support.h"
#include "models/network/material_data.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"

namespace quorvel::test {

// Lower-case hex, 32 characters for any input, empty bytes included.
inline QString Md5Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An accompaniment whose file would hold `content`.
inline std::shared_ptr<MaterialData> Beat(const QString& title, float bpm = 120.0F,
                                          const QByteArray& content = "beat audio") {
    auto material = std::make_shared<MaterialData>();
    material->type = QStringLiteral("beat");
    material->title = title;
    material->bpm = bpm;
    material->url = QStringLiteral("https://files.example/sounds/") + title + QStringLiteral(".mp3");
    material->md5 = Md5Of(content);
    // Size and checksum come from the same bytes: the default "beat audio" gives 10.
    material->file_size = content.size();
    return material;
}

// A rhythm pattern whose MIDI file and audition would hold the two contents.
inline std::shared_ptr<MaterialData> Flow(const QString& title, float bpm = 90.0F,
                                          const QByteArray& midi = "pattern midi",
                                          const QByteArray& audition = "pattern audition") {
    auto material = std::make_shared<MaterialData>();
    material->type = QStringLiteral("flow");
    material->title = title;
    material->bpm = bpm;
    // Flows share these two addresses whatever their title, so tell them apart by title or
    // checksum.
    material->url = QStringLiteral("https://files.example/flows/p.mid");
    material->sample_url = QStringLiteral("https://files.example/flows/p.wav");
    material->md5 = Md5Of(midi);
    material->sample_md5 = Md5Of(audition);
    // Counts the MIDI bytes alone; the audition has a checksum but no size here.
    material->file_size = midi.size();
    return material;
}

// Replaces an existing file. False when the file cannot be opened, as in a missing folder, or when
// fewer bytes were taken than given.
inline bool WriteBytes(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The download requests sent on the bus and the toasts asked for.
class MaterialTraffic : public QObject {
public:
    // Passing `this` as the context ends both connections when the object is destroyed, so the
    // lambdas never append to dead lists.
    MaterialTraffic() {
        connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDownloadFileByNet, this,
                [this](QString url, QString path, NetworkProvider::DOWNLOAD_TYPE type, QString hash, qint64 size) {
                    downloads.append({url, path, static_cast<int>(type), hash, size});
                });
        connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested, this,
                [this](int level, const QString& text) { toasts.append({level, text}); });
    }
    QList<QVariantList> downloads;
    QList<QPair<int, QString>> toasts;
};

// The rows' first download checks, read on the global pool, have answered.
inline void SettleDownloadChecks() {
    // Wait first, then process events: a check that ends on the pool posts its answer to this
    // thread, and that answer is delivered only by the event loop.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

}  // namespace quorvel::test
