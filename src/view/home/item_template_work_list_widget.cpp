/*
 * Builds one fixed-size template row from its work info. The four labels are placed in the columns
 * of WorksListFrame first and filled afterwards, so the long texts are fitted to labels already in
 * position. The texts are set once, in the constructor, and a later change to the shared info does
 * not reach the labels.
 */
#include "view/home/item_template_work_list_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "view/common/elided_label_text.h"
#include "view/common/work_texts.h"
#include "view/home/works_list_frame.h"

namespace quorvel {

// The info is read without a check and must not be null.
ItemTemplateWorkListWidget::ItemTemplateWorkListWidget(const std::shared_ptr<TemplateWorkInfo>& info, QWidget* parent)
    : QWidget(parent), info_(info) {
    constexpr int kHeight = 20;
    setFixedSize(550, kHeight);
    auto label = [this](const char* name, const QString& text) { return WorksListFrame::RowLabel(this, name, text); };
    item_proj_name_lb_ = label("item_proj_name_lb_", QString());
    item_proj_singers_lb_ = label("item_proj_singers_lb_", QString());
    item_proj_dur_lb_ = label("item_proj_dur_lb_", FormatDuration(info_->duration));
    item_proj_key_points_lb_ = label("item_proj_key_points_lb_", QString());
    WorksListFrame::PlaceColumns({item_proj_name_lb_, item_proj_singers_lb_, item_proj_dur_lb_, item_proj_key_points_lb_},
                                 kHeight);
    const auto fitted = [](QLabel* label, const QString& text) {
        auto* fit = new ElidedLabelText(label, Qt::ElideRight);
        fit->SetText(text);
        return fit;
    };
    // The name is that of the folder holding the file: "/t/Song/a.x" has the absolute path
    // "/t/Song", whose last part is "Song".
    name_text_ = fitted(item_proj_name_lb_, QFileInfo(QFileInfo(info_->path).absolutePath()).fileName());
    singers_text_ = fitted(item_proj_singers_lb_, SingersText(info_->singers));
    styles_text_ = fitted(item_proj_key_points_lb_, info_->styles.join(QStringLiteral("、")));
}

QString ItemTemplateWorkListWidget::name_text() const { return name_text_->text(); }
QString ItemTemplateWorkListWidget::singers_text() const { return singers_text_->text(); }
QString ItemTemplateWorkListWidget::duration_text() const { return item_proj_dur_lb_->text(); }
QString ItemTemplateWorkListWidget::styles_text() const { return styles_text_->text(); }

}  // namespace quorvel
