#pragma once

#include <QWidget>

namespace quorvel {

// The thin preview bar under a material's title: painted only while the row
// plays; a press or a held drag on it asks to seek to that fraction.
class MaterialItemProgress : public QWidget {
    Q_OBJECT
public:
    explicit MaterialItemProgress(QWidget* parent = nullptr);

    void SetPlaying(bool playing);
    void SetRatio(float ratio);
    bool playing() const { return playing_; }
    float ratio() const { return ratio_; }

signals:
    void PosChanged(float radio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Seek(QMouseEvent* event);

    bool playing_ = false;
    float ratio_ = 0.0F;
};

}  // namespace quorvel
