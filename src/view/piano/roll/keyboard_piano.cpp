/*
 * A frameless on-screen piano that reports notes through NoteOn and NoteOff, played with the mouse
 * or the computer keyboard. Both inputs translate to a flag, one number per piano key with the
 * white keys first, and go through Sound and Silence, which remember the pitch started for each
 * flag. The two inputs exclude each other: keys are not played while a mouse button is down, and
 * the mouse is ignored while keys are down. Hiding the dialog ends the sounding notes and resets
 * this shared state. Keys, octave buttons and bars are painted, not widgets, so painting and hit
 * tests share the same rectangles.
 */
#include "view/piano/roll/keyboard_piano.h"

#include <QCloseEvent>

#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <glog/logging.h>

#include "models/log/log_line.h"

namespace quorvel {
namespace {

constexpr int kLowestOctave = 1;
constexpr int kHighestOctave = 4;
// Semitones added to octave * 12, from left to right. In octave 3 white key 1 gives 36 + 19 = 55
// and white key 4 gives 36 + 24 = 60.
constexpr std::array<int, KeyboardPiano::kWhiteKeys> kWhiteKeyOffsets = {17, 19, 21, 23, 24, 26, 28,
                                                                     29, 31, 33, 35, 36, 38};
constexpr std::array<int, KeyboardPiano::kBlackKeys> kBlackOffsets = {18, 20, 22, 25, 27, 30, 32, 34, 37};
// Number of the white key whose left edge each black key straddles. Slots 4, 7 and 11 are absent
// because the white keys there are one semitone apart, such as 23 and 24.
constexpr std::array<int, KeyboardPiano::kBlackKeys> kBlackSlots = {1, 2, 3, 5, 6, 8, 9, 10, 12};
const QColor kHeldColour("#FF3A3A");

}  // namespace

KeyboardPiano::KeyboardPiano(QWidget* parent) : QDialog(parent) {
    // The painted parts have fixed pixel positions, so the window must not be resized.
    setFixedSize(720, 360);
    // Without a frame there is no system title bar to drag, so the mouse handlers move the window
    // themselves.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QDialog {    background-color: #24282C;}"));
    // Silence takes a value other than kNoKey for a pitch that still has to be ended.
    sounding_.fill(kNoKey);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    title_bar_ = new QWidget(this);
    title_bar_->setFixedHeight(30);
    title_bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_bar_->setStyleSheet(
        QStringLiteral("QWidget {    background-color: #1C1F22;    padding-left: 5px;    border: none;}"));
    auto* title_layout = new QHBoxLayout(title_bar_);
    title_layout->setSpacing(0);
    close_button_ = new QPushButton(title_bar_);
    close_button_->setIcon(QIcon(QStringLiteral(":/img/params/close_params_default")));
    title_label_ = new QLabel(tr("屏幕键盘"), title_bar_);
    title_label_->setStyleSheet(QStringLiteral("QLabel {    color: white;}"));
    title_layout->addWidget(close_button_, 1, Qt::AlignLeft);
    title_layout->addWidget(title_label_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    QMargins margins = title_layout->contentsMargins();
    margins.setRight(close_button_->width());
    title_layout->setContentsMargins(margins);
    layout->addWidget(title_bar_);
    // Holds the title bar at the top; the space below is left for paintEvent.
    layout->addStretch();
    connect(close_button_, &QPushButton::clicked, this, &KeyboardPiano::CloseKeyboard);
}

KeyboardPiano::~KeyboardPiano() { QV_DEBUG(LOG_CAT_CREATE) << "exit key board piano"; }

// The step of 46 against a width of 45 leaves one column between neighbours that belongs to no
// white key.
QRect KeyboardPiano::WhiteKeyRect(int index) { return QRect(60 + 46 * index, 80, 45, 90); }

// Starts 12 pixels left of the white key in its slot and so overlaps two white keys: black key 1
// covers x 140 to 164, across the gap at 151.
QRect KeyboardPiano::BlackKeyRect(int index) { return QRect(46 * kBlackSlots[index] + 48, 80, 25, 50); }

QRect KeyboardPiano::OctaveBarRect(int index) { return QRect(196 + 82 * index, 300, 72, 5); }

// Reaches 10 pixels above and below the thin bar that is drawn, which makes it easier to hit.
QRect KeyboardPiano::OctaveBarHitRect(int index) { return QRect(196 + 82 * index, 290, 72, 25); }

// The hide event is handled inside hide(), so the notes have ended before KeyboardHide goes out.
void KeyboardPiano::CloseKeyboard() {
    hide();
    emit KeyboardHide();
}

// The letter rows copy the piano: R and U have no note because D-F and H-J are neighbouring
// semitones.
int KeyboardPiano::FlagOfKey(int key) {
    switch (key) {
    case Qt::Key_A: return WhiteFlag(1);
    case Qt::Key_W: return BlackFlag(1);
    case Qt::Key_S: return WhiteFlag(2);
    case Qt::Key_E: return BlackFlag(2);
    case Qt::Key_D: return WhiteFlag(3);
    case Qt::Key_F: return WhiteFlag(4);
    case Qt::Key_T: return BlackFlag(3);
    case Qt::Key_G: return WhiteFlag(5);
    case Qt::Key_Y: return BlackFlag(4);
    case Qt::Key_H: return WhiteFlag(6);
    case Qt::Key_J: return WhiteFlag(7);
    case Qt::Key_I: return BlackFlag(5);
    case Qt::Key_K: return WhiteFlag(8);
    case Qt::Key_O: return BlackFlag(6);
    case Qt::Key_L: return WhiteFlag(9);
    case Qt::Key_P: return BlackFlag(7);
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
    // The other characters of one physical key share its flag, so a note started with the plain
    // character also ends if Shift is down at the release.
    case kFullWidthSemicolon: return WhiteFlag(10);
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return WhiteFlag(11);
    default: return kNoKey;
    }
}

// The outermost white and black key at either end are drawn for looks and stay silent. Of the 13
// white keys, 1 to 11 can be played; of the 9 black ones, 1 to 7.
bool KeyboardPiano::IsPlayableFlag(int flag) {
    if (flag < kWhiteKeys) {
        return flag >= 1 && flag <= kWhiteKeys - 2;
    }
    const int black = flag - kWhiteKeys;
    return black >= 1 && black <= kBlackKeys - 2;
}

// Does no range check; Sound tests the flag with IsPlayableFlag first.
int KeyboardPiano::OffsetOfFlag(int flag) {
    return flag < kWhiteKeys ? kWhiteKeyOffsets[flag] : kBlackOffsets[flag - kWhiteKeys];
}

// Looks at the piano keys alone, so a held octave button does not count.
bool KeyboardPiano::AnyKeyFlag() const {
    for (int flag = 0; flag < kWhiteKeys + kBlackKeys; ++flag) {
        if (held_[flag]) {
            return true;
        }
    }
    return false;
}

void KeyboardPiano::Sound(int flag) {
    if (!IsPlayableFlag(flag)) {
        return;
    }
    const int pitch = octave_ * 12 + OffsetOfFlag(flag);
    // Remembered so that NoteOff names the pitch that was started, whatever octave_ is by then.
    sounding_[flag] = pitch;
    emit NoteOn(pitch);
}

void KeyboardPiano::Silence(int flag) {
    // Covers unknown keys and flags that never sounded, such as a letter pressed while the mouse
    // was down, so no stray NoteOff is sent.
    if (flag < 0 || sounding_[flag] == kNoKey) {
        return;
    }
    const int pitch = sounding_[flag];
    sounding_[flag] = kNoKey;
    emit NoteOff(pitch);
}

void KeyboardPiano::SilenceMouseKey() {
    if (mouse_white_ != kNoKey) {
        Silence(WhiteFlag(mouse_white_));
    }
    if (mouse_black_ != kNoKey) {
        Silence(BlackFlag(mouse_black_));
    }
}

// Ends every sounding note and forgets the input state. A key left in keys_down_ would make the
// mouse handlers return early the next time the dialog is shown, and a left-over is_mouse_down_
// would block the letter keys.
void KeyboardPiano::SilenceAll() {
    for (int flag = 0; flag < kWhiteKeys + kBlackKeys; ++flag) {
        held_[flag] = false;
        Silence(flag);
    }
    mouse_white_ = kNoKey;
    mouse_black_ = kNoKey;
    keys_down_.clear();
    is_mouse_down_ = false;
    is_moving_window_ = false;
}

// Callers check the range from 1 to 4 beforehand; nothing is clamped here.
void KeyboardPiano::ChangeOctave(int delta) {
    octave_ += delta;
    update();
}

void KeyboardPiano::keyPressEvent(QKeyEvent* event) {
    // Every other key is a note or an octave: Escape is the one way out by keys.
    if (event->key() == Qt::Key_Escape) {
        CloseKeyboard();
        return;
    }
    // Recorded even while the mouse is down and for keys without a note, since the mouse handlers
    // go by whether this set is empty.
    if (!event->isAutoRepeat()) {
        keys_down_.insert(event->key());
    }
    if (event->isAutoRepeat() || is_mouse_down_) {
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_X || key == Qt::Key_Z) {
        const bool up = key == Qt::Key_X;
        // X works from octaves 1 to 3 and Z from 2 to 4, so the result stays within 1 to 4. With a
        // piano key held, neither changes anything.
        const bool allowed = up ? octave_ >= kLowestOctave && octave_ <= kHighestOctave - 1
                                : octave_ >= kLowestOctave + 1 && octave_ <= kHighestOctave;
        if (allowed && !AnyKeyFlag()) {
            held_[up ? kOctaveUpFlag : kOctaveDownFlag] = true;
            ChangeOctave(up ? 1 : -1);
        } else if (AnyKeyFlag()) {
            return;
        }
    }
    const int flag = FlagOfKey(key);
    // A flag that is already held is not started again, which would send a second NoteOn without a
    // NoteOff between.
    if (flag != kNoKey && !held_[flag]) {
        held_[flag] = true;
        Sound(flag);
    }
    update();
}

void KeyboardPiano::keyReleaseEvent(QKeyEvent* event) {
    // A held key can produce repeated releases too; acting on them would cut the note short.
    if (event->isAutoRepeat()) {
        return;
    }
    const int key = event->key();
    const int flag = FlagOfKey(key);
    if (flag != kNoKey) {
        held_[flag] = false;
        Silence(flag);
    }
    if (key == Qt::Key_X) {
        held_[kOctaveUpFlag] = false;
    } else if (key == Qt::Key_Z) {
        held_[kOctaveDownFlag] = false;
    }
    keys_down_.remove(key);
    update();
}

void KeyboardPiano::mousePressEvent(QMouseEvent* event) {
    // Set before the test below, so even an ignored press keeps new letter keys from sounding
    // until the button is released.
    is_mouse_down_ = true;
    if (!keys_down_.isEmpty()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    // Black keys are tested first because they lie on top of white ones. In octave 3, a press at
    // (145, 100) plays black key 1, pitch 56; at (145, 150), below the black keys, it plays white
    // key 1, pitch 55.
    for (int i = 1; i <= kBlackKeys - 2; ++i) {
        if (BlackKeyRect(i).contains(p)) {
            mouse_black_ = i;
            LOG(INFO) << "Black press index " << i << ", current oc " << octave_;
            Sound(BlackFlag(i));
            update();
            return;
        }
    }
    for (int j = 1; j <= kWhiteKeys - 2; ++j) {
        if (WhiteKeyRect(j).contains(p)) {
            mouse_white_ = j;
            Sound(WhiteFlag(j));
            update();
            return;
        }
    }
    if (OctaveUpRect().contains(p)) {
        // Set even at the highest octave, so the button lights up although the octave stays.
        held_[kOctaveUpFlag] = true;
        if (octave_ >= kLowestOctave && octave_ <= kHighestOctave - 1) {
            ChangeOctave(1);
        }
        update();
        return;
    }
    if (OctaveDownRect().contains(p)) {
        held_[kOctaveDownFlag] = true;
        if (octave_ >= kLowestOctave + 1 && octave_ <= kHighestOctave) {
            ChangeOctave(-1);
        }
        update();
        return;
    }
    for (int k = 0; k < 4; ++k) {
        if (OctaveBarHitRect(k).contains(p)) {
            octave_ = k + 1;
            update();
            return;
        }
    }
    // A press that hit nothing playable starts dragging the window, and that includes the silent
    // outer white keys.
    is_moving_window_ = true;
    press_pos_ = p;
}

void KeyboardPiano::mouseMoveEvent(QMouseEvent* event) {
    if (!keys_down_.isEmpty()) {
        return;
    }
    const QPoint p = event->position().toPoint();
    // Sliding across the keys plays them in turn. The silent outer keys are included here: Sound
    // ignores them, but reaching one still ends the previous note.
    for (int i = 0; i < kBlackKeys; ++i) {
        if (BlackKeyRect(i).contains(p)) {
            if (i != mouse_black_) {
                // Has to run before the two mouse key fields are overwritten, as it reads from
                // them which note to end.
                SilenceMouseKey();
                Sound(BlackFlag(i));
                LOG(INFO) << "Black press index " << i;
            }
            mouse_black_ = i;
            mouse_white_ = kNoKey;
            update();
            return;
        }
    }
    for (int j = 0; j < kWhiteKeys; ++j) {
        if (WhiteKeyRect(j).contains(p)) {
            if (j != mouse_white_) {
                SilenceMouseKey();
                Sound(WhiteFlag(j));
            }
            mouse_white_ = j;
            mouse_black_ = kNoKey;
            update();
            return;
        }
    }
    if (is_moving_window_) {
        // Both points are relative to the window. Pressed at (300, 40) and now at (310, 45), the
        // window moves by (10, 5), which puts the pointer back at (300, 40) inside it.
        move(pos() + p - press_pos_);
    }
}

void KeyboardPiano::mouseReleaseEvent(QMouseEvent*) {
    // Comes before the fields are cleared, or the note to end would be lost.
    SilenceMouseKey();
    mouse_white_ = kNoKey;
    mouse_black_ = kNoKey;
    held_[kOctaveUpFlag] = false;
    held_[kOctaveDownFlag] = false;
    is_moving_window_ = false;
    is_mouse_down_ = false;
    update();
}

void KeyboardPiano::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // CloseKeyboard hides the dialog without a close event, so this path has to emit the signal
    // itself.
    emit KeyboardHide();
}

void KeyboardPiano::hideEvent(QHideEvent* event) {
    // Releases of keys held now never reach a hidden dialog.
    SilenceAll();
    QDialog::hideEvent(event);
}

void KeyboardPiano::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Names for white keys 1, 4 and 11. Octave 3 gives G3, C4 and C5, which are pitches 55, 60 and
    // 72.
    const QStringList ranges = {QStringLiteral("G%1").arg(octave_), QStringLiteral("C%1").arg(octave_ + 1),
                                QStringLiteral("C%1").arg(octave_ + 2)};
    painter.setBrush(QColor("#FFFFFF"));
    for (int j = 0; j < kWhiteKeys; ++j) {
        painter.drawRoundedRect(WhiteKeyRect(j), 3, 3);
    }
    // Held white keys are repainted before the black keys are drawn, so that the red does not
    // cover these.
    painter.setBrush(kHeldColour);
    for (int j = 0; j < kWhiteKeys; ++j) {
        if (j == mouse_white_ || held_[WhiteFlag(j)]) {
            painter.drawRoundedRect(WhiteKeyRect(j), 3, 3);
        }
    }
    painter.setBrush(QColor("#000000"));
    for (int i = 0; i < kBlackKeys; ++i) {
        painter.setOpacity(i == 0 || i == kBlackKeys - 1 ? 0.6 : 1.0);
        painter.drawRoundedRect(BlackKeyRect(i), 3, 3);
    }
    painter.setOpacity(1.0);
    painter.setBrush(kHeldColour);
    for (int i = 0; i < kBlackKeys; ++i) {
        if (i == mouse_black_ || held_[BlackFlag(i)]) {
            painter.drawRoundedRect(BlackKeyRect(i), 3, 3);
        }
    }
    painter.setPen(QColor("#FFFFFF"));
    // The blanks at both ends stand for the silent outer keys and keep the letters in step with
    // the key index.
    const QString black_letters = QStringLiteral(" WETYIOP ");
    for (int i = 0; i < kBlackKeys; ++i) {
        painter.drawText(QPoint(46 * kBlackSlots[i] + 55, 125), black_letters.at(i));
    }
    const QString white_letters = QStringLiteral("ASDFGHJKL;'");
    for (int n = 0; n < white_letters.size(); ++n) {
        // Starts at white key 1, whose left edge is at 106, and puts each letter 22 pixels into
        // its key.
        painter.drawText(QPoint(128 + 46 * n, 190), white_letters.at(n));
    }
    painter.setPen(QColor("#000000"));
    painter.drawText(QPoint(111, 165), ranges.at(0));
    painter.drawText(QPoint(249, 165), ranges.at(1));
    painter.drawText(QPoint(571, 165), ranges.at(2));
    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.6);
    painter.setBrush(QColor("#000000"));
    // Translucent black over the first and last white key dims them to show that they do not play.
    painter.drawRoundedRect(WhiteKeyRect(0), 3, 3);
    painter.drawRoundedRect(WhiteKeyRect(kWhiteKeys - 1), 3, 3);
    painter.setOpacity(1.0);
    painter.setPen(QColor("#FFFFFF"));
    painter.drawText(QPoint(80, 240), tr("八度音程："));
    painter.setPen(QColor("#000000"));
    painter.setBrush(QColor(held_[kOctaveDownFlag] ? "#FF3A3A" : "#FB884C"));
    painter.drawRoundedRect(OctaveDownRect(), 5, 5);
    painter.setBrush(QColor(held_[kOctaveUpFlag] ? "#FF3A3A" : "#FB884C"));
    painter.drawRoundedRect(OctaveUpRect(), 5, 5);
    painter.drawText(QPoint(170, 240), QStringLiteral("-"));
    painter.drawText(QPoint(170, 260), QStringLiteral("Z"));
    painter.drawText(QPoint(230, 240), QStringLiteral("+"));
    painter.drawText(QPoint(230, 260), QStringLiteral("X"));
    for (int k = 0; k < 4; ++k) {
        // Bar k stands for octave k + 1, the same mapping as in mousePressEvent.
        painter.setBrush(QColor(k + 1 == octave_ ? "#FF3A3A" : "#FFFFFF"));
        painter.drawRect(OctaveBarRect(k));
    }
}

}  // namespace quorvel
