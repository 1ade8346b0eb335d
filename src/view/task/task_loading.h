#pragma once

#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace quorvel {

class TaskLayout;
class TaskModel;

// The round button of the task centre: visible while jobs exist, a white arc
// turning while one of them runs; a click toggles the list popup at the pointer.
class TaskLoading : public QWidget {
    Q_OBJECT
public:
    explicit TaskLoading(QWidget* parent);
    ~TaskLoading() override;

    void AddTask(const std::shared_ptr<TaskModel>& task);
    QSize sizeHint() const override;

    TaskLayout* task_layout() const { return layout_; }
    bool spinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnTaskUiChanged(bool is_show, bool is_anim);

    int start_angle_ = 30;
    QVariantAnimation* animation_ = nullptr;
    bool hovered_ = false;
    TaskLayout* layout_ = nullptr;
};

}  // namespace quorvel
