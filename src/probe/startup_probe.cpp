/*
 * Lets an outside driver follow the running program through its standard streams: events go out as
 * lines on stdout, and questions come in as lines on stdin, each with an id that its answer
 * repeats. Most answers are screen rectangles, worked out at the moment of asking from the visible
 * windows, the current work and the track and piano views. One object does the reporting, fed by
 * signals, an event filter on the application and a short timer. The timer follows the play
 * position and, from the first play request until the rendering is done or has failed, collects
 * how late the event loop runs.
 */
#include "probe/startup_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMediaPlayer>
#include <QMenuBar>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUndoCommand>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/engine_entry.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/service/create_module_service.h"
#include "models/service/home_module_service.h"
#include "models/service/module_registry.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/startup/startup_seams.h"
#include "models/works/user_work_center.h"
#include "quorvel_application.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/export_audio_setting_dialog.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/view_mapping.h"
#include "view/home/home_manager.h"
#include "view/home/home_widget.h"
#include "view/login/login_dialog.h"
#include "view/material/material_lib_widget.h"
#include "view/piano/edit_word_manager.h"
#include "view/piano/piano_widget.h"
#include "view/track/beat_area_op.h"
#include "view/track/control_area_op.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/mark_area_op.h"
#include "view/track/tempo_area_op.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/song_mark.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// Both the ticker's interval and the amount Tick() subtracts from each measured gap, so the two
// can't drift apart.
constexpr int kTickMs = 10;

void Report(const QByteArray& line) {
    std::fprintf(stdout, "quorvel: %s\n", line.constData());
    // When stdout is a pipe it is buffered in blocks; without the flush a line would wait in the
    // process until the buffer fills.
    std::fflush(stdout);
}

QByteArray NameOf(const QObject* object) {
    const QByteArray name = object->objectName().toUtf8();
    // The "-" holds the place of an empty name, so the fields after it keep their position in the
    // line.
    return name.isEmpty() ? QByteArrayLiteral("-") : name;
}

QByteArray RectText(const QRect& rect) {
    // The order is x, y, width, height: a 30 by 20 rectangle at (100, 50) gives "100 50 30 20".
    return QByteArray::number(rect.x()) + ' ' + QByteArray::number(rect.y()) + ' ' +
           QByteArray::number(rect.width()) + ' ' + QByteArray::number(rect.height());
}

// "T I": the track's index in the work and the pattern's in its track; "- -" for none.
QByteArray PatternPlace(const std::shared_ptr<Track>& track, const std::shared_ptr<Pattern>& pattern) {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    const auto pattern_track = std::dynamic_pointer_cast<PatternTrack>(track);
    if (work == nullptr || pattern_track == nullptr || pattern == nullptr) {
        return QByteArrayLiteral("- -");
    }
    // An object missing from its list has index -1, so a pattern that isn't in its track reads
    // like "0 -1", which differs from the "- -" above.
    return QByteArray::number(work->tracks().indexOf(track)) + ' ' +
           QByteArray::number(pattern_track->patterns().indexOf(pattern));
}

// Where a point of the widget lies on the screen, by the window's geometry: under
// some window managers Qt's own mapping keeps a window's first place, (0, 0),
// while the window shows where the widgets say.
QPoint ToScreen(const QWidget* widget, QPoint point) {
    const QWidget* window = widget->window();
    // Both parts leave out the window frame: a widget 10 px into a window whose content starts at
    // (200, 100) lies at (210, 100).
    return window->geometry().topLeft() + widget->mapTo(window, point);
}

QRect GlobalRect(const QWidget* widget) { return QRect(ToScreen(widget, QPoint(0, 0)), widget->size()); }

// The visible windows, the one a person looks at first: open pop-ups, then the
// modal dialog, then the active window, then the rest.
QList<QWidget*> WindowsInLookingOrder() {
    QList<QWidget*> windows;
    auto add = [&windows](QWidget* window) {
        // A window can qualify twice, for example as the modal and the active one; contains()
        // keeps its first, more prominent place.
        if (window != nullptr && window->isVisible() && !windows.contains(window)) {
            windows << window;
        }
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(QApplication::activeWindow());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        add(window);
    }
    return windows;
}

