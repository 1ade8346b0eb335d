#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorvel {

class PianoState;

// The keyboard down the left of the piano roll, level with the scene's rows:
// note names or scale degrees of the key at the playhead, the hovered key and
// the MIDI keys held lit; a click or a drag plays the keys under the pointer.
class PianoRollWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 83;
    static constexpr int kWhiteKeyWidth = 82;
    static constexpr int kBlackKeyWidth = 50;

    PianoRollWidget(PianoState* controller, QWidget* parent);

    QSize sizeHint() const override;
    int hover_key() const { return hover_key_; }
    void SetHoverKey(int key) { hover_key_ = key; }
    bool is_note_name_mode() const { return note_name_mode_; }
    const QList<int>& held_keys() const { return held_keys_; }
    // The key whose degrees the last paint showed; empty before one in degree mode.
    const QString& painted_key() const { return painted_key_; }

    static bool IsBlackKey(int pitch);
    static int WhiteKeyPitch(int index);
    static QString PitchName(int pitch);
    static int TonicIndex(const QString& key_text);
    // The 1-based degree of the pitch in the key, or -1 off the scale.
    static int KeyDegree(int pitch, int tonic, const QString& key_text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double RowHeight() const;
    QRectF WhiteKeyRect(int index) const;
    QRectF BlackKeyRect(int pitch) const;
    bool IsHighlighted(int pitch) const;
    QColor AccentColor() const;
    // Writes on a key after it is drawn, lit or not.
    using KeyLabel = std::function<void(int pitch, const QRectF& rect, bool lit)>;
    void PaintWhiteKeys(QPainter& painter, const KeyLabel& label) const;
    void PaintBlackKeys(QPainter& painter, const KeyLabel& label) const;
    void PaintNoteNames(QPainter& painter);
    void PaintSolfege(QPainter& painter);
    void PreviewHoverKey() const;
    QString KeyAtPlayhead() const;
    // Degrees show the key at the playhead: a playhead that crossed a key change repaints.
    void FollowPlayheadKey();

    PianoState* controller_;
    int hover_key_ = 0;
    bool note_name_mode_ = true;
    bool pressed_ = false;
    QList<int> held_keys_;
    QString painted_key_;
};

}  // namespace quorvel
