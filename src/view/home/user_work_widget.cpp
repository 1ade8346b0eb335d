/*
 * Shows works as list items that hold the state (path, tick, sort key, time of listing), with row
 * widgets that display it and may not exist yet. The presenter pushes works, order, names and
 * removals in. Clicks and menu choices go out as presenter calls or as SlJumpCreation. The
 * select-all box is also the switch between opening a work and ticking it. From the start of a
 * rename to its end, renaming_ keeps the context menu closed.
 */
#include "view/home/user_work_widget.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <optional>

#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"
#include "view/dialog/delete_work_dialog.h"
#include "view/home/item_user_work_list_widget.h"
#include "view/home/user_work_widget_presenter.h"

namespace quorvel {

namespace {

// The box is returned without a parent; the caller has to give it one, which then owns it.
QCheckBox* SelectAllBox() {
    auto* box = new QCheckBox();
    box->setObjectName(QStringLiteral("all_check_cb_"));
    box->setStyleSheet(QStringLiteral("QCheckBox{background:transparent;}QCheckBox::indicator{width:16px;height:16px;}"
                                      "QCheckBox::indicator:unchecked{image:url(:/img/home/default_cbx);}"
                                      "QCheckBox::indicator:checked{image:url(:/img/tips/cb_checked_corvane);}"));
    return box;
}

}  // namespace

const QString& UserWorkWidget::WelcomeText() {
    static const QString text = QStringLiteral("Hi，欢迎使用Corvane Vireon·Quorvel，这将是一次全新的创作体验！");
    return text;
}

UserWorkWidget::UserWorkWidget(QWidget* parent)
    : WorksListFrame({QStringLiteral("名称"), QStringLiteral("歌手"), QStringLiteral("时长"), QStringLiteral("最后修改时间")},
                     nullptr, parent) {
    setObjectName(QStringLiteral("quorvel__UserWorkWidget"));
    all_check_cb_ = SelectAllBox();
    // The header row is found by its object name, so the base class must have built it by now and
    // the name has to match. The box is in no layout here, hence the fixed geometry.
    all_check_cb_->setParent(findChild<QWidget*>(QStringLiteral("columns_row_")));
    all_check_cb_->setGeometry(20, 3, 16, 16);
    presenter_ = new UserWorkWidgetPresenter(this);
    presenter_->InitSn();
}

UserWorkWidget::~UserWorkWidget() { delete presenter_; }

void UserWorkWidget::InitView() {
    all_check_cb_->setTristate(false);
    empty_label_ = new QLabel(WelcomeText());
    empty_label_->setObjectName(QStringLiteral("empty_label_"));
    empty_label_->setStyleSheet(QStringLiteral("font-size:14px;color:#6F7274;background:transparent;"));
    empty_label_->setMargin(30);
    empty_label_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    BuildContent(empty_label_);
    connect(list(), &QListWidget::customContextMenuRequested, this, &UserWorkWidget::OnShowContextMenu);
    connect(list(), &QListWidget::itemClicked, this, &UserWorkWidget::OnItemClicked);
    // Connected to clicked, which only a user's action emits, and not to toggled. OnItemChecked
    // clears the box by setChecked when one row loses its tick; with toggled, that would run
    // SetAllChecked(false) and clear the other rows as well.
    connect(all_check_cb_, &QCheckBox::clicked, this, &UserWorkWidget::SetAllChecked);
    SetRowMaker([this](WorksListRow* entry) { return MakeRow(entry); });
}

void UserWorkWidget::InitData() { presenter_->LoadData(); }

ItemUserWorkListWidget* UserWorkWidget::RowOf(QListWidgetItem* item) const {
    return qobject_cast<ItemUserWorkListWidget*>(RowWidget(item));
}

ItemUserWorkListWidget* UserWorkWidget::RowAt(int row) const { return RowOf(list()->item(row)); }

ItemUserWorkListWidget* UserWorkWidget::CurrentRow() const { return RowOf(list()->currentItem()); }

QListWidgetItem* UserWorkWidget::ItemOfWork(int id) const {
    for (int row = 0; row < list()->count(); ++row) {
        if (const Entry* entry = EntryAt(row); entry != nullptr && entry->info()->id == id) {
            return list()->item(row);
        }
    }
    return nullptr;
}

// The box itself is the mode flag, so whatever changes its tick, OnItemChecked and RemoveWorks
// included, also switches the mode.
bool UserWorkWidget::IsMultiSelecting() const { return all_check_cb_->isChecked(); }

// The cast holds because AppendRow alone adds items to this list, and it adds Entry objects.
UserWorkWidget::Entry* UserWorkWidget::EntryAt(int row) const {
    return static_cast<Entry*>(RowData(list()->item(row)));
}

QWidget* UserWorkWidget::MakeRow(WorksListRow* data) {
    auto* entry = static_cast<Entry*>(data);
    auto* row = new ItemUserWorkListWidget(entry->info(), entry->data(kAddedRole).toDateTime(), this);
    // UpdateWorkName can change the entry's path before the row has a widget. The widget is built
    // from info(), so a path that differs there is set on it here.
    if (entry->path() != entry->info()->path) {
        row->SetName(entry->path());
    }
    // Restored before the signals below are connected, so making the widget of a ticked item does
    // not run OnItemChecked.
    row->SetChecked(entry->checked());
    // The row's tick lives in its list item, where ticking all rows and asking
    // whether all are ticked find it without making every row.
    connect(row->check_box(), &QCheckBox::toggled, row, [entry](bool checked) { entry->set_checked(checked); });
    connect(row, &ItemUserWorkListWidget::SnOnItemChecked, this, &UserWorkWidget::OnItemChecked);
    connect(row, &ItemUserWorkListWidget::SnOnRenameEditFinished, this, &UserWorkWidget::OnRenameWorkFinish);
    return row;
}

void UserWorkWidget::AppendRow(const std::shared_ptr<UserWorkInfo>& work, const QDateTime& now) {
    auto* item = new Entry(work);
    item->setSizeHint(QSize(550, kRowHeight));
    // The relative time is the one of when the row was listed, whenever its widget is made.
    item->setData(kAddedRole, now);
    list()->addItem(item);
}

// The work goes to the end of the list; a SortWorks call has to follow to bring it to its place by
// time.
void UserWorkWidget::AddWork(const std::shared_ptr<UserWorkInfo>& work) {
    if (work == nullptr) {
        return;
    }
    AppendRow(work, QDateTime::currentDateTime());
    MakeRowsInView();
}

void UserWorkWidget::ShowWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) {
    emit SlNotifyUserWorksCountChange(static_cast<int>(works.size()));
    // A delivered list is the whole list: a second delivery replaces the rows
    // rather than listing every work twice.
    // Built out of sight: a shown list lays out its row widgets after every row.
    list()->hide();
    list()->clear();
    // Read once, so all rows of one delivery measure their relative time from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const std::shared_ptr<UserWorkInfo>& work : works) {
        if (work != nullptr) {
            AppendRow(work, now);
        }
    }
    ShowRowsOrEmpty(!works.isEmpty());
    MakeRowsInView();
}

