/*
 * Keeps the popup's rows and lets jobs in one at a time. A new job waits in pending_ while its
 * file is hashed, then is refused or becomes a TaskItem that starts at once. The rows' signals all
 * end in UpdateTask, which keeps rows_, items_ and the visible list in step and reports the new
 * state through TaskUiChanged.
 */
#include "view/task/task_layout.h"

#include <QEvent>
#include <QFileInfo>
#include <QListWidgetItem>

#include <algorithm>

#include "ui_task_layout.h"
#include "util/file_util.h"
#include "view/common/dialog_seams.h"
#include "view/common/popup_key_holder.h"
#include "view/common/qv_toast.h"
#include "view/task/task_item.h"
#include "view/task/task_results.h"

namespace quorvel {

TaskLayout::TaskLayout(QWidget* parent) : QWidget(parent, Qt::Popup), ui_(std::make_unique<Ui_TaskLayout>()) {
    ui_->setupUi(this);
}

TaskLayout::~TaskLayout() = default;

bool TaskLayout::event(QEvent* event) {
    // The open list holds the keys: Space presses its focused button instead of
    // starting playback behind it, and 0 does not start a recording.
    return HoldKeyFromShortcuts(event) || QWidget::event(event);
}

// Counts in display order, the reverse of rows_: with three rows, index 0 is the one added last.
TaskItem* TaskLayout::RowAt(int index) const {
    return qobject_cast<TaskItem*>(ui_->task_list_->itemWidget(ui_->task_list_->item(index)));
}

bool TaskLayout::HasHash(const QString& hash) const {
    return std::any_of(rows_.begin(), rows_.end(), [&hash](const TaskItem* row) { return row->hash() == hash; });
}

// Hashes the file on the calling thread, and only when there are rows to compare with. Jobs still
// in pending_ are not considered.
bool TaskLayout::CheckTask(const QString& path) const {
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    return rows_.isEmpty() || !HasHash(FileUtil::FileMd5(path));
}

void TaskLayout::Refuse() {
    if (const auto& toast = DialogSeams::Get().toast) {
        toast(kToastError, QStringLiteral("添加失败：任务已存在"));
    }
}

void TaskLayout::AddTask(const std::shared_ptr<TaskModel>& task) {
    if (!QFileInfo(task->source_path()).isFile()) {
        Refuse();
        return;
    }
    pending_.append(task);
    // A size of 1 means no file is being read, so the chain has to be started; otherwise the
    // running callback gets to this job by itself.
    if (pending_.size() == 1) {
        AddNext();
    }
}

void TaskLayout::AddNext() {
    if (pending_.isEmpty()) {
        return;
    }
    // The job stays at the front while its file is read, which keeps adding() true and stops
    // AddTask from starting a second read.
    const std::shared_ptr<TaskModel> task = pending_.first();
    FileMd5OffThread(this, task->source_path(), [this, task](const QString& hash) {
        pending_.removeFirst();
        // Reading one by one makes this check reliable: of two queued copies of a file, the first
        // is already a row when the second is compared. An empty hash is refused as well.
        if (hash.isEmpty() || HasHash(hash)) {
            Refuse();
        } else {
            AddChecked(task, hash);
        }
        AddNext();
    });
}

void TaskLayout::AddChecked(const std::shared_ptr<TaskModel>& task, const QString& hash) {
    auto* item = new QListWidgetItem();
    auto* row = new TaskItem(task, ui_->task_list_);
    connect(row, &TaskItem::TaskCancel, this, [this](TaskItem* cancelled) { UpdateTask(cancelled, false); });
    connect(row, &TaskItem::TaskSuccess, this, [this] { UpdateTask(nullptr, false); });
    connect(row, &TaskItem::TaskFail, this, [this] { UpdateTask(nullptr, false); });
    connect(row, &TaskItem::TaskRestart, this, [this] { UpdateTask(nullptr, false); });
    item->setSizeHint(row->size());
    ui_->task_list_->insertItem(0, item);
    ui_->task_list_->setItemWidget(item, row);
    // Started after the signals are connected and before UpdateTask, so the row already counts as
    // running in the first report.
    row->Start(task->source_path(), hash);
    items_.insert(row, item);
    UpdateTask(row, true);
    ui_->task_list_->updateGeometry();
}

// With add the row is entered, without it the row is removed, and a null row only has the totals
// worked out again after a row's state changed.
void TaskLayout::UpdateTask(TaskItem* row, bool add) {
    if (row != nullptr && add) {
        rows_.append(row);
        if (const auto& toast = DialogSeams::Get().toast) {
            toast(0, QStringLiteral("添加任务成功：") + row->task()->source_path());
        }
    } else if (row != nullptr) {
        rows_.removeOne(row);
        // take also clears the map entry, so a repeated cancel of the same row finds no item to
        // delete.
        if (QListWidgetItem* item = items_.take(row)) {
            // The view deletes the row later: it may still be running the handler that emitted.
            ui_->task_list_->removeItemWidget(item);
            delete item;
        }
    }
    if (row != nullptr) {
        ui_->task_list_->updateGeometry();
        ui_->task_list_->update();
    }
    // Failed rows keep the button visible but do not make it spin.
    const bool any_running = std::any_of(rows_.begin(), rows_.end(), [](const TaskItem* r) { return r->running(); });
    emit TaskUiChanged(!rows_.isEmpty(), any_running);
}

}  // namespace quorvel
