#pragma once

#include <QString>
#include <QWidget>

#include "view/track/head_state_look.h"

namespace quorvel {

// A track head's background: the state colour, and the rap tag on rap tracks.
class SingerHeadBg : public QWidget {
    Q_OBJECT
public:
    // What lies beneath the state colour: the header column's background.
    static constexpr char kColumnColour[] = "#25282B";

    explicit SingerHeadBg(QWidget* parent = nullptr);

    void SetSelected(bool selected);
    void SetRecording(bool recording);
    void SetRapTrack(bool rap);
    void SetHovered(bool hovered);
    void SetColor(const QString& colour);
    bool IsSelected() const { return look_.selected; }
    bool IsRecording() const { return look_.recording; }
    bool IsHovered() const { return look_.hovered; }
    bool IsRapTrack() const { return rap_; }
    const HeadStateLook& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeadStateLook look_;
    bool rap_ = false;
};

}  // namespace quorvel