template <typename T>
QList<T*> VisibleWidgets(QWidget* window) {
    QList<T*> found;
    // findChildren() returns descendants only, so the window itself is tested here. Its visibility
    // isn't checked again, because the callers take it from WindowsInLookingOrder().
    if (auto* self = qobject_cast<T*>(window)) {
        found << self;
    }
    for (T* widget : window->findChildren<T*>()) {
        // isVisible() is also true for a widget that is covered or scrolled out of its area; the
        // views' own answers cut to the viewport instead.
        if (widget->isVisible()) {
            found << widget;
        }
    }
    return found;
}

QByteArray WidgetAnswer(const QString& name) {
    for (QWidget* window : WindowsInLookingOrder()) {
        for (QWidget* widget : VisibleWidgets<QWidget>(window)) {
            // Object names need not be unique. The first match wins, so a widget in the open modal
            // dialog comes before one of the same name in a window behind it.
            if (widget->objectName() == name) {
                return RectText(GlobalRect(widget));
            }
        }
    }
    return QByteArrayLiteral("none");
}

// A shown top-level window named or of the class: its place and, as the note, its
// X window id (the road reads the window manager's stacking with it).
QByteArray WindowAnswer(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The class name must carry its namespace here, while CardAnswer() also takes the bare
        // name. Windows are tried in Qt's own order, so with two shown windows of one class the
        // first listed is the answer.
        if (window->isVisible() &&
            (window->objectName() == name || QLatin1String(window->metaObject()->className()) == name)) {
            return RectText(GlobalRect(window)) + ' ' + QByteArray::number(static_cast<quint64>(window->winId()));
        }
    }
    return QByteArrayLiteral("none");
}

// The pop-up that holds the keyboard grab (a menu): its place and, as the note,
// its class; pop-ups take the keys without the window manager's activation.
QByteArray PopupAnswer() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr || !popup->isVisible()) {
        return QByteArrayLiteral("none");
    }
    return RectText(GlobalRect(popup)) + ' ' + popup->metaObject()->className();
}

// '&' marks the shortcut letter in menu and button texts, so "&File" is asked for as "File". Only
// the widget's side is stripped, not the text asked for.
QString PlainText(QString text) { return text.remove(QLatin1Char('&')); }

// A label's text as it shows: rich text (a chat bubble's paragraph) without its markup.
QString ShownText(const QLabel& label) {
    const QString text = label.text();
    // AutoText leaves the decision to Qt, so the same guess is made here as the label makes when
    // it paints.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Within one window the kinds are tried in a fixed order: menu entries, menu bar titles, buttons,
// labels, fields. A text must match whole and in the same case, and a match in an earlier window
// ends the search.
QByteArray TextAnswer(const QString& text) {
    for (QWidget* window : WindowsInLookingOrder()) {
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && PlainText(action->text()) == text) {
                    // An action is not a widget and has no place of its own; the menu gives its
                    // rectangle in menu coordinates, whose corner is then mapped to the screen.
                    const QRect rect = menu->actionGeometry(action);
                    return RectText(QRect(ToScreen(menu, rect.topLeft()), rect.size()));
                }
            }
        }
        // The menu bar's titles ("文件"), which open their menus.
        for (QMenuBar* bar : VisibleWidgets<QMenuBar>(window)) {
            for (QAction* action : bar->actions()) {
                if (action->isVisible() && PlainText(action->text()) == text) {
                    const QRect rect = bar->actionGeometry(action);
                    return RectText(QRect(ToScreen(bar, rect.topLeft()), rect.size()));
                }
            }
        }
        for (QAbstractButton* button : VisibleWidgets<QAbstractButton>(window)) {
            if (PlainText(button->text()) == text) {
                return RectText(GlobalRect(button));
            }
        }
        // Some buttons show their text in a label of their own (the account button).
        for (QLabel* label : VisibleWidgets<QLabel>(window)) {
            // Either form matches: the raw text with its markup, or the text as a person reads it.
            if (label->text() == text || ShownText(*label) == text) {
                return RectText(GlobalRect(label));
            }
        }
        // A field holding the text (a file chooser's proposed name).
        for (QLineEdit* edit : VisibleWidgets<QLineEdit>(window)) {
            if (edit->text() == text) {
                return RectText(GlobalRect(edit));
            }
        }
    }
    return QByteArrayLiteral("none");
}

template <typename T>
T* FindInWindows() {
    for (QWidget* window : WindowsInLookingOrder()) {
        for (T* found : VisibleWidgets<T>(window)) {
            // The first T met is returned at once, so the inner loop never goes round twice.
            return found;
        }
    }
    // Null means that no visible window holds a T; the callers turn that into "none".
    return nullptr;
}

