#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QLabel;

namespace quorvel {

// The start page as far as start-up needs it: a window that takes a project path
// handed in from outside and, at its first show, enters the editor with it (or
// with a new work).
class HomeWidget : public QWidget {
    Q_OBJECT
public:
    HomeWidget();

    const QString& PendingWorkPath() const { return pending_path_; }

    // Leaves the start page for the editor window, which opens the work.
    void JumpToCreation(int type, int work_id, const QString& path);

signals:
    // Emitted once, from the first show event.
    void SnFirstShown();

public slots:
    void SlOpenProgramWorkPath(QString path);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* status_ = nullptr;
    QString pending_path_;
    bool shown_ = false;
};

}  // namespace quorvel
