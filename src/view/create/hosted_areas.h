#pragma once

#include <QDialog>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace quorvel {

// The one place where the editor window meets the areas other modules build:
// the track view, the piano roll, the on-screen keyboard, the transport tool bar
// and the side panels. Each factory makes the real area once it exists; until
// then it makes an empty dark placeholder with the area's object name, so the
// window, its docks and its guides work the same either way.
namespace hosted_areas {

// The central widget; its contract's InitView and InitData have run.
QWidget* CreateTrackArea(QWidget* parent);

// The piano roll and the header bar that serves as its dock's title bar.
struct PianoAreaParts {
    QWidget* area = nullptr;
    QWidget* title_bar = nullptr;
};
PianoAreaParts CreatePianoArea(QWidget* parent);

// The on-screen keyboard: a dialog with the signals KeyboardHide(), NoteOn(int)
// and NoteOff(int), which the window connects by name.
QDialog* CreateKeyboardPiano(QWidget* parent);

// The transport tool bar, made without parent, its contract initialised.
QWidget* CreateTopToolBar();

QWidget* CreateSingerPanel(QWidget* parent);
QWidget* CreateChatPanel(QWidget* parent);
QWidget* CreateMaterialPanel(QWidget* parent);

// Whether a singer that raps is available (the rap track and the material dock).
bool HasRapSinger();
// Whether the signed-in account has chat characters (the chat dock).
bool HasChatCharacters();
// Where the mark-track guide points, in the coordinates of the track view's parent.
QRect MarkGuideRect(QWidget* track_area);
// Where the rap guide points: the track header's new-track button (same
// coordinates), and the default rap singer's card in the singer library, in the
// editor window's coordinates.
QRect NewTrackGuideRect(QWidget* track_area);
// The height that shows the track view's rulers, open lanes and one track row.
int OneTrackShownHeight(QWidget* track_area);
QRect RapSingerGuideRect(QWidget* singer_panel);
// The name of the default rap singer: the first singer of the catalogue that raps.
QString DefaultRapSingerName();

}  // namespace hosted_areas

// What the Edit menu needs of the editors' shared clipboard.
class ClipBoardOperations : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void SelectAll() {}
    virtual void DeSelect() {}
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    virtual void Clone() {}
    virtual void Delete() {}
    virtual void Split() {}
    virtual bool CanCopy() const { return true; }
    virtual bool CanPaste() const { return true; }
    virtual bool CanSplit() const { return true; }

    // The clipboard the editor uses: the editors' shared one unless a test set another.
    static ClipBoardOperations* Instance();
    // Not owned; null restores the do-nothing one.
    static void SetInstance(ClipBoardOperations* clipboard);

signals:
    // The guards changed: the menu re-reads CanCopy, CanPaste and CanSplit.
    void RefreshOperateCanUse();
};

}  // namespace quorvel
