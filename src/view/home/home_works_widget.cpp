/*
 * Builds the start page's works panel: two tabs and a search box above two lists, of which one is
 * visible at a time. The constructor makes only the frame; InitView creates the recent list and
 * must run before tab or search events are handled, since the handlers use that list unchecked.
 * The template list is made later by BuildTemplateView. Both lists report their counts, shown on
 * the tabs, and their open requests, which leave through the one SlJumpCreation signal.
 */
#include "view/home/home_works_widget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "util/style_constants.h"
#include "view/common/after_first_paint.h"
#include "view/common/empty_indicator_style.h"
#include "view/common/quorvel_search.h"
#include "view/home/template_work_widget.h"
#include "view/home/user_work_widget.h"

namespace quorvel {

namespace {

const QString& TabStyle(bool selected) { return selected ? tab_checked_style : tab_unchecked_style; }

QRadioButton* Tab(QWidget* parent, const char* name, const QString& text) {
    auto* tab = new QRadioButton(text, parent);
    tab->setObjectName(QString::fromLatin1(name));
    tab->setStyle(EmptyIndicatorStyle::Shared());
    // Both tabs start in the selected look; the first toggle, set off at the end of InitView,
    // gives each its proper one.
    tab->setStyleSheet(TabStyle(true));
    tab->setCursor(Qt::PointingHandCursor);
    return tab;
}

}  // namespace

HomeWorksWidget::HomeWorksWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quorvel__HomeWorksWidget"));
    // Of the 280 pixels in height, the top row takes 22 and the spacing 20, which leaves 238 for
    // the list.
    setFixedSize(550, 280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    auto* top_row = new QWidget(this);
    top_row->setFixedHeight(22);
    auto* top_layout = new QHBoxLayout(top_row);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(0);
    auto* strip = new QWidget(top_row);
    strip->setObjectName(QStringLiteral("switch_strip_"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the two must change together. Without the selector the
    // background would also apply to the tabs inside the strip.
    strip->setStyleSheet(QStringLiteral("#switch_strip_{background-color:#1C1F22;border-radius:4px;}"));
    auto* strip_layout = new QHBoxLayout(strip);
    strip_layout->setContentsMargins(0, 0, 0, 0);
    strip_layout->setSpacing(4);
    recent_rb_ = Tab(strip, "recent_rb_", QStringLiteral("最近使用"));
    template_rb_ = Tab(strip, "template_rb_", QStringLiteral("模版工程"));
    strip_layout->addWidget(recent_rb_);
    strip_layout->addWidget(template_rb_);
    switch_bt_group_ = new QButtonGroup(this);
    switch_bt_group_->setObjectName(QStringLiteral("switch_bt_group_"));
    switch_bt_group_->setExclusive(true);
    top_layout->addWidget(strip);
    top_layout->addStretch();
    search_proj_widget_ = new QuorvelSearch(top_row);
    search_proj_widget_->setObjectName(QStringLiteral("search_proj_widget_"));
    search_proj_widget_->setFixedSize(120, 22);
    top_layout->addWidget(search_proj_widget_);
    layout->addWidget(top_row);
    content_parent_layout_ = new QWidget(this);
    content_parent_layout_->setObjectName(QStringLiteral("content_parent_layout_"));
    content_parent_layout_->setFixedWidth(550);
    auto* content_layout = new QVBoxLayout(content_parent_layout_);
    content_layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_parent_layout_, 1);
}

void HomeWorksWidget::InitView() {
    switch_bt_group_->addButton(recent_rb_, kRecentTabId);
    switch_bt_group_->addButton(template_rb_, kTemplateTabId);
    connect(switch_bt_group_, &QButtonGroup::buttonToggled, this, &HomeWorksWidget::OnSwitchButtonToggled);
    search_proj_widget_->SetPlaceholderText(QStringLiteral("搜索工程"));
    connect(search_proj_widget_, &QuorvelSearch::ChangeText, this, &HomeWorksWidget::OnSearchTextChanged);

    recent_view_ = new UserWorkWidget(content_parent_layout_);
    content_parent_layout_->layout()->addWidget(recent_view_);
    // Connected before InitView and InitData, so that a count reported while the list loads
    // reaches the tab.
    connect(recent_view_, &UserWorkWidget::SlNotifyUserWorksCountChange, this, &HomeWorksWidget::OnRecentProjCountChange);
    connect(recent_view_, &UserWorkWidget::SlJumpCreation, this,
            [this](WorkOpenType type, int work_id, const QString& path) { emit SlJumpCreation(type, work_id, path); });
    recent_view_->InitView();
    recent_view_->InitData();

    // The templates sit behind their tab: their list is built once the start page
    // is on the screen, or when it is first needed.
    AfterFirstPaint::Run(this, [this] { BuildTemplateView(); });

    // Must stay after the connection to the group and the creation of recent_view_: it fires
    // OnSwitchButtonToggled, which styles the tabs and uses that list.
    recent_rb_->setChecked(true);
}

// Reached from the first paint, the template tab and the search, in whichever order they happen;
// the null test makes all but the first call do nothing.
void HomeWorksWidget::BuildTemplateView() {
    if (template_view_ != nullptr) {
        return;
    }
    template_view_ = new TemplateWorkWidget(content_parent_layout_);
    content_parent_layout_->layout()->addWidget(template_view_);
    // Built after the first paint with the recent tab chosen, the list stays hidden. Built by a
    // switch to its tab, it shows at once, because checkedId already names the new tab.
    template_view_->setVisible(switch_bt_group_->checkedId() == kTemplateTabId);
    connect(template_view_, &TemplateWorkWidget::SlNotifyTemplateWorksCountChange, this,
            &HomeWorksWidget::OnTemplateProjCountChange);
    connect(template_view_, &TemplateWorkWidget::SlJumpCreation, this,
            [this](const QString& path) { emit SlJumpCreation(WorkOpenType::Template, -1, path); });
    template_view_->InitView();
    template_view_->InitData();
}

// One switch fires this twice, for the button checked and the one unchecked. The arguments are
// ignored and the state is read from the group, so both calls give the same result.
void HomeWorksWidget::OnSwitchButtonToggled(QAbstractButton*, bool) {
    const bool recent = switch_bt_group_->checkedId() == kRecentTabId;
    if (!recent) {
        BuildTemplateView();
    }
    // Still null when InitView checks the recent tab for the first time.
    if (template_view_ != nullptr) {
        template_view_->setVisible(!recent);
    }
    recent_view_->setVisible(recent);
    recent_rb_->setStyleSheet(TabStyle(recent));
    template_rb_->setStyleSheet(TabStyle(!recent));
}

void HomeWorksWidget::OnSearchTextChanged() {
    const QString text = search_proj_widget_->LineEdit()->text();
    recent_view_->FilterWorks(text);
    // The filter goes to both lists, so a tab switch shows a list that already matches the search
    // box. The template list must exist before it is filtered.
    BuildTemplateView();
    template_view_->FilterWorks(text);
}

void HomeWorksWidget::OnRecentProjCountChange(int count) {
    // A count of 3 gives "最近使用（3）".
    recent_rb_->setText(QStringLiteral("最近使用（%1）").arg(count));
}

void HomeWorksWidget::OnTemplateProjCountChange(int count) {
    template_rb_->setText(QStringLiteral("示例工程（%1）").arg(count));
}

}  // namespace quorvel
