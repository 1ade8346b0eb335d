#include "view/create/hosted_areas.h"

#include <QVBoxLayout>
#include <QWidget>

#include "models/account/user_account.h"
#include "models/service/track_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/create/top_tool_bar.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_tool_bar.h"
#include "view/piano/roll/keyboard_piano.h"
#include "view/track/track_import.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"

namespace quorvel {

namespace {

QWidget* DarkPlaceholder(QWidget* parent, const char* object_name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(object_name));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("background-color:#1C1F22;"));
    return widget;
}

ClipBoardOperations* clipboard_override = nullptr;

}  // namespace

namespace hosted_areas {

// Until the track view's own frame with its header column exists, the window
// shows the track view itself: the controller follows the opened work, the
// Track menu's new-track entries and the imports other modules ask for.
QWidget* CreateTrackArea(QWidget* parent) {
    QWidget* area = DarkPlaceholder(parent, "track_area");
    auto* state = new TrackState(area);
    auto* view = new TrackWidget(state, area);
    // The view unbinds itself from the controller as it goes, so the controller
    // must go after it: the last child is deleted last.
    state->setParent(nullptr);
    state->setParent(area);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    QObject::connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, state,
                     [state](int, const std::shared_ptr<Work>&, bool is_opened) {
                         if (!is_opened) {
                             state->SyncAllTrackToScene(true);
                         }
                     });
    TrackModuleService* tracks = Singleton<TrackModuleService>::Instance();
    QObject::connect(tracks, &TrackModuleService::SnCreateNewSingerTrackByMenu, state,
                     [state](bool is_rap, const QString& singer) { state->AddNewSingTrack(is_rap, singer); });
    QObject::connect(tracks, &TrackModuleService::SnCreateNewAudioTrackByMenu, state,
                     [state] { state->AddNewAudioTrack(); });
    ConnectTrackImportHooks(state);
    return area;
}

PianoAreaParts CreatePianoArea(QWidget* parent) {
    auto* area = new PianoArea(parent);
    area->InitView();
    area->InitData();
    area->setMinimumHeight(120);
    PianoAreaParts parts;
    parts.area = area;
    parts.title_bar = area->tool_bar();
    return parts;
}

QDialog* CreateKeyboardPiano(QWidget* parent) { return new KeyboardPiano(parent); }

QWidget* CreateTopToolBar() {
    auto* bar = new TopToolBar();
    bar->InitView();
    bar->InitData();
    return bar;
}

// The side panels keep a panel's width, so their docks and guide rectangles show.
static QWidget* SidePanelPlaceholder(QWidget* parent, const char* object_name) {
    QWidget* panel = DarkPlaceholder(parent, object_name);
    panel->setMinimumWidth(250);
    return panel;
}

QWidget* CreateSingerPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__SingerListWidget"); }
QWidget* CreateChatPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__ChatWidget"); }
QWidget* CreateMaterialPanel(QWidget* parent) { return SidePanelPlaceholder(parent, "quorvel__MaterialLibWidget"); }

bool HasRapSinger() { return false; }

bool HasChatCharacters() { return !Singleton<UserAccount>::Instance()->chatters().isEmpty(); }

QRect MarkGuideRect(QWidget* track_area) {
    return track_area != nullptr ? QRect(track_area->mapToParent(QPoint(0, 0)), QSize(24, 24)) : QRect();
}

}  // namespace hosted_areas

namespace {

// The Edit menu on the editors' shared clipboard.
class SharedClipBoardOperations : public ClipBoardOperations {
public:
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
    static SharedClipBoardOperations shared;
    return clipboard_override != nullptr ? clipboard_override : &shared;
}

void ClipBoardOperations::SetInstance(ClipBoardOperations* clipboard) { clipboard_override = clipboard; }

}  // namespace quorvel