QByteArray PatternAnswer(int track_index, int pattern_index) {
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    auto* view = FindInWindows<TrackWidget>();
    // The indices come straight from the driver, so they are checked before at(), which requires
    // an index inside the list.
    if (work == nullptr || view == nullptr || track_index < 0 || track_index >= work->tracks().size()) {
        return QByteArrayLiteral("none");
    }
    const auto track = std::dynamic_pointer_cast<PatternTrack>(work->tracks().at(track_index));
    if (track == nullptr || pattern_index < 0 || pattern_index >= track->patterns().size()) {
        return QByteArrayLiteral("none");
    }
    const std::shared_ptr<Pattern> pattern = track->patterns().at(pattern_index);
    for (QGraphicsItem* item : view->scene()->items()) {
        // Graphics items are not necessarily QObjects, so the kind is tested with dynamic_cast.
        // The item is then matched by the identity of its pattern object, not by place or content.
        auto* pattern_item = dynamic_cast<BasePatternItem*>(item);
        if (pattern_item == nullptr || pattern_item->pattern() != pattern) {
            continue;
        }
        // Only the part a person can see and click.
        const QRect in_view = view->mapFromScene(item->sceneBoundingRect()).boundingRect() & view->viewport()->rect();
        // A pattern scrolled wholly out of view answers "none". One partly in view is cut: a
        // rectangle at x -50 with width 170 becomes x 0 with width 120.
        if (in_view.isEmpty()) {
            return QByteArrayLiteral("none");
        }
        return RectText(QRect(ToScreen(view->viewport(), in_view.topLeft()), in_view.size()));
    }
    return QByteArrayLiteral("none");
}

// The row of track T in the track view, the part in view.
QByteArray TrackAnswer(int track_index) {
    auto* view = FindInWindows<TrackWidget>();
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (view == nullptr || work == nullptr || track_index < 0 || track_index >= work->tracks().size()) {
        return QByteArrayLiteral("none");
    }
    const TrackScene* scene = view->track_scene();
    // Rows are equally high and start below the top offset: with rows of 80 and an offset of 30,
    // track 2 begins at 2 * 80 + 30 = 190. The row spans the whole scene, and the viewport cuts it
    // below.
    const QRectF row(scene->sceneRect().left(), track_index * scene->RowHeight() + scene->TopOffset(),
                     scene->sceneRect().width(), scene->RowHeight());
    const QRect in_view = view->mapFromScene(row).boundingRect() & view->viewport()->rect();
    if (in_view.isEmpty()) {
        return QByteArrayLiteral("none");
    }
    return RectText(QRect(ToScreen(view->viewport(), in_view.topLeft()), in_view.size()));
}

// The start of a control lane's band ("tempo", "beat" or "mark"), where the first entry's
// label lies: its first 40 px.
QByteArray LaneAnswer(const QString& lane) {
    auto* view = FindInWindows<TrackWidget>();
    auto* router = view != nullptr ? qobject_cast<ControlAreaOp*>(view->track_scene()->control_area_op()) : nullptr;
    if (router == nullptr) {
        return QByteArrayLiteral("none");
    }
    // The casts bring three lane types to their common base, which the conditional operator needs;
    // an unknown lane name ends as null.
    const ControlOp* op = lane == QLatin1String("tempo")  ? static_cast<const ControlOp*>(router->tempo_op())
                          : lane == QLatin1String("beat") ? static_cast<const ControlOp*>(router->beat_op())
                          : lane == QLatin1String("mark") ? static_cast<const ControlOp*>(router->mark_op())
                                                          : nullptr;
    if (op == nullptr || op->height() <= 0) {
        return QByteArrayLiteral("none");
    }
    // One unit is left off at the top and the bottom to stay clear of the neighbouring lanes: a
    // lane at 20 with height 24 gives 21 to 43. The band starts at scene x 0, so scrolling far
    // enough to the right leaves nothing of it in view.
    const QRect band = view->mapFromScene(QRectF(0, op->top() + 1, 40, op->height() - 2)).boundingRect() &
                       view->viewport()->rect();
    if (band.isEmpty()) {
        return QByteArrayLiteral("none");
    }
    return RectText(QRect(ToScreen(view->viewport(), band.topLeft()), band.size()));
}

