#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <vector>

class QSocketNotifier;
class QTimer;
class QWidget;

namespace quorvel {

struct WorkRenderingRequestEvent;
struct WorkRenderingResponseEvent;

// QUORVEL_STARTUP_PROBE (off unless set): lets a program outside drive the
// editor as a person would. It reports milestones on standard output, one
// "quorvel: …" line each: windows shown, hidden, activated and
// deactivated, pointer and key
// releases as the windows receive them, the account refresh's answer,
// toasts, the login dialog's QR states, rendering requests and responses,
// playback started and stopped (with the position each whole second), the
// material library's preview playing (once its position moves) and stopped, works
// opened and saved, the export's end, edits pushed and the undo index, the pattern the piano roll
// shows, lyric entry on and off, the roll's scrolling, and the GUI thread's
// event-loop lateness from the first play to the end of that rendering. On standard input it
// answers "ID QUERY" lines with global rectangles, "quorvel: answer ID X Y W H"
// (or "… none"):
//   widget NAME        the visible widget of that object name
//   text TEXT          a visible button, an entry of an open menu or the menu bar, a
//                      label or a field, by its text
//   pattern T I        pattern I of track T in the track view
//   card CLASS         a shown window of that class (a painted guide card)
//   window NAME        a shown top-level window of that object or class name,
//                      its X window id after the rectangle
//   track T            the row of track T in the track view
//   lane NAME          the start of a control lane ("tempo", "beat", "mark")
//   mark I             the first 40 px of mark I's tag in the mark lane
//   roll TICK KEY      the cell of (song tick, key) in the piano roll, as a
//                      1×1 rectangle followed by "in", "above" or "below"
//   popup              the pop-up holding the keys (an open menu), its class
//                      after the rectangle
// No token or key ever reaches these lines. "=exit" also quits once the start
// page shows and the audio engine is on (the start-up benchmark).
class StartupProbe : public QObject {
    Q_OBJECT
public:
    // Reads QUORVEL_STARTUP_PROBE; installs the probe (child of `parent`) when set.
    // Called once the providers and the audio facade exist, before the start page.
    static void InstallIfAsked(QObject* parent);

    // The answer to one query (the line without its id): "X Y W H[ NOTE]", or "none".
    static QByteArray Answer(const QByteArray& query);

    // Of the delays, in ms: the nearest-rank 95th percentile.
    static double Percentile95(std::vector<double> delays);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit StartupProbe(bool exit_when_shown, QObject* parent);

    void ConnectStartup();
    void QuitOnceStartedIfAsked();
    void ConnectServices();
    void WatchDialog(QWidget* window);
    void WatchRoll(QWidget* window);
    void WatchMaterials(QWidget* window);
    void WatchLogin(QObject* object);
    void ReadQueries();
    void Tick();
    void OnRenderingRequest(const WorkRenderingRequestEvent& event);
    void OnRenderingResponse(const WorkRenderingResponseEvent& event);
    void OnPlayRequested(bool play);
    void ReportLateness();

    bool exit_when_shown_;
    bool window_shown_ = false;
    bool engine_on_ = false;
    QSocketNotifier* input_ = nullptr;
    QByteArray pending_input_;
    // Every 10 ms: follows the engine's transport and measures how late the
    // GUI thread's event loop serves a timer.
    QTimer* ticker_ = nullptr;
    QElapsedTimer since_tick_;
    bool measuring_ = false;
    bool measured_ = false;
    std::vector<double> delays_;
    bool engine_playing_ = false;
    int reported_second_ = -1;
};

}  // namespace quorvel
