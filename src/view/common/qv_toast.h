#pragma once

#include <QFontMetrics>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

#include "view/common/app_exit_release.h"

class QPropertyAnimation;
class QTimer;
namespace quorvel {

class Ui_QvToast;

// The levels of a toast message; each picks its icon.
enum ToastLevel : int { kToastSuccess = 0, kToastInfo = 1, kToastSuccessAlt = 2, kToastError = 3 };

// The program's one message bubble (Singleton<QvToast>): shows a short text with
// a level icon near the lower middle of the main window, fades out after a time
// that grows with the text, then shows the next waiting message. A message whose
// text already waits or is on screen is dropped, so a burst of equal failures
// shows once.
class QvToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTextWidth = 480;
    static constexpr int kFadeMs = 200;

    QvToast();
    ~QvToast() override;

    void Show(int level, const QString& text);
    // Shutdown: no timer, no animation, window closed.
    void Release();

    // How long a cleaned text of this many UTF-16 units stays on screen.
    static int DisplayMs(int length);

    bool IsShowing() const { return showing_; }
    int QueuedCount() const { return static_cast<int>(queue_.size()); }

signals:
    void releaseAnim();
    // Every message asked for, shown now, queued or dropped as a repeat.
    void SnToastRequested(int level, QString text);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void dismiss();

private:
    void BuildOnce();
    void Display(int level, const QString& text);
    // A 200 ms opacity fade that releaseAnim stops; deleted when it ends.
    QPropertyAnimation* StartFade(double from, double to);
    void FadeIn();
    void KeepAbove(QWidget* window);
    void ShowNext();
    void OnCloseClicked();
    QPixmap IconOf(int level) const;

    std::unique_ptr<Ui_QvToast> ui_;
    QTimer* display_timer_ = nullptr;
    QList<QPair<int, QString>> queue_;
    QPixmap info_icon_;
    QPixmap success_icon_;
    QPixmap error_icon_;
    std::unique_ptr<QFontMetrics> measuring_metrics_;
    bool showing_ = false;
    int max_text_width_ = kMaxTextWidth;
    AppExitRelease exit_release_{[this] { Release(); }};
};

}  // namespace quorvel
