#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>

#include "models/database/user_work_info.h"

class QCheckBox;
class QLabel;

namespace quorvel {

class ElidedLabelText;
class RenameLineEdit;

// One row of the recent works: check box, name, singers, duration and when it
// was last modified, with an in-place name editor over the name.
class ItemUserWorkListWidget : public QWidget {
    Q_OBJECT
public:
    // `now` is when the list is built; the relative time is not refreshed later.
    ItemUserWorkListWidget(const std::shared_ptr<UserWorkInfo>& info, const QDateTime& now, QWidget* parent);

    int work_id() const { return info_->id; }
    QString project_path() const { return info_->path; }
    const std::shared_ptr<UserWorkInfo>& work() const { return info_; }
    bool IsChecked() const;
    void SetChecked(bool checked);

    void SetName(const QString& path);
    void SetSingers(const QStringList& singers);
    void SetDuration(int seconds);
    void SetLastModified(const QString& text);
    QString name_text() const;
    QString singers_text() const;
    QString duration_text() const;
    QString last_modified_text() const { return last_modified_; }
    QCheckBox* check_box() const { return item_proj_cb_; }
    RenameLineEdit* rename_editor();

    void StartRename();

signals:
    void SnOnItemChecked();
    void SnOnRenameEditFinished(int id, QString result_text);

public slots:
    void SlOnEditingFinished();
    void SlOnCheckStateChanged(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<UserWorkInfo> info_;
    QString last_modified_;
    QCheckBox* item_proj_cb_ = nullptr;
    QLabel* item_proj_name_lb_ = nullptr;
    QLabel* item_proj_singers_lb_ = nullptr;
    QLabel* item_proj_dur_lb_ = nullptr;
    QLabel* item_proj_lst_mdf_time_lb_ = nullptr;
    // A long name or singer list is shortened to its column, whole in these.
    ElidedLabelText* name_text_ = nullptr;
    ElidedLabelText* singers_text_ = nullptr;
    RenameLineEdit* rename_edit_ = nullptr;
    // From StartRename until the edit ends one way or another (Return, focus
    // loss, Escape), so the end is reported exactly once.
    bool renaming_ = false;
};

}  // namespace quorvel