// The first 40 px of mark I's tag in the mark lane, where a click lands on it.
QByteArray MarkAnswer(int index) {
    auto* view = FindInWindows<TrackWidget>();
    auto* router = view != nullptr ? qobject_cast<ControlAreaOp*>(view->track_scene()->control_area_op()) : nullptr;
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (router == nullptr || work == nullptr || index < 0 || index >= work->mark_count()) {
        return QByteArrayLiteral("none");
    }
    const ControlOp* op = router->mark_op();
    // The mark's position times the pixels per unit gives its scene x: position 960 at 0.1 px per
    // unit lies at 96.
    const double x = work->GetMark(index)->pos() * view->state()->x_axis()->UnitPixels();
    const QRect tag = view->mapFromScene(QRectF(x, op->top() + 1, 40, op->height() - 2)).boundingRect() &
                      view->viewport()->rect();
    if (op->height() <= 0 || tag.isEmpty()) {
        return QByteArrayLiteral("none");
    }
    return RectText(QRect(ToScreen(view->viewport(), tag.topLeft()), tag.size()));
}

// A shown window of the class, with or without its namespace: the painted guide
// cards have no widgets to find by name or text.
QByteArray CardAnswer(const QByteArray& class_name) {
    for (QWidget* window : WindowsInLookingOrder()) {
        const QByteArray name = window->metaObject()->className();
        if (name == class_name || name == "quorvel::" + class_name) {
            // The geometry of a top-level window is already in screen coordinates, so no mapping
            // is needed.
            return RectText(window->geometry());
        }
    }
    return QByteArrayLiteral("none");
}

// Answers a single point in the middle of the key's row, just after the tick. Unlike the track
// view's answers it is not cut to the viewport: a point out of view is still given, with a note on
// where it lies.
QByteArray RollAnswer(int tick, int key) {
    auto* view = FindInWindows<PianoWidget>();
    if (view == nullptr || key < 0 || key > 127) {
        return QByteArrayLiteral("none");
    }
    const double scene_x = tick * view->x_axis()->UnitPixels();
    const double row = view->y_axis()->UnitPixels();
    const double scene_y = view->y_axis()->KeyTopSceneY(key) + row / 2;
    // floor() also rounds down for negative coordinates, where the bare cast would go toward zero:
    // -0.4 becomes -1, not 0. The extra pixel puts the point past the tick's start, so 100.0 and
    // 100.7 both give 101.
    const QPoint point(static_cast<int>(std::floor(MapSceneXToView(view, scene_x))) + 1,
                       static_cast<int>(std::floor(MapSceneYToView(view, scene_y))));
    const QRect viewport = view->viewport()->rect();
    // The note judges the height only: "above" and "below" tell which way the roll must be
    // scrolled to bring the key into view.
    const char* note = point.y() < viewport.top() ? "above" : point.y() > viewport.bottom() ? "below" : "in";
    return RectText(QRect(ToScreen(view->viewport(), point), QSize(1, 1))) + ' ' + note;
}

}  // namespace

void StartupProbe::InstallIfAsked(QObject* parent) {
    const QByteArray mode = qgetenv("QUORVEL_STARTUP_PROBE");
    // Any value that isn't empty turns the probe on; "exit" also makes it quit the program after
    // startup. The new object belongs to `parent`, which deletes it.
    if (!mode.isEmpty()) {
        new StartupProbe(mode == "exit", parent);
    }
}

StartupProbe::StartupProbe(bool exit_when_shown, QObject* parent)
    : QObject(parent), exit_when_shown_(exit_when_shown) {
    // Written before anything is connected, so it is the probe's first line.
    Report("pid " + QByteArray::number(static_cast<qint64>(QCoreApplication::applicationPid())));
    ConnectStartup();
    ConnectServices();
    // A filter on the application object sees the events of all objects in the main thread, before
    // the objects themselves do.
    qApp->installEventFilter(this);

    // The notifier signals when stdin has something to read, so waiting for questions never blocks
    // the event loop.
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &StartupProbe::ReadQueries);

    ticker_ = new QTimer(this);
    // A coarse timer, Qt's default, may stray by some per cent of its interval, and that would be
    // counted as lateness.
    ticker_->setTimerType(Qt::PreciseTimer);
    ticker_->setInterval(kTickMs);
    connect(ticker_, &QTimer::timeout, this, &StartupProbe::Tick);
    // Started before the ticker, so the first Tick() already has a valid clock to read.
    since_tick_.start();
    ticker_->start();
}

