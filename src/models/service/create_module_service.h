#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

#include "models/service/model_types.h"
#include "models/service/work_open_type.h"

namespace quorvel {

// The editor window's hub.
class CreateModuleService : public QObject {
    Q_OBJECT
signals:
    void SnOpenProjectByCreateService(quorvel::WorkOpenType type, int work_id, QString path);
    void SnOpenDropWorks(QString file_path);
    // The editor window has been shown for the work it is about to open.
    void SnEditorShown();
    void SnMaxPianoArea();
    void SnShowOrHideSingerDock(bool show);
    void SnShowOrHideChatDock(bool show);
    void SnShowOrHideMaterialDock(bool show);
    void SnGuideNoteRect(QRect rect);
    void SnAddA2MTask(QString task, std::shared_ptr<quorvel::AudioPattern> audio_pattern);
    void SnAddWaveSplitTask(QString task, QString name);
};

}  // namespace quorvel
