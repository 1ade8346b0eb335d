#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "util/singleton.h"

class QEvent;
class QGraphicsScene;
class QLineEdit;
class QPointF;
class QRegularExpressionValidator;

namespace quorvel {

class NoteEditHost;
class TextEditItem;

// Inline lyric entry: one line editor, moved from note to note, whose text is
// cut into one token per note and spread over the note and those after it.
// Every change reaches the model as one undo step through the note host.
// GUI thread only; Singleton<EditWordManager>.
class EditWordManager : public QObject {
    Q_OBJECT
public:
    static constexpr float kEditorWidth = 36.0f;
    static constexpr float kEditorHeight = 22.0f;
    // Room for the frame, the text margins and the cursor beside the text.
    static constexpr int kEditorTextRoom = 12;

    EditWordManager();
    ~EditWordManager() override;

    // Off first detaches the editor (committing what was typed); the signal
    // goes out also when the mode did not change.
    void SetEditMode(bool on);
    bool IsEditMode() const { return edit_mode_; }
    // Commits what was typed into the current label, then hosts the editor in
    // `item` (or nowhere, for null).
    void SetEditItem(TextEditItem* item);
    TextEditItem* current_item() const { return current_item_; }
    // A label going away (its note undone, its pattern switched out): the
    // manager lets go of it without committing into it, and lyric entry ends
    // once the deletion is over.
    void ForgetItem(const TextEditItem* item);
    QLineEdit* editor() const { return editor_; }
    // Tab: the same kind of label on the next note by start; ends on the last.
    void EditNextNote();

    // A press in the piano scene while the edit mode is on, by the topmost item
    // under it: a label takes the editor, a tone picker opens (and on a second
    // press picks), anything else ends the edit mode. True when the press was
    // consumed; false outside the edit mode or on the editor itself.
    bool RouteEditModePress(QGraphicsScene* scene, const QPointF& scene_pos);

    // Tokens: one Han character, one digit, "-", or a lower-case Latin word.
    static QStringList SplitLyricText(const QString& text);
    // Spreads the tokens over the host's notes from `start` on, as one command.
    static void ApplyLyrics(NoteEditHost* host, int start, const QStringList& tokens);

    // At window close: the editor goes, and with it every later edit.
    void Release();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void EditModeChanged();

private:
    void CommitEditText(bool next_follows);
    // Escape: what was typed is dropped and the entry ends, the lyric as it was.
    void CancelEditText();
    void ConfigureEditorFor(const TextEditItem* item);
    // At least the box's width, else as wide as the text, up to the right edge
    // of the roll's visible part: a phrase can be read before Return.
    void FitEditorToText();

    QLineEdit* editor_ = nullptr;
    QRegularExpressionValidator* pinyin_validator_ = nullptr;
    TextEditItem* current_item_ = nullptr;
    bool edit_mode_ = false;
    // Re-hosting the editor drops its focus for a moment: that is no focus loss.
    bool moving_editor_ = false;
};

// The process's lyric entry, shared by the roll, its notes and its state.
inline EditWordManager* LyricEntry() { return Singleton<EditWordManager>::Instance(); }

}  // namespace quorvel