void StartupProbe::ConnectStartup() {
    // Without a home widget this report never comes and window_shown_ stays false; with "exit"
    // set, the editor's appearance can then still end the program.
    if (HomeWidget* home = ModuleRegistry::Get<HomeManager>()->Widget()) {
        connect(home, &HomeWidget::SnFirstShown, this, [this] {
            Report("first window shown");
            window_shown_ = true;
            QuitOnceStartedIfAsked();
        });
    }
    connect(Singleton<CreateModuleService>::Instance(), &CreateModuleService::SnEditorShown, this, [this] {
        Report("editor shown");
        if (exit_when_shown_) {
            // The zero timer puts the quit off until control is back in the event loop, so the
            // code that emitted the signal finishes first.
            QTimer::singleShot(0, [] { QuorvelApplication::QuitApplication(); });
        }
    });
    connect(Singleton<HomeModuleService>::Instance(), &HomeModuleService::SnOpenProgramWorkPath, this,
            [](const QString& path) { Report("open " + path.toUtf8()); });
    StartupSeams& seams = StartupSeams::Get();
    // The present function is copied before the member is replaced. If the wrapper called through
    // the member, it would call itself without end.
    std::function<bool()> start_engine = seams.start_audio_engine;
    // The wrapper passes the result on unchanged, so the caller sees no difference. It holds
    // `this`, so the probe must outlive the last call through the seam.
    seams.start_audio_engine = [this, start_engine] {
        const bool started = start_engine();
        Report(started ? "audio engine on " + QByteArray::fromStdString(audio::getCurrentOutputDeviceName())
                       : QByteArray("audio engine failed"));
        // A failed engine ends the program by itself, after its error box.
        engine_on_ = started;
        QuitOnceStartedIfAsked();
        return started;
    };
}

// Called after the first window shows and after the engine's start. Whichever comes second finds
// both flags set and quits; without "exit" nothing happens.
void StartupProbe::QuitOnceStartedIfAsked() {
    // The engine opens after the page's first paint: the quit waits for both.
    if (exit_when_shown_ && window_shown_ && engine_on_) {
        QTimer::singleShot(0, [] { QuorvelApplication::QuitApplication(); });
    }
}

// The connections name the probe as receiver or context, so they end when it is destroyed and no
// slot runs on a dead object.
void StartupProbe::ConnectServices() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenSuccessByNet, this, [](bool is_user_request) {
        Report(QByteArray("account refresh success is_user_request=") + (is_user_request ? "true" : "false"));
    });
    connect(bus, &ModelProvider::SnRepRefreshUserInfoWithCorvaneTokenFailByNet, this,
            [](bool is_user_request, const QString&) {
                Report(QByteArray("account refresh failure is_user_request=") + (is_user_request ? "true" : "false"));
            });
    connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, this, &StartupProbe::OnRenderingRequest);
    connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, this, &StartupProbe::OnRenderingResponse);
    connect(Singleton<QvToast>::Instance(), &QvToast::SnToastRequested, this, [](int level, const QString& text) {
        // simplified() folds line breaks into single blanks, so a toast of several lines still
        // makes one line of output.
        Report("toast " + QByteArray::number(level) + ' ' + text.simplified().toUtf8());
    });
    connect(Singleton<AudioControl>::Instance(), &AudioControl::PlayStateChanged, this,
            &StartupProbe::OnPlayRequested);

    // Connected before the undo stack is: the command is read before a merge may delete it.
    connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, this,
            [](QUndoCommand* command) { Report("edit " + command->text().toUtf8()); });
    connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::OccursChanged, this,
            [](int index) { Report("undo index " + QByteArray::number(index)); });
    connect(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern, this,
            [](const std::shared_ptr<SingTrack>& track, const std::shared_ptr<SingPattern>& pattern) {
                Report("piano pattern " + PatternPlace(track, pattern));
            });
    EditWordManager* lyrics = Singleton<EditWordManager>::Instance();
    // The mode is read from the manager when the signal arrives, so the line tells the state at
    // that moment.
    connect(lyrics, &EditWordManager::EditModeChanged, this,
            [lyrics] { Report(lyrics->IsEditMode() ? "lyric entry on" : "lyric entry off"); });

    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    connect(works, &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, this,
            [](int id, const std::shared_ptr<Work>& work) {
                // The path comes last in the line, since it may hold blanks itself; "-" stands for
                // a null work or one with no project file path.
                const QByteArray path = work != nullptr ? work->project_file_path().toUtf8() : QByteArray();
                Report("work opened " + QByteArray::number(id) + ' ' + (path.isEmpty() ? QByteArray("-") : path));
            });
    connect(works, &UserWorkCenter::SnSaveWork2FileSuccessByWorkCenter, this, [works] {
        // The id is that of the work current when the signal arrives, and the path is looked up by
        // the same id.
        const int id = works->current_work_id();
        Report("work saved " + QByteArray::number(id) + ' ' + works->GetWorkFilePath(id).toUtf8());
    });
}

