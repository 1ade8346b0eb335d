/*
 * Shows one recent work as a row and runs the renaming of it in place. The setters fill the
 * labels, from the constructor at first and from outside later. StartRename lays an editor over
 * the name, and each way of ending the edit meets in SlOnEditingFinished, which renaming_ lets
 * through once per rename. The row only reports the resulting text by signal; it changes neither
 * the name label's text nor the work info itself.
 */
#include "view/home/item_user_work_list_widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>

#include "util/file_util.h"
#include "view/common/elided_label_text.h"
#include "view/common/rename_line_edit.h"
#include "view/common/work_texts.h"
#include "view/home/works_list_frame.h"

namespace quorvel {

// The info must not be null, as its fields are read at once.
ItemUserWorkListWidget::ItemUserWorkListWidget(const std::shared_ptr<UserWorkInfo>& info, const QDateTime& now,
                                               QWidget* parent)
    : QWidget(parent), info_(info) {
    setFixedSize(550, WorksListFrame::kRowHeight);
    item_proj_cb_ = new QCheckBox(this);
    item_proj_cb_->setObjectName(QStringLiteral("item_proj_cb_"));
    item_proj_cb_->setGeometry(20, 12, 16, 16);
    item_proj_name_lb_ = WorksListFrame::RowLabel(this, "item_proj_name_lb_");
    item_proj_singers_lb_ = WorksListFrame::RowLabel(this, "item_proj_singers_lb_");
    item_proj_dur_lb_ = WorksListFrame::RowLabel(this, "item_proj_dur_lb_");
    item_proj_lst_mdf_time_lb_ = WorksListFrame::RowLabel(this, "item_proj_lst_mdf_time_lb_");
    WorksListFrame::PlaceColumns(
        {item_proj_name_lb_, item_proj_singers_lb_, item_proj_dur_lb_, item_proj_lst_mdf_time_lb_},
        WorksListFrame::kRowHeight);
    name_text_ = new ElidedLabelText(item_proj_name_lb_, Qt::ElideRight);
    singers_text_ = new ElidedLabelText(item_proj_singers_lb_, Qt::ElideRight);

    SetName(info_->path);
    SetSingers(info_->singers);
    SetDuration(info_->duration);
    SetLastModified(FormatRelativeTime(info_->modify_time, now));
    // Listens to clicked, not toggled, so only the user's clicks are reported; SetChecked called
    // from code sends nothing back.
    connect(item_proj_cb_, &QCheckBox::clicked, this, &ItemUserWorkListWidget::SlOnCheckStateChanged);
}

bool ItemUserWorkListWidget::IsChecked() const { return item_proj_cb_->isChecked(); }

void ItemUserWorkListWidget::SetChecked(bool checked) { item_proj_cb_->setChecked(checked); }

void ItemUserWorkListWidget::SetName(const QString& path) { name_text_->SetText(FileUtil::FileBaseName(path)); }

void ItemUserWorkListWidget::SetSingers(const QStringList& singers) { singers_text_->SetText(SingersText(singers)); }

void ItemUserWorkListWidget::SetDuration(int seconds) { item_proj_dur_lb_->setText(FormatDuration(seconds)); }

void ItemUserWorkListWidget::SetLastModified(const QString& text) {
    last_modified_ = text;
    item_proj_lst_mdf_time_lb_->setText(text);
}

QString ItemUserWorkListWidget::name_text() const { return name_text_->text(); }
QString ItemUserWorkListWidget::singers_text() const { return singers_text_->text(); }
QString ItemUserWorkListWidget::duration_text() const { return item_proj_dur_lb_->text(); }

RenameLineEdit* ItemUserWorkListWidget::rename_editor() {
    // Made on first use: a thousand rows need no thousand idle editors.
    if (rename_edit_ == nullptr) {
        rename_edit_ = new RenameLineEdit(this);
        // Starting at 5 with a height 10 less than the row leaves 5 pixels free above and below.
        rename_edit_->setGeometry(WorksListFrame::kNameX, 5, WorksListFrame::kNameWidth,
                                  WorksListFrame::kRowHeight - 10);
        rename_edit_->hide();
        rename_edit_->installEventFilter(this);
        connect(rename_edit_, &QLineEdit::editingFinished, this, &ItemUserWorkListWidget::SlOnEditingFinished);
    }
    return rename_edit_;
}

void ItemUserWorkListWidget::StartRename() {
    // Called to make sure the editor exists, as the lines below use rename_edit_ directly.
    rename_editor();
    renaming_ = true;
    // The whole name, not what its column shows of it.
    rename_edit_->StartEdit(name_text_->text());
    rename_edit_->raise();
    // The editor is see-through: the old name under it would show through the typed one.
    item_proj_name_lb_->hide();
}

void ItemUserWorkListWidget::SlOnEditingFinished() {
    if (!renaming_) {
        return;
    }
    // Reset before anything else: hiding the editor or moving the focus can lead back into this
    // method, and that nested call must return at the test above instead of reporting a second
    // end.
    renaming_ = false;
    item_proj_name_lb_->show();
    // When the end comes from the editor's own Hide event it is no longer visible, and there is
    // nothing left to close.
    if (rename_edit_->isVisible()) {
        rename_edit_->lower();
        rename_edit_->FinishEdit();
    }
    emit SnOnRenameEditFinished(info_->id, rename_edit_->KeptText());
}

// The signal names no row, so a listener has to ask the rows through IsChecked.
void ItemUserWorkListWidget::SlOnCheckStateChanged(bool) { emit SnOnItemChecked(); }

bool ItemUserWorkListWidget::eventFilter(QObject* watched, QEvent* event) {
    // Escape hides the editor without an editing-finished signal when nothing was
    // typed; the rename still has to end, with the kept (old) name.
    if (watched == rename_edit_ && rename_edit_ != nullptr && event->type() == QEvent::Hide) {
        SlOnEditingFinished();
    }
    // The Hide event is only observed; it still goes on to the editor.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel
