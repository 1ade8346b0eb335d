#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <array>

class QLabel;
class QPushButton;

namespace quorvel {

// The on-screen keyboard: a frameless dialog playing an octave and a half from
// the computer keys or the mouse, with an octave selector. The host forwards
// its notes to the audio facade as MIDI input.
class KeyboardPiano : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWhiteKeys = 13;
    static constexpr int kBlackKeys = 9;
    static constexpr int kOctaveUpFlag = 22;
    static constexpr int kOctaveDownFlag = 23;
    // The full-width semicolon of Chinese input methods.
    static constexpr int kFullWidthSemicolon = 65307;

    explicit KeyboardPiano(QWidget* parent = nullptr);
    ~KeyboardPiano() override;

    int octave() const { return octave_; }
    bool IsHeld(int flag) const { return held_[flag]; }
    static QRect WhiteKeyRect(int index);
    static QRect BlackKeyRect(int index);
    static QRect OctaveBarRect(int index);
    static QRect OctaveBarHitRect(int index);
    static QRect OctaveDownRect() { return QRect(160, 220, 50, 50); }
    static QRect OctaveUpRect() { return QRect(220, 220, 50, 50); }

public slots:
    void CloseKeyboard();

signals:
    void KeyboardHide();
    void NoteOn(int pitch);
    void NoteOff(int pitch);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closed from outside (the window's close button): the editor unchecks it too.
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int kNoKey = -1;

    // The key flag (0..12 white, 13..21 black) a computer key plays, or -1.
    static int FlagOfKey(int key);
    static bool IsPlayableFlag(int flag);
    static int OffsetOfFlag(int flag);
    static int WhiteFlag(int index) { return index; }
    static int BlackFlag(int index) { return kWhiteKeys + index; }
    bool AnyKeyFlag() const;
    // Sounds a key and remembers the pitch its release must end.
    void Sound(int flag);
    void Silence(int flag);
    void SilenceMouseKey();
    void SilenceAll();
    void ChangeOctave(int delta);

    int octave_ = 3;
    std::array<bool, 24> held_{};
    // The pitch each sounding key started with; its NoteOff repeats it.
    std::array<int, 22> sounding_{};
    int mouse_white_ = kNoKey;
    int mouse_black_ = kNoKey;
    // The computer keys down now: a release of one leaves the others down.
    QSet<int> keys_down_;
    bool is_mouse_down_ = false;
    bool is_moving_window_ = false;
    QPoint press_pos_;
    QWidget* title_bar_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QLabel* title_label_ = nullptr;
};

}  // namespace quorvel
