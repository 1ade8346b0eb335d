/*
 * Builds the track view, piano roll, on-screen keyboard, tool bar and side panels for the editor
 * window and returns them as plain widget or dialog pointers, so the window depends on none of
 * their concrete types. Apart from the keyboard, each is returned with InitView and then InitData
 * already run. The guide and height queries take those plain pointers back and recover the type
 * with qobject_cast, while the questions about singers and chat characters go to singletons. The
 * last part forwards the Edit menu's operations to the shared clipboard, unless a replacement has
 * been set.
 */
#include "view/create/hosted_areas.h"

#include <QWidget>

#include "models/account/user_account.h"
#include "util/singleton.h"
#include "view/chat/chat_widget.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/create/top_tool_bar.h"
#include "view/material/material_lib_widget.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_tool_bar.h"
#include "view/piano/roll/keyboard_piano.h"
#include "view/singer/singer_list_widget.h"
#include "view/track/track_area.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

// Null means the shared clipboard is in use. The pointer is not owned, so whoever sets it must
// reset it before destroying the object.
ClipBoardOperations* clipboard_override = nullptr;

}  // namespace

namespace hosted_areas {

QWidget* CreateTrackArea(QWidget* parent) {
    auto* area = new TrackArea(parent);
    area->InitView();
    area->InitData();
    return area;
}

PianoAreaParts CreatePianoArea(QWidget* parent) {
    auto* area = new PianoArea(parent);
    area->InitView();
    area->InitData();
    // Layouts cannot squeeze the roll below 120 pixels.
    area->setMinimumHeight(120);
    PianoAreaParts parts;
    parts.area = area;
    parts.title_bar = area->tool_bar();
    return parts;
}

QDialog* CreateKeyboardPiano(QWidget* parent) { return new KeyboardPiano(parent); }

// The bar has no parent, so the caller must place it in one or delete it.
QWidget* CreateTopToolBar() {
    auto* bar = new TopToolBar();
    bar->InitView();
    bar->InitData();
    return bar;
}

QWidget* CreateSingerPanel(QWidget* parent) {
    auto* panel = new SingerListWidget(parent);
    panel->InitView();
    panel->InitData();
    panel->setFixedWidth(SingerListWidget::kPanelWidth);
    return panel;
}

QWidget* CreateChatPanel(QWidget* parent) {
    auto* panel = new ChatWidget(parent);
    panel->InitView();
    panel->InitData();
    return panel;
}

QWidget* CreateMaterialPanel(QWidget* parent) {
    auto* panel = new MaterialLibWidget(parent);
    panel->InitView();
    panel->InitData();
    return panel;
}

bool HasRapSinger() { return Singleton<SingerRegistry>::Instance()->HasRapSinger(); }

bool HasChatCharacters() { return !Singleton<UserAccount>::Instance()->chatters().isEmpty(); }

// Null or a widget of another type gives an empty rectangle, since qobject_cast returns null for
// both.
QRect MarkGuideRect(QWidget* track_area) {
    auto* area = qobject_cast<TrackArea*>(track_area);
    return area != nullptr ? area->MarkGuideRect() : QRect();
}

QRect NewTrackGuideRect(QWidget* track_area) {
    auto* area = qobject_cast<TrackArea*>(track_area);
    return area != nullptr ? area->NewTrackGuideRect() : QRect();
}

// The fallback reads track_area itself, so it must not be null here; a widget of another type
// answers with its own minimum height.
int OneTrackShownHeight(QWidget* track_area) {
    auto* area = qobject_cast<TrackArea*>(track_area);
    return area != nullptr ? area->OneTrackShownHeight() : track_area->minimumHeight();
}

// The default rap singer's card in the singer library, in the window's coordinates.
QRect RapSingerGuideRect(QWidget* singer_panel) {
    const auto* library = qobject_cast<SingerListWidget*>(singer_panel);
    return library != nullptr ? library->RapSingerGuideRect() : QRect();
}

QString DefaultRapSingerName() {
    for (const std::shared_ptr<AISinger>& singer : Singleton<SingerRegistry>::Instance()->Singers()) {
        if (singer->is_rap()) {
            return singer->name();
        }
    }
    return QString();
}

}  // namespace hosted_areas

namespace {

// The Edit menu on the editors' shared clipboard.
class SharedClipBoardOperations : public ClipBoardOperations {
public:
    // Passes the board's signal on as this object's own, so a menu needs to know only the object
    // it got from Instance().
    SharedClipBoardOperations() {
        connect(Board(), &QvClipBoard::RefreshOperateCanUse, this, &ClipBoardOperations::RefreshOperateCanUse);
    }
    void SelectAll() override { Board()->SelectAll(); }
    void DeSelect() override { Board()->DeSelect(); }
    void Cut() override { Board()->Cut(); }
    void Copy() override { Board()->Copy(); }
    void Paste() override { Board()->Paste(); }
    void Clone() override { Board()->Clone(); }
    void Delete() override { Board()->Delete(); }
    void Split() override { Board()->Split(); }
    bool CanCopy() const override { return Board()->CanCopy(); }
    bool CanPaste() const override { return Board()->CanPaste(); }
    bool CanSplit() const override { return Board()->CanSplit(); }

private:
    static QvClipBoard* Board() { return Singleton<QvClipBoard>::Instance(); }
};

}  // namespace

ClipBoardOperations* ClipBoardOperations::Instance() {
    // Built on the first call even when an override is set.
    static SharedClipBoardOperations shared;
    return clipboard_override != nullptr ? clipboard_override : &shared;
}

// Swaps the pointer only: signal connections made to the former object stay with it.
void ClipBoardOperations::SetInstance(ClipBoardOperations* clipboard) { clipboard_override = clipboard; }

}  // namespace quorvel
