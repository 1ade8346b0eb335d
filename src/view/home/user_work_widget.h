#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

#include "models/service/work_open_type.h"
#include "view/home/user_work_widget_contract.h"
#include "view/home/works_list_frame.h"

class QCheckBox;
class QLabel;
class QListWidgetItem;

namespace quorvel {

class ItemUserWorkListWidget;
class UserWorkWidgetPresenter;

// The recent works: one row per listed work, newest first. A click opens the
// work; the context menu renames, deletes or shows the file; the select-all box
// turns row clicks into ticks for deleting several works at once.
class UserWorkWidget : public WorksListFrame, public UserWorkWidgetContract::ViewInterface {
    Q_OBJECT
public:
    static const QString& WelcomeText();

    explicit UserWorkWidget(QWidget* parent = nullptr);
    ~UserWorkWidget() override;

    void InitView() override;
    void InitData() override;
    void AddWork(const std::shared_ptr<UserWorkInfo>& work) override;
    void ShowWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) override;
    void SortWorks() override;
    void UpdateWorkName(int id, const QString& path) override;
    void RemoveWorks(const QList<int>& ids) override;

    void FilterWorks(const QString& text);

    QCheckBox* select_all_box() const { return all_check_cb_; }
    ItemUserWorkListWidget* RowAt(int row) const;
    bool IsRenaming() const { return renaming_; }

signals:
    void SlNotifyUserWorksCountChange(int count);
    void SlJumpCreation(quorvel::WorkOpenType type, int work_id, QString path);

public slots:
    void OnItemClicked(QListWidgetItem* item);
    void OnItemChecked();
    void OnShowContextMenu(QPoint pos);
    void OnRenameWorkAction();
    void OnDeleteWorksAction();
    void OnDetailExploreAction();
    void OnRenameWorkFinish(int id, QString new_name);

private:
    using Entry = WorksListEntry<UserWorkInfo>;
    // Where a row keeps the time it was listed at, for its relative time.
    static constexpr int kAddedRole = Qt::UserRole + 1;

    Entry* EntryAt(int row) const;
    QWidget* MakeRow(WorksListRow* entry);
    void AppendRow(const std::shared_ptr<UserWorkInfo>& work, const QDateTime& now);
    void SetAllChecked(bool checked);
    ItemUserWorkListWidget* RowOf(QListWidgetItem* item) const;
    ItemUserWorkListWidget* CurrentRow() const;
    // The list item of the work `id`, or none.
    QListWidgetItem* ItemOfWork(int id) const;
    bool IsMultiSelecting() const;

    UserWorkWidgetPresenter* presenter_ = nullptr;
    QCheckBox* all_check_cb_ = nullptr;
    QLabel* empty_label_ = nullptr;
    QString filter_text_;
    bool renaming_ = false;
};

}  // namespace quorvel
