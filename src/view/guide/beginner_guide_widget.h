#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "view/guide/guide_overlay.h"

namespace quorvel {

class GuideDialog;
class NoteGuideDialog;

// The beginner guide over the editor window: five cards on the play controls,
// the song information, the singers, the tracks and the piano roll; then the
// tutorial note drawn in the piano roll, the lyric hint, and the play button.
class BeginnerGuideWidget : public GuideOverlay {
    Q_OBJECT
public:
    // How long the overlay waits for the piano roll's note rectangle before it
    // gives up: without a work or a piano view none comes.
    static constexpr int kNoteRectWaitMs = 1000;
    // How far the lit note grows upwards for the lyric card.
    static constexpr int kLyricRise = 35;

    explicit BeginnerGuideWidget(QWidget* parent);

    // Its areas (set_rect_source): play controls, song information, singers,
    // tracks, piano roll, play button.
    QRect highlight() const { return highlight_; }
    bool is_note_phase() const { return is_note_phase_; }
    bool is_lyric_phase() const { return is_lyric_phase_; }
    bool is_final_phase() const { return is_final_phase_; }
    // The card shown now (a step card or a note card), null between them.
    QWidget* current_card() const;

    void StartGuide();

public slots:
    void ShowNoteGuide(QRect note_rect);

signals:
    void NextGuide(int step);
    void GuideFinish();

protected:
    void EndGuide() override { Finish(); }
    void FollowWindow() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowStep(int step);
    void OnNext(int next_step);
    void WaitForNoteRect();
    void InsertNote();
    NoteGuideDialog* ShowNoteCard(int page);
    QPoint NoteCardOffset() const;
    void Finish();

    QRect highlight_;
    QPoint note_offset_;
    bool is_note_phase_ = false;
    bool is_lyric_phase_ = false;
    bool is_final_phase_ = false;
    bool is_finished_ = false;
    int press_count_ = 0;
    QPointer<GuideDialog> card_;
    QPointer<NoteGuideDialog> note_card_;
    QPointer<NoteGuideDialog> lyric_card_;
    QTimer note_rect_wait_;
    QMetaObject::Connection note_rect_connection_;
};

}  // namespace quorvel
