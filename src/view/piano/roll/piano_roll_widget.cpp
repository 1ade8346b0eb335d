/*
 * Draws a strip of 128 keys, the white ones first and the black ones over them, and hands mouse
 * and wheel input on to the piano view, the audio bridge and the vertical axis. A key is lit by
 * hover_key_, which other code sets through SetHoverKey, or by held_keys_, which follows the
 * transport's MIDI signals. Both label modes run the same two key loops and differ in the callback
 * they pass. A paint in degree mode records the key text it used, and later playhead moves are
 * compared with it. The row height is read from the axis at each use.
 */
#include "view/piano/roll/piano_roll_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <array>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/menu_set_roll.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_scale_widget.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "works/bean/sing_track.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kRollKeyCount = 128;
// Ten full octaves give 70 white keys, and pitches 120 to 127 add five more: C, D, E, F and G.
constexpr int kWhiteKeyCount = 75;
const QColor kDarkKey("#101216");

const std::array<int, 7> kWhiteSemitones = {0, 2, 4, 5, 7, 9, 11};
const std::array<int, 7> kMajorScale = {0, 2, 4, 5, 7, 9, 11};
const std::array<int, 7> kMinorScale = {0, 2, 3, 5, 7, 8, 10};

}  // namespace

PianoRollWidget::PianoRollWidget(PianoState* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Moves must arrive with no button down for hovering to work, which is why mouseMoveEvent
    // needs pressed_ to tell a drag from a hover.
    setMouseTracking(true);
    note_name_mode_ = Singleton<ModelProvider>::Instance()->GetIntSetting("preferences", "preferences_roll_type", 0) == 0;
    AudioControl* transport = Singleton<AudioControl>::Instance();
    // With this as the context object, the connection ends with the widget, so the lambda cannot
    // run on a destroyed one. Emptying the list keeps a key from staying lit if its note-off does
    // not come.
    connect(transport, &AudioControl::MidiRecordStatus, this, [this](AudioControl::MidiRecordType) {
        hover_key_ = -1;
        held_keys_.clear();
        update();
    });
    connect(transport, &AudioControl::MidiInput, this, [this](int midi, bool is_on) {
        hover_key_ = -1;
        if (is_on) {
            // A repeated note-on adds nothing, so each pitch is listed at most once and a single
            // removeOne unlights it.
            if (!held_keys_.contains(midi)) {
                held_keys_.append(midi);
            }
        } else {
            held_keys_.removeOne(midi);
        }
        update();
    });
    connect(transport, &AudioControl::PosChanged, this, &PianoRollWidget::FollowPlayheadKey);
}

// Without a work, or without a tone at the playhead, the answer is "-", which TonicIndex and
// KeyDegree treat as C major.
QString PianoRollWidget::KeyAtPlayhead() const {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return QStringLiteral("-");
    }
    const std::shared_ptr<Tone> tone = work->ToneAt(work->TimeToTick(Singleton<AudioControl>::Instance()->play_pos()));
    return tone != nullptr ? tone->text() : QStringLiteral("-");
}

void PianoRollWidget::FollowPlayheadKey() {
    // Note names do not depend on the playhead, so only degree mode repaints, and only when the
    // text differs from the one last painted.
    if (!note_name_mode_ && KeyAtPlayhead() != painted_key_) {
        update();
    }
}

double PianoRollWidget::RowHeight() const { return controller_->y_axis()->UnitPixels(); }

QSize PianoRollWidget::sizeHint() const { return QSize(kWidth, static_cast<int>(kRollKeyCount * RowHeight())); }