void UserWorkWidget::SortWorks() {
    // Read again each time: saving a work moves its modification time.
    for (int row = 0; row < list()->count(); ++row) {
        if (Entry* entry = EntryAt(row)) {
            entry->setData(Qt::UserRole, entry->info()->modify_time);
        }
    }
    // isHidden tells whether the list itself was hidden. isVisible would also be false while a
    // parent is hidden, and the list would then stay hidden after the sort.
    const bool shown = !list()->isHidden();
    list()->hide();
    // The largest modify_time comes first: 10, 30, 20 become 30, 20, 10.
    list()->sortItems(Qt::DescendingOrder);
    list()->setVisible(shown);
    MakeRowsInView();
}

void UserWorkWidget::UpdateWorkName(int id, const QString& path) {
    for (int row = 0; row < list()->count(); ++row) {
        Entry* entry = EntryAt(row);
        if (entry == nullptr || entry->info()->id != id) {
            continue;
        }
        entry->SetPath(path);
        // A row without a widget yields null here. Its new path waits in the entry until MakeRow
        // reads it.
        if (auto* widget = qobject_cast<ItemUserWorkListWidget*>(list()->itemWidget(entry))) {
            widget->SetName(path);
        }
    }
}

void UserWorkWidget::RemoveWorks(const QList<int>& ids) {
    // Runs backwards, so taking a row out does not shift those still to be visited. With rows 1
    // and 2 to remove, it takes 2 and then 1; going forwards, row 2 would slip to index 1 and be
    // passed over.
    for (int row = list()->count() - 1; row >= 0; --row) {
        const Entry* entry = EntryAt(row);
        if (entry != nullptr && ids.contains(entry->info()->id)) {
            // takeItem gives the item up to the caller, so it has to be deleted here.
            delete list()->takeItem(row);
        }
    }
    ShowRowsOrEmpty(list()->count() > 0);
    all_check_cb_->setChecked(false);
    MakeRowsInView();
}

void UserWorkWidget::FilterWorks(const QString& text) {
    filter_text_ = text;
    FilterRows(text);
}

void UserWorkWidget::SetAllChecked(bool checked) {
    for (int row = 0; row < list()->count(); ++row) {
        Entry* entry = EntryAt(row);
        // The entry is set first and for every row, so works whose widget is not made yet are
        // ticked too.
        entry->set_checked(checked);
        if (auto* widget = qobject_cast<ItemUserWorkListWidget*>(list()->itemWidget(entry))) {
            widget->SetChecked(checked);
        }
    }
}

