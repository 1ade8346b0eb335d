// On an X display: a menu bar's sub-menu made by AddLateFilledMenu is opened
// while it holds nothing, filled, and opened again. Exit 0 once the X server
// shows its window (viewable); 1 when it never does, though Qt takes it as shown.
#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include "view/common/late_filled_menu.h"

namespace {

constexpr int kWaitMs = 15000;

// Opens `file` at the bar and moves into `later` by the keys.
bool OpenThrough(QMainWindow& window, QMenu* file, QMenu* later) {
    file->popup(window.menuBar()->mapToGlobal(QPoint(0, window.menuBar()->height())));
    if (!QTest::qWaitFor([&] { return file->isVisible(); }, kWaitMs)) {
        return false;
    }
    file->setActiveAction(later->menuAction());
    QTest::keyClick(file, Qt::Key_Right);
    return QTest::qWaitFor([&] { return later->isVisible(); }, kWaitMs);
}

bool ServerShows(const QWidget* menu) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(menu->winId())});
    return info.waitForFinished(kWaitMs) && info.readAllStandardOutput().contains("Map State: IsViewable");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(QStringLiteral("新建"));
    QMenu* later = quorvel::AddLateFilledMenu(file, QStringLiteral("最近打开"));
    file->addAction(QStringLiteral("保存"));
    window.resize(640, 480);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, kWaitMs) || !OpenThrough(window, file, later)) {
        std::puts("the empty sub-menu never opened");
        return 2;
    }
    later->hide();
    file->hide();
    later->addAction(QStringLiteral("一号"));
    if (!OpenThrough(window, file, later)) {
        std::puts("the filled sub-menu never opened");
        return 2;
    }
    const QDeadlineTimer deadline(kWaitMs);
    while (!ServerShows(later)) {
        if (deadline.hasExpired()) {
            std::puts("not viewable");
            return 1;
        }
        QTest::qWait(50);
    }
    std::puts("viewable");
    return 0;
}
