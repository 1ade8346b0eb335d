#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "models/resource/template_work_info.h"

class QLabel;

namespace quorvel {

class ElidedLabelText;

// One row of the template works: name (its folder's), singers, duration, styles.
class ItemTemplateWorkListWidget : public QWidget {
    Q_OBJECT
public:
    ItemTemplateWorkListWidget(const std::shared_ptr<TemplateWorkInfo>& info, QWidget* parent);

    const std::shared_ptr<TemplateWorkInfo>& work() const { return info_; }
    QString project_path() const { return info_->path; }
    QString name_text() const;
    QString singers_text() const;
    QString duration_text() const;
    QString styles_text() const;

private:
    std::shared_ptr<TemplateWorkInfo> info_;
    QLabel* item_proj_name_lb_ = nullptr;
    QLabel* item_proj_singers_lb_ = nullptr;
    QLabel* item_proj_dur_lb_ = nullptr;
    QLabel* item_proj_key_points_lb_ = nullptr;
    // Long texts are shortened to their columns, whole in these.
    ElidedLabelText* name_text_ = nullptr;
    ElidedLabelText* singers_text_ = nullptr;
    ElidedLabelText* styles_text_ = nullptr;
};

}  // namespace quorvel
