#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

#include <memory>

class QListWidgetItem;

namespace quorvel {

class TaskItem;
class TaskModel;
class Ui_TaskLayout;

// The popup list "后台任务": one row per server job, newest on top. It refuses a
// second job for the same file content and tells the tool button after every
// change whether it shows and whether it spins.
class TaskLayout : public QWidget {
    Q_OBJECT
public:
    explicit TaskLayout(QWidget* parent);
    ~TaskLayout() override;

    // Takes jobs one after another: each file's MD5 is read off the GUI thread,
    // then the job is refused when a row has the same content, else added on top.
    void AddTask(const std::shared_ptr<TaskModel>& task);
    // Whether jobs wait for their file to be read.
    bool adding() const { return !pending_.isEmpty(); }
    bool CheckTask(const QString& path) const;
    void UpdateTask(TaskItem* row, bool add);

    const QList<TaskItem*>& rows() const { return rows_; }
    // The row shown at `index` of the list, for tests.
    TaskItem* RowAt(int index) const;

signals:
    void TaskUiChanged(bool is_show, bool is_anim);

protected:
    bool event(QEvent* event) override;

private:
    void AddNext();
    void AddChecked(const std::shared_ptr<TaskModel>& task, const QString& hash);
    bool HasHash(const QString& hash) const;
    static void Refuse();

    std::unique_ptr<Ui_TaskLayout> ui_;
    QList<std::shared_ptr<TaskModel>> pending_;
    QList<TaskItem*> rows_;
    QMap<TaskItem*, QListWidgetItem*> items_;
};

}  // namespace quorvel