// Only watches: every path returns the base class's answer, which is false, so each event goes on
// to its receiver.
bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    // Input as the windows receive it: whatever came before has been handled.
    if (watched->isWindowType()) {
        // Qt hands input to the native window object first and then sends it on to a widget as
        // another event. Reporting at the window alone gives one line for a release instead of
        // several.
        if (event->type() == QEvent::MouseButtonRelease) {
            Report("pointer released");
        } else if (event->type() == QEvent::KeyRelease) {
            Report("key released");
        }
        return QObject::eventFilter(watched, event);
    }
    // Child widgets get activation events along with their window, so isWindow() is needed to keep
    // this to one line per window.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        Report((event->type() == QEvent::WindowActivate ? "window activated " : "window deactivated ") +
               NameOf(watched) + ' ' + watched->metaObject()->className());
    }
    // The login dialog sets its first QR state before it shows, once its parts exist.
    if (event->type() == QEvent::ChildAdded) {
        // ChildAdded goes to the parent, so `watched` is the object that gains a part, possibly
        // the login dialog itself.
        WatchLogin(watched);
    }
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Child widgets get Show and Hide as well; only top-level ones are reported and searched.
        if (widget->isWindow()) {
            const bool shown = event->type() == QEvent::Show;
            Report((shown ? "window shown " : "window hidden ") + NameOf(widget) + ' ' +
                   widget->metaObject()->className());
            // A window may be shown many times. Each Watch method marks what it has connected and
            // skips it later; otherwise every new show would add another copy of each report.
            if (shown) {
                WatchDialog(widget);
                WatchRoll(widget);
                WatchMaterials(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::WatchDialog(QWidget* window) {
    auto* export_dialog = qobject_cast<ExportAudioSettingDialog*>(window);
    // The mark is a property of the dialog and goes with it, so a new dialog starts unmarked even
    // if it lands at the same address.
    if (export_dialog == nullptr || export_dialog->property("quorvel_probe_watched").toBool()) {
        return;
    }
    export_dialog->setProperty("quorvel_probe_watched", true);
    // Accepted only once every file is written, clipped and tagged.
    connect(export_dialog, &QDialog::finished, this, [export_dialog](int result) {
        if (result != QDialog::Accepted) {
            return;
        }
        // The lists are read from the dialog while it is still finishing, so nothing has to be
        // kept of it afterwards.
        Report("export clip " + export_dialog->tag_audio_path().toUtf8());
        for (const std::string& path : export_dialog->exported_files()) {
            Report("export file " + QByteArray::fromStdString(path));
        }
        // The number of files varies, so this closing line tells the driver that the list is
        // complete.
        Report("export end");
    });
}

void StartupProbe::WatchLogin(QObject* object) {
    // While the base constructors run, the object is not yet a LoginDialog and the cast gives
    // null. It succeeds from the first child added in the dialog's own constructor, early enough
    // for the first state.
    auto* login = qobject_cast<LoginDialog*>(object);
    if (login == nullptr || login->property("quorvel_probe_watched").toBool()) {
        return;
    }
    login->setProperty("quorvel_probe_watched", true);
    connect(login, &LoginDialog::SnQrStateChanged, this,
            [](int state) { Report("qr state " + QByteArray::number(state)); });
}

void StartupProbe::WatchRoll(QWidget* window) {
    // The search goes through all levels below the window. A window without a roll is left
    // unmarked and searched again at its next show.
    auto* view = window->findChild<PianoWidget*>();
    if (view == nullptr || view->property("quorvel_probe_watched").toBool()) {
        return;
    }
    view->setProperty("quorvel_probe_watched", true);
    // What lies where in the roll changes with its scrolling.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [] { Report("roll scrolled"); });
}

void StartupProbe::WatchMaterials(QWidget* window) {
    auto* panel = window->findChild<MaterialLibWidget*>();
    // A panel whose player doesn't exist yet is not marked either, so the next show of the window
    // tries again.
    if (panel == nullptr || panel->player() == nullptr || panel->property("quorvel_probe_watched").toBool()) {
        return;
    }
    panel->setProperty("quorvel_probe_watched", true);
    QMediaPlayer* player = panel->player();
    // Both lambdas outlive this function and need the same flag, hence the shared pointer. It
    // limits the position changes, which come many times a second, to one "playing" line per
    // playback.
    auto reported = std::make_shared<bool>(false);
    // Playing only once the position moves: the player also says "playing" for a file it then fails on.
    connect(player, &QMediaPlayer::positionChanged, this, [player, reported](qint64 position) {
        if (!*reported && position > 0 && player->playbackState() == QMediaPlayer::PlayingState) {
            *reported = true;
            Report("material preview playing " + QFileInfo(player->source().toLocalFile()).fileName().toUtf8());
        }
    });
    connect(player, &QMediaPlayer::playbackStateChanged, this, [reported](QMediaPlayer::PlaybackState state) {
        // Only a stop clears the flag. A pause leaves it set, so going on after a pause makes no
        // second "playing" line.
        if (state == QMediaPlayer::StoppedState) {
            *reported = false;
            Report("material preview stopped");
        }
    });
}

void StartupProbe::ReadQueries() {
    char buffer[4096];
    // One read per signal: data is known to be waiting, so this doesn't block, and whatever is
    // left over triggers the notifier again.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is the end of the input and a negative count a failed read. Either way the notifier
    // goes off, since at the end of input it would otherwise fire without pause.
    if (count <= 0) {
        // The driver closed its end: nothing more will be asked.
        input_->setEnabled(false);
        return;
    }
    // A read can end in the middle of a line. After "7 popup\n8 te" the first question is answered
    // and "8 te" waits here for the rest.
    pending_input_.append(buffer, static_cast<qsizetype>(count));
    qsizetype end;
    while ((end = pending_input_.indexOf('\n')) >= 0) {
        // trimmed() also removes a '\r' before the line break, along with blanks at both ends, so
        // a name can't be asked for with blanks around it.
        const QByteArray line = pending_input_.left(end).trimmed();
        pending_input_.remove(0, end + 1);
        const qsizetype space = line.indexOf(' ');
        // The first word is the driver's id and the rest the question: "7 popup" with no menu open
        // gives "answer 7 none". An empty line, or one with an id alone, gets no answer.
        if (space <= 0) {
            continue;
        }
        Report("answer " + line.left(space) + ' ' + Answer(line.mid(space + 1)));
    }
}

// Questions by name or text keep the rest of the line whole, so "text Save as" looks for "Save
// as". An unknown kind or malformed numbers give "none", the same as a thing that isn't there, so
// a driver waiting on its id always gets a line.
QByteArray StartupProbe::Answer(const QByteArray& query) {
    const qsizetype space = query.indexOf(' ');
    // A query of one word has no space: left(-1) would give nothing here.
    const QByteArray kind = space < 0 ? query : query.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : query.mid(space + 1);
    // Splitting an empty rest gives one empty entry, so "mark" alone passes the count of 1 and
    // fails in toInt(). Two blanks between numbers give three entries and so "none".
    const QList<QByteArray> numbers = rest.split(' ');
    if (kind == "widget") {
        return WidgetAnswer(QString::fromUtf8(rest));
    }
    if (kind == "text") {
        return TextAnswer(QString::fromUtf8(rest));
    }
    if (kind == "window") {
        return WindowAnswer(QString::fromUtf8(rest));
    }
    if (kind == "popup") {
        return PopupAnswer();
    }
    if (kind == "card") {
        return CardAnswer(rest);
    }
    if (kind == "lane") {
        return LaneAnswer(QString::fromUtf8(rest));
    }
    if (kind == "mark" && numbers.size() == 1) {
        bool ok = false;
        const int mark = numbers.at(0).toInt(&ok);
        return ok ? MarkAnswer(mark) : QByteArrayLiteral("none");
    }
    if (kind == "track" && numbers.size() == 1) {
        bool ok = false;
        const int track = numbers.at(0).toInt(&ok);
        return ok ? TrackAnswer(track) : QByteArrayLiteral("none");
    }
    if ((kind == "pattern" || kind == "roll") && numbers.size() == 2) {
        bool first_ok = false;
        bool second_ok = false;
        const int first = numbers.at(0).toInt(&first_ok);
        const int second = numbers.at(1).toInt(&second_ok);
        if (first_ok && second_ok) {
            // The numbers are track and pattern index for "pattern", tick and key for "roll".
            return kind == "pattern" ? PatternAnswer(first, second) : RollAnswer(first, second);
        }
    }
    return QByteArrayLiteral("none");
}

void StartupProbe::Tick() {
    // The real time since the last tick less the planned interval: a gap of 13.2 ms is 3.2 ms
    // late.
    const double delay = since_tick_.nsecsElapsed() / 1e6 - kTickMs;
    // Restarted at once, so the time this method itself takes counts towards the next gap.
    since_tick_.restart();
    if (measuring_) {
        // A tick that comes early would give a negative value; it counts as on time.
        delays_.push_back(std::max(0.0, delay));
    }
    AudioControl* control = Singleton<AudioControl>::Instance();
    const bool playing = control->IsEnginePlaying();
    const QByteArray position = QByteArray::number(control->play_pos(), 'f', 3);
    // Reports the change only, not the state on each tick. A start at 12.7 s stores second 12, so
    // the next line comes when 13 s is reached.
    if (playing != engine_playing_) {
        engine_playing_ = playing;
        reported_second_ = static_cast<int>(control->play_pos());
        Report((playing ? "playback started at " : "playback stopped at ") + position);
    } else if (playing && static_cast<int>(control->play_pos()) > reported_second_) {
        // Storing the new second keeps the other ticks within it silent. A jump from 13 to 17
        // makes one line, for 17; after a jump back, nothing is reported until the position passes
        // the stored second.
        reported_second_ = static_cast<int>(control->play_pos());
        Report("playback at " + QByteArray::number(reported_second_) + " s");
    }
}

void StartupProbe::OnPlayRequested(bool play) {
    Report(play ? "play requested" : "pause requested");
    // Measures once per run: neither a play request during the measurement nor one after it starts
    // another, so the figures belong to the first playback.
    if (play && !measured_ && !measuring_) {
        measuring_ = true;
        delays_.clear();
    }
}

void StartupProbe::OnRenderingRequest(const WorkRenderingRequestEvent& event) {
    Report("rendering request " + QByteArray::number(event.type));
}

void StartupProbe::OnRenderingResponse(const WorkRenderingResponseEvent& event) {
    Report("rendering response " + QByteArray::number(event.type));
    // Other response types leave the measurement running, and with no measurement under way a done
    // or failed response is only reported.
    if (measuring_ && (event.type == kSingingDoneResponse || event.type == kFailedResponse)) {
        ReportLateness();
    }
}

void StartupProbe::ReportLateness() {
    // The flags change first to last: Tick() stops collecting, and measured_ keeps a later play
    // request from starting again.
    measuring_ = false;
    measured_ = true;
    // On an empty list max_element() returns the end, which must not be dereferenced; that happens
    // when the response comes before the first tick.
    const double max = delays_.empty() ? 0.0 : *std::max_element(delays_.begin(), delays_.end());
    Report("lateness p95 " + QByteArray::number(Percentile95(delays_), 'f', 1) + " ms max " +
           QByteArray::number(max, 'f', 1) + " ms over " + QByteArray::number(static_cast<qint64>(delays_.size())) +
           " ticks");
}

// Takes the nearest rank, so the result is a delay that was really measured, not a blend of two.
// The list is passed by value because it gets sorted, and delays_ keeps its order.
double StartupProbe::Percentile95(std::vector<double> delays) {
    if (delays.empty()) {
        return 0.0;
    }
    std::sort(delays.begin(), delays.end());
    // The rank counts from 1: for 50 delays ceil(47.5) = 48, the entry at index 47; for 3 delays
    // ceil(2.85) = 3, the largest.
    const auto rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(delays.size())));
    // The rank is unsigned, so the lower limit of 1 keeps the subtraction from wrapping round to a
    // huge index.
    return delays.at(std::max<size_t>(rank, 1) - 1);
}

}  // namespace quorvel
