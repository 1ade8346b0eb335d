#pragma once

#include <QList>

#include <memory>

#include "view/create/create_main_contract.h"

namespace quorvel {

// Listens to the work centre, the editor and undo hubs and the resource provider
// for the editor window: keeps the unsaved-edits flag, filters the recent works
// and calls the window's view operations. No widgets, no file work.
class CreateMainPresenter : public CreateMainContract::PresenterInterface {
    Q_OBJECT
public:
    explicit CreateMainPresenter(CreateMainContract::ViewInterface* view);
    ~CreateMainPresenter() override;

    void LoadData() override;
    void InitSn() override;

    bool is_modified() const override { return is_modified_; }
    void set_modified(bool modified) override { is_modified_ = modified; }

public slots:
    void SlLoadUserWorkInfosSuccess(QList<std::shared_ptr<quorvel::UserWorkInfo>> user_work_list);
    void SlAddNewWorkInfo(int int_work_id, std::shared_ptr<quorvel::UserWorkInfo> new_work);

private:
    // The open work's file path; null when no work is open.
    QString CurrentWorkPath() const;

    CreateMainContract::ViewInterface* view_;
    bool is_modified_ = false;
    // The open under way is a crash restore.
    bool restoring_ = false;
};

}  // namespace quorvel
