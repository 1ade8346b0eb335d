#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/home/user_work_widget_contract.h"

namespace quorvel {

// Keeps the recent-works list in step with the work centre and carries out
// rename, delete and show-in-file-manager.
class UserWorkWidgetPresenter : public UserWorkWidgetContract::PresenterInterface {
    Q_OBJECT
public:
    explicit UserWorkWidgetPresenter(UserWorkWidgetContract::ViewInterface* view);

    void LoadData() override;
    void InitSn() override;
    void RenameWork(int id, const QString& new_name) override;
    void DeleteWorks(const QList<int>& ids, bool delete_local_files) override;
    void ExploreWork(int id) override;

public slots:
    void SlLoadUserWorkSuccess(QList<std::shared_ptr<quorvel::UserWorkInfo>> user_work_list);
    void SlAddNewWork(int int_work_id, std::shared_ptr<quorvel::UserWorkInfo> new_work);
    void SlModifyTimeChanged();

private:
    // Renames the project file (and its own folder) to `new_name`; the new file
    // path, or an empty text after the failure toast.
    QString RenameProjectFiles(const QString& path, const QString& new_name);
    // Keeps the other records true to the files after the work `id` became
    // `new_file`: those in its moved folder follow it, and one that named the
    // new place of a file gives way.
    void FollowRename(int id, const QString& old_folder, const QString& new_file);
    void Fail(const QString& text);

    UserWorkWidgetContract::ViewInterface* view_;
};

}  // namespace quorvel
