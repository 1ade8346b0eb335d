// The editor window's guides: which one a new opening offers, their start
// operations with the rectangles they light, and their flags.

#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <initializer_list>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/create/create_main_window.h"
#include "view/create/hosted_areas.h"
#include "view/common/dialog_seams.h"

namespace quorvel {

namespace {

constexpr char kGuideGroup[] = "app_setting";
constexpr char kBeginnerFlag[] = "beginner_guide_is_show_3";
constexpr char kMarkFlag[] = "mark_track_is_show";
constexpr char kRapFlag[] = "material_lib_guide_is_show_5";
constexpr char kNewUiFlag[] = "new_ui_is_show";
constexpr char kMidiFlag[] = "midi_guide_is_show_2";
// InitDocks turns on animated docks, so the rectangles are read only after the docks have had time
// to reach their places.
constexpr int kDockSettleMs = 250;
constexpr int kGuideDelayMs = 100;

// A flag that was never stored reads as false, so its guide counts as unseen.
bool Seen(const char* flag) { return Bus()->GetBoolSetting(kGuideGroup, flag, false); }
void MarkSeen(const char* flag) { Bus()->SetSetting(kGuideGroup, flag, true); }

// Skips null entries, so callers can pass docks that may not have been created. Docks already
// shown are left alone.
void ShowHiddenDocks(std::initializer_list<QDockWidget*> docks) {
    for (QDockWidget* dock : docks) {
        if (dock != nullptr && dock->isHidden()) {
            dock->show();
        }
    }
}

}  // namespace

// Gives null when no child has exactly this object name; RectInWindow and LitRect both accept
// that.
QWidget* CreateMainWindow::TopBarPart(const char* object_name) const {
    return top_tool_bar_->findChild<QWidget*>(QLatin1String(object_name));
}

// mapTo needs the window to be an ancestor of the widget. A null widget gives an empty rectangle
// at the origin.
QRect CreateMainWindow::RectInWindow(const QWidget* widget) const {
    return widget != nullptr ? QRect(widget->mapTo(this, QPoint(0, 0)), widget->size()) : QRect();
}

QRect CreateMainWindow::LitRect(const QWidget* widget, const QRect& place) const {
    return widget != nullptr && widget->isVisibleTo(this) ? place : QRect();
}

// Offers the first unseen guide in a fixed order. With the beginner and mark flags set and no
// material dock, the rap guide is passed over and the new UI guide comes next. The beginner guide
// needs no delay here because it waits 250 ms itself; the rap guide opens after 100 + 250 = 350
// ms.
void CreateMainWindow::OfferGuide() {
    if (!Seen(kBeginnerFlag)) {
        StartBeginnerGuide();
    } else if (!Seen(kMarkFlag)) {
        QTimer::singleShot(kGuideDelayMs, this, &CreateMainWindow::ShowMarkGuide);
    } else if (material_dock_ != nullptr && !Seen(kRapFlag)) {
        QTimer::singleShot(kGuideDelayMs, this, &CreateMainWindow::StartRapGuide);
    } else if (!Seen(kNewUiFlag)) {
        QTimer::singleShot(kGuideDelayMs, this, &CreateMainWindow::StartNewUiGuide);
    }
}

void CreateMainWindow::StartBeginnerGuide() {
    ShowHiddenDocks({singer_dock_});
    // The timer is tied to the window, so nothing opens if the window is destroyed during the
    // wait.
    QTimer::singleShot(kDockSettleMs, this, &CreateMainWindow::OpenBeginnerGuide);
}

void CreateMainWindow::OpenBeginnerGuide() {
    const auto& start_guide = DialogSeams::Get().start_beginner_guide;
    // Without the guide the flag stays unset, so the guide still shows once it exists.
    if (!start_guide) {
        return;
    }
    // Hands over a function instead of fixed rectangles, so they can be worked out afresh on each
    // call. The QPointer turns null with the window, and the call then returns an empty list.
    start_guide(this, [window = QPointer<CreateMainWindow>(this)] {
        return window != nullptr ? window->BeginnerGuideRects() : QList<QRect>();
    });
    MarkSeen(kBeginnerFlag);
}

// The rectangles in the window's own coordinates, as the overlay's are, so each
// lights exactly its widget.
QList<QRect> CreateMainWindow::BeginnerGuideRects() const {
    // The bar's parts are nested and need mapping to the window; the docks and the central widget
    // are its direct children, so geometry() already fits while they are docked.
    const QRect center = RectInWindow(TopBarPart("tool_center_wdiget_"));
    const QRect info = RectInWindow(TopBarPart("info_container"));
    const QRect play = RectInWindow(TopBarPart("play_or_pause_btn_"));
    // The margins are set per widget. A play button at (400, 10) sized 30 by 30 gives (395, 8)
    // sized 40 by 35: five pixels on each side, two above and three below.
    return {QRect(center.x(), center.y(), center.width() + 10, center.height()),
            QRect(info.x() + 5, info.y(), info.width() + 5, info.height()),
            singer_dock_->geometry(),
            centralWidget()->geometry(),
            piano_dock_->geometry(),
            QRect(play.x() - 5, play.y() - 2, play.width() + 10, play.height() + 5)};
}

void CreateMainWindow::ShowMarkGuide() {
    const auto& show_guide = DialogSeams::Get().show_mark_guide;
    if (!show_guide) {
        return;
    }
    // As in the beginner guide, evaluated on each call; an empty rectangle once the window is
    // gone.
    show_guide(this, [window = QPointer<CreateMainWindow>(this)] {
        return window != nullptr ? hosted_areas::MarkGuideRect(window->track_area_) : QRect();
    });
    MarkSeen(kMarkFlag);
}

void CreateMainWindow::StartRapGuide() {
    // Without a rap singer material_dock_ is null and is skipped here.
    ShowHiddenDocks({singer_dock_, piano_dock_, material_dock_});
    QTimer::singleShot(kDockSettleMs, this, &CreateMainWindow::OpenRapGuide);
}

void CreateMainWindow::OpenRapGuide() {
    const auto& start_guide = DialogSeams::Get().start_rap_guide;
    if (!start_guide) {
        return;
    }
    start_guide(
        this,
        [window = QPointer<CreateMainWindow>(this)] {
            return window != nullptr ? window->RapGuideRects() : QList<QRect>();
        },
        hosted_areas::DefaultRapSingerName());
    MarkSeen(kRapFlag);
}

// Hidden or absent widgets give an empty rectangle rather than being left out, so the list always
// has six entries and the later ones keep their positions. The piano roll fills two of them.
QList<QRect> CreateMainWindow::RapGuideRects() const {
    const QWidget* material_button = TopBarPart("material_btn");
    const QRect material = RectInWindow(material_button);
    const QRect piano = LitRect(piano_dock_, piano_dock_->geometry());
    return {
        LitRect(singer_dock_, hosted_areas::RapSingerGuideRect(singer_dock_->widget())),
        hosted_areas::NewTrackGuideRect(track_area_),
        piano,
        piano,
        LitRect(material_button,
                QRect(material.x() - 5, material.y() - 2, material.width() + 10, material.height() + 5)),
        material_dock_ != nullptr ? LitRect(material_dock_, material_dock_->geometry()) : QRect()};
}

void CreateMainWindow::StartNewUiGuide() {
    const auto& start_guide = DialogSeams::Get().start_new_ui_guide;
    if (!start_guide) {
        return;
    }
    start_guide(this);
    MarkSeen(kNewUiFlag);
}

// The result tells eventFilter whether to swallow the click: true only when the guide was started
// by this call. With no guide available the flag stays unset and the press goes on to the button.
bool CreateMainWindow::StartMidiRecordGuide() {
    const auto& start_guide = DialogSeams::Get().start_midi_record_guide;
    if (!start_guide || Seen(kMidiFlag)) {
        return false;
    }
    // These are single points taken now, not a function to call again. If the button isn't found,
    // the point is (0, 0).
    const QPoint quantize = RectInWindow(piano_dock_->findChild<QWidget*>(QStringLiteral("quantize_btn"))).topLeft();
    start_guide(this, quantize, RectInWindow(record_button_).topLeft());
    MarkSeen(kMidiFlag);
    return true;
}

// Needs the bar from InitToolBar. If the button isn't found, no filter is installed and
// record_button_ stays null.
void CreateMainWindow::WatchRecordButton() {
    record_button_ = TopBarPart("record_midi_btn_");
    if (record_button_ != nullptr) {
        record_button_->installEventFilter(this);
    }
}

// The order of the conditions matters: the type is checked before the cast to QMouseEvent, and
// StartMidiRecordGuide comes last because it opens the guide and sets its flag. Once the flag is
// set it returns false, so later presses reach the button.
bool CreateMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Taken before the button sees it, so this click starts no recording.
    if (watched == record_button_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && StartMidiRecordGuide()) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace quorvel