bool PianoRollWidget::IsBlackKey(int pitch) {
    switch (pitch % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// Index 9 is the third white key of the second octave: 9 % 7 = 2 gives semitone 4, and 12 * 1
// makes it pitch 16.
int PianoRollWidget::WhiteKeyPitch(int index) { return kWhiteSemitones[index % 7] + 12 * (index / 7); }

QString PianoRollWidget::PitchName(int pitch) {
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Octaves are numbered so that pitch 60 is C4; pitch 0 is therefore C-1.
    return QString::fromLatin1(kNames[pitch % 12]) + QString::number(pitch / 12 - 1);
}

int PianoRollWidget::TonicIndex(const QString& key_text) {
    if (key_text == QStringLiteral("-")) {
        return 0;
    }
    static const QStringList kTonics = {"C", "D♭", "D", "E♭", "E", "F", "F♯", "G", "A♭", "A", "B♭", "B"};
    QString name = key_text;
    // Cutting the major or minor suffix leaves the bare tonic: "A小调" becomes "A", index 9. The
    // match is exact, so accidentals must be written with the ♭ and ♯ signs used in the list.
    name.remove(QStringLiteral("大调")).remove(QStringLiteral("小调"));
    return static_cast<int>(kTonics.indexOf(name));
}

int PianoRollWidget::KeyDegree(int pitch, int tonic, const QString& key_text) {
    // The mode is read from the last character but one, as in "C大调"; text without 大 there counts
    // as minor.
    const bool major = key_text == QStringLiteral("-") ||
                       (key_text.size() >= 2 && key_text.at(key_text.size() - 2) == QChar(u'大'));
    const std::array<int, 7>& scale = major ? kMajorScale : kMinorScale;
    // The distance above the tonic is wrapped into one octave. For pitch 64 in G major, 4 - 7 = -3
    // becomes 9, which is entry 5 of the major scale, so degree 6.
    int r = pitch % 12 - tonic;
    if (r < 0) {
        r += 12;
    }
    for (int i = 0; i < 7; ++i) {
        if (scale[i] == r) {
            return i + 1;
        }
    }
    return -1;
}

QRectF PianoRollWidget::WhiteKeyRect(int index) const {
    const double h = RowHeight();
    // Seven white keys share the height of twelve rows, so each octave starts level with its C
    // row. With rows of 14 pixels a white key is 24 high and the strip 1792; the 75 keys need
    // 1800, so the topmost starts at -8 and is cut by the widget's edge.
    const double wk = h * 12 / 7;
    const int total = static_cast<int>(kRollKeyCount * h);
    return QRectF(0, total - (index + 1) * wk, kWhiteKeyWidth, wk);
}

QRectF PianoRollWidget::BlackKeyRect(int pitch) const {
    const double h = RowHeight();
    return QRectF(0, (127 - pitch) * h, kBlackKeyWidth, h);
}

// A hover_key_ of -1 matches no pitch, which is how the MIDI handlers switch the hover light off.
bool PianoRollWidget::IsHighlighted(int pitch) const { return pitch == hover_key_ || held_keys_.contains(pitch); }

QColor PianoRollWidget::AccentColor() const {
    const std::shared_ptr<SingTrack> track = controller_->CurrentTrack();
    return track ? QColor::fromString(track->color()) : QColor("#EC8E59");
}

void PianoRollWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(kDarkKey, 2));
    painter.setBrush(QColor("#BDBEBF"));
    if (note_name_mode_) {
        PaintNoteNames(painter);
    } else {
        PaintSolfege(painter);
    }
    const double h = RowHeight();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setOpacity(0.3);
    // The shade goes on last, so it dims keys and labels alike. It covers the top 32 rows, pitches
    // 127 to 96, and below it everything from row 104 down, pitches 23 to 0; pitches 24 to 95 stay
    // bright.
    painter.drawRect(QRectF(0, 0, width(), 32 * h));
    painter.drawRect(QRectF(0, 104 * h, width(), height() - 104 * h));
}

void PianoRollWidget::PaintWhiteKeys(QPainter& painter, const KeyLabel& label) const {
    for (int i = 0; i < kWhiteKeyCount; ++i) {
        const QRectF r = WhiteKeyRect(i);
        painter.drawRect(r);
        const int pitch = WhiteKeyPitch(i);
        const bool lit = IsHighlighted(pitch);
        if (lit) {
            // The accent brush must not outlast this key, because the plain brush is set once,
            // before the loop.
            painter.save();
            painter.setBrush(AccentColor());
            painter.drawRect(r);
            painter.restore();
        }
        label(pitch, r, lit);
    }
}

void PianoRollWidget::PaintBlackKeys(QPainter& painter, const KeyLabel& label) const {
    painter.setBrush(kDarkKey);
    for (int k = 0; k < kRollKeyCount; ++k) {
        if (!IsBlackKey(k)) {
            continue;
        }
        const QRectF r = BlackKeyRect(k);
        painter.setPen(Qt::black);
        painter.drawRect(r);
        const bool lit = IsHighlighted(k);
        if (lit) {
            painter.save();
            painter.setBrush(AccentColor());
            painter.setPen(kDarkKey);
            painter.drawRect(r);
            painter.restore();
        }
        label(k, r, lit);
    }
}