void UserWorkWidget::OnItemClicked(QListWidgetItem* item) {
    ItemUserWorkListWidget* row = RowOf(item);
    if (row == nullptr) {
        return;
    }
    // Comes before the mode is looked at, so clicking a row whose file is missing gives the toast
    // and leaves its tick alone.
    if (!QFileInfo::exists(row->project_path())) {
        ShowToast(MissingWorkFileText(), kToastError);
        return;
    }
    if (IsMultiSelecting()) {
        row->SetChecked(!row->IsChecked());
        return;
    }
    emit SlJumpCreation(WorkOpenType::Recent, row->work_id(), row->project_path());
}

void UserWorkWidget::OnItemChecked() {
    // An empty list does not count as all ticked. Otherwise the loop stops at the first row
    // without a tick.
    bool all = list()->count() > 0;
    for (int row = 0; row < list()->count() && all; ++row) {
        all = EntryAt(row)->checked();
    }
    all_check_cb_->setChecked(all);
}

void UserWorkWidget::OnShowContextMenu(QPoint pos) {
    if (renaming_ || list()->count() == 0) {
        return;
    }
    // The entries act on the row under the pointer, on the empty space under the
    // rows on none: the menu's closing gives the list back the focus, which makes
    // its first row current when none is, so the row is pointed at again as an
    // entry is chosen. Found by its work, should the list change meanwhile.
    const Entry* pointed = static_cast<Entry*>(RowData(list()->itemAt(pos)));
    // The id is kept and not the item: exec() runs its own event loop, in which ShowWorks or
    // RemoveWorks may delete the item.
    const std::optional<int> target_id =
        pointed != nullptr ? std::optional<int>(pointed->info()->id) : std::nullopt;
    const auto point_at_target = [this, target_id] {
        list()->setCurrentItem(target_id.has_value() ? ItemOfWork(*target_id) : nullptr);
    };
    // Wraps a menu action so that the target is made current right before it runs, as the actions
    // find their row through CurrentRow.
    const auto acting_on_target = [this, point_at_target](void (UserWorkWidget::*action)()) {
        return [this, point_at_target, action] {
            point_at_target();
            (this->*action)();
        };
    };
    point_at_target();
    auto* menu = new QvMenu(list(), kWorkMenuStyle);
    // While several works are being selected, delete is the only entry, since renaming and showing
    // a file concern a single work.
    const bool multi = IsMultiSelecting();
    if (!multi) {
        menu->addAction(QStringLiteral("重命名"), this, acting_on_target(&UserWorkWidget::OnRenameWorkAction));
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("删除"), this, acting_on_target(&UserWorkWidget::OnDeleteWorksAction));
    if (!multi) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("查看文件"), this, acting_on_target(&UserWorkWidget::OnDetailExploreAction));
    }
    menu->exec(list()->mapToGlobal(pos));
    // exec() returns once the menu is closed. deleteLater frees it from the event loop, after any
    // of its signal handling still under way.
    menu->deleteLater();
}

void UserWorkWidget::OnRenameWorkAction() {
    ItemUserWorkListWidget* row = CurrentRow();
    if (IsMultiSelecting() || row == nullptr) {
        return;
    }
    // Set before the deferred start, so no context menu opens in between; OnRenameWorkFinish
    // clears it.
    renaming_ = true;
    // Once the menu is gone: its closing hands the focus back to the list, which
    // would end an edit begun while it was still open.
    QTimer::singleShot(0, row, &ItemUserWorkListWidget::StartRename);
}

void UserWorkWidget::OnRenameWorkFinish(int id, QString new_name) {
    // Cleared before the presenter is asked, so a refused rename also makes the menu available
    // again.
    renaming_ = false;
    presenter_->RenameWork(id, new_name);
}

// Collects the ticked works, or the current one outside multi selection, and deletes them only if
// the dialog is accepted.
void UserWorkWidget::OnDeleteWorksAction() {
    QList<int> ids;
    if (IsMultiSelecting()) {
        for (int row = 0; row < list()->count(); ++row) {
            if (EntryAt(row)->checked()) {
                ids.append(EntryAt(row)->info()->id);
            }
        }
    } else if (ItemUserWorkListWidget* row = CurrentRow()) {
        ids.append(row->work_id());
    }
    auto* dialog = new DeleteWorkDialog(this);
    // open() returns at once, so the ids are captured by value: ticks changed while the dialog is
    // up do not alter what is deleted.
    connect(dialog, &QDialog::finished, this, [this, dialog, ids](int result) {
        if (result == QDialog::Accepted) {
            presenter_->DeleteWorks(ids, dialog->IsDeleteLocalFiles());
        }
    });
    dialog->open();
}

void UserWorkWidget::OnDetailExploreAction() {
    ItemUserWorkListWidget* row = CurrentRow();
    if (IsMultiSelecting() || row == nullptr) {
        return;
    }
    presenter_->ExploreWork(row->work_id());
}

}  // namespace quorvel
