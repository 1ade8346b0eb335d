/*
 * Divides the list of works into a view that displays and a presenter that acts, with existing
 * works named by id between them. The presenter changes files and records first, then tells the
 * view what became of them.
 */
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "models/database/user_work_info.h"
#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel::UserWorkWidgetContract {

class ViewInterface : public BaseViewInterface {
public:
    virtual void AddWork(const std::shared_ptr<UserWorkInfo>& work) = 0;
    virtual void ShowWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) = 0;
    // Has to follow ShowWorks and AddWork, which append works in the order given.
    virtual void SortWorks() = 0;
    virtual void UpdateWorkName(int id, const QString& path) = 0;
    virtual void RemoveWorks(const QList<int>& ids) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;

    virtual void RenameWork(int id, const QString& new_name) = 0;
    // Without `delete_local_files` just the records and rows go, and the files stay on disk.
    virtual void DeleteWorks(const QList<int>& ids, bool delete_local_files) = 0;
    virtual void ExploreWork(int id) = 0;
};

}  // namespace quorvel::UserWorkWidgetContract