void PianoRollWidget::PaintNoteNames(QPainter& painter) {
    const double h = RowHeight();
    // The white key loop outlines each key with the painter's current pen, so a label that changes
    // the pen has to put this one back. The black key loop sets its own pen for each key and needs
    // no such care.
    const QPen key_pen = painter.pen();
    PaintWhiteKeys(painter, [&](int pitch, const QRectF& r, bool lit) {
        if (lit) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(r.x(), r.y(), r.width() - 4, r.height() - 4), Qt::AlignRight | Qt::AlignBottom,
                             PitchName(pitch));
            painter.setPen(key_pen);
        }
    });
    painter.setPen(Qt::black);
    painter.setOpacity(1.0);
    for (int j = 0; j < kRollKeyCount; j += 12) {
        // The box ends 4 pixels above the bottom of the C row and at x = 78, matching the place of
        // a lit key's name, so a lit C shows one name and not two side by side.
        painter.drawText(QRectF(0, (128 - j) * h - 2 * h, 78, 2 * h - 4), Qt::AlignRight | Qt::AlignBottom,
                         PitchName(j));
    }
    PaintBlackKeys(painter, [&](int pitch, const QRectF& r, bool lit) {
        if (lit) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(r.x(), r.y(), 46, h), Qt::AlignRight | Qt::AlignVCenter, PitchName(pitch));
        }
    });
}

void PianoRollWidget::PaintSolfege(QPainter& painter) {
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const double h = RowHeight();
    const double wk = h * 12 / 7;
    const QString key_text = KeyAtPlayhead();
    // FollowPlayheadKey compares against this. It must be the same text the degrees below are
    // worked out from, or a key change could go unpainted.
    painted_key_ = key_text;
    const int tonic = TonicIndex(key_text);
    const QPen key_pen = painter.pen();
    PaintWhiteKeys(painter, [&](int pitch, const QRectF& r, bool) {
        const int degree = KeyDegree(pitch, tonic, key_text);
        if (degree != -1) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(r.x(), r.y(), 72, wk), Qt::AlignRight | Qt::AlignVCenter, QString::number(degree));
            painter.setPen(key_pen);
        }
    });
    painter.setPen(Qt::black);
    painter.setOpacity(1.0);
    for (int j = 0; j < kRollKeyCount; j += 12) {
        // The octave name keeps to the left 50 pixels, while the degree on the same white key is
        // aligned to x = 72.
        painter.drawText(QRectF(0, (127 - j) * h, 50, h), Qt::AlignCenter, PitchName(j));
    }
    PaintBlackKeys(painter, [&](int pitch, const QRectF& r, bool) {
        const int degree = KeyDegree(pitch, tonic, key_text);
        if (degree != -1) {
            painter.setPen(Qt::white);
            painter.drawText(QRectF(r.x(), r.y(), 40, h), Qt::AlignRight | Qt::AlignVCenter, QString::number(degree));
        }
    });
}

void PianoRollWidget::PreviewHoverKey() const { Singleton<AudioBridge>::Instance()->PreviewPianoKey(hover_key_); }

void PianoRollWidget::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Set for whichever button went down, so a drag with any of them plays keys until a release
    // clears it.
    pressed_ = true;
    PreviewHoverKey();
}

void PianoRollWidget::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    PianoWidget* view = controller_->view();
    if (view != nullptr) {
        // The pointer goes up to the view and then down into its viewport, as SetHoverY is given a
        // viewport y. mapTo requires the view to be an ancestor of this widget.
        const QPointF in_view = mapTo(view, event->position());
        const QPointF in_port = view->viewport()->mapFrom(view, in_view);
        controller_->SetHoverY(in_port.y());
        view->UpdateKeyHover();
    }
    if (pressed_) {
        // Comes after the hover update above, so that a key set by it is the one played.
        PreviewHoverKey();
    }
}

void PianoRollWidget::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (event->button() != Qt::RightButton) {
        return;
    }
    auto* menu = new MenuSetRoll(this);
    // show() returns at once, so the menu has to live on the heap. Without this attribute each
    // closed menu would stay as a child until the widget itself is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &MenuSetRoll::SetRollType, this, [this](int type) {
        // Type 0 means note names and any other value degrees, the same reading the constructor
        // gives the stored preference.
        note_name_mode_ = type == 0;
        update();
    });
    menu->move(QCursor::pos());
    menu->show();
}

void PianoRollWidget::wheelEvent(QWheelEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    PianoWidget* view = controller_->view();
    if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier)) {
        // The view zooms around a point of its viewport.
        const QPointF pos = view != nullptr ? view->viewport()->mapFrom(this, event->position()) : event->position();
        emit controller_->y_axis()->OtherWidgetScaleYChanged(event->angleDelta().y(), pos);
        event->accept();
        return;
    }
    if (event->angleDelta().x() == 0 && event->angleDelta().y() != 0) {
        // The listeners get the event itself, which lives only as long as this call, so they must
        // use it at once and not keep the pointer.
        emit controller_->y_axis()->OtherWidgetScrollChanged(event);
        event->accept();
    }
}

}  // namespace quorvel
