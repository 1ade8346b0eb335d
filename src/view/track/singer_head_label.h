#pragma once

#include <QLabel>
#include <QString>

#include <memory>

#include "view/track/head_state_look.h"

namespace quorvel {

class Track;

// The 32 x 32 avatar of a track head: the singer's picture (or the audio-track
// picture) over the state colour, or, while something is dragged over the head,
// a ring with what a drop would do.
class SingerHeadLabel : public QLabel {
    Q_OBJECT
public:
    enum DropHint { kNoHint = 0, kReplaceSinger = 1, kInsertBelow = 2, kInsertAbove = 3 };

    explicit SingerHeadLabel(QWidget* parent = nullptr);

    void SetTrack(std::shared_ptr<Track> track);
    void SetDropHint(int hint);
    void SetSelected(bool selected);
    void SetRecording(bool recording);
    void SetHovered(bool hovered);
    void SetColor(const QString& colour);
    bool IsSelected() const { return look_.selected; }
    bool IsRecording() const { return look_.recording; }
    bool IsHovered() const { return look_.hovered; }
    int drop_hint() const { return drop_hint_; }
    const HeadStateLook& look() const { return look_; }
    // The file the avatar shows for the track.
    static QString AvatarFile(const std::shared_ptr<Track>& track);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadAvatar();

    std::shared_ptr<Track> track_;
    HeadStateLook look_;
    int drop_hint_ = kNoHint;
};

}  // namespace quorvel
