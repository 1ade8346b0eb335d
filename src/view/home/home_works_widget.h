#pragma once

#include <QString>
#include <QWidget>

#include "models/service/work_open_type.h"
#include "view/common/base_view_interface.h"

class QAbstractButton;
class QButtonGroup;
class QRadioButton;

namespace quorvel {

class QuorvelSearch;
class TemplateWorkWidget;
class UserWorkWidget;

// The start page's lower block: the recent and template tabs, one search box
// for both lists, and the list of the chosen tab.
class HomeWorksWidget : public QWidget, public BaseViewInterface {
    Q_OBJECT
public:
    static constexpr int kRecentTabId = 0;
    static constexpr int kTemplateTabId = 1;

    explicit HomeWorksWidget(QWidget* parent = nullptr);

    void InitView() override;
    void InitData() override {}

    UserWorkWidget* recent_view() const { return recent_view_; }
    // Null until the panel is first painted or the templates are first needed.
    TemplateWorkWidget* template_view() const { return template_view_; }
    QRadioButton* recent_tab() const { return recent_rb_; }
    QRadioButton* template_tab() const { return template_rb_; }
    QuorvelSearch* search_box() const { return search_proj_widget_; }

signals:
    void SlJumpCreation(quorvel::WorkOpenType type, int work_id, QString path);

public slots:
    void OnSwitchButtonToggled(QAbstractButton* bt, bool status);
    void OnSearchTextChanged();
    void OnRecentProjCountChange(int count);
    void OnTemplateProjCountChange(int count);

private:
    void BuildTemplateView();

    QRadioButton* recent_rb_ = nullptr;
    QRadioButton* template_rb_ = nullptr;
    QButtonGroup* switch_bt_group_ = nullptr;
    QuorvelSearch* search_proj_widget_ = nullptr;
    QWidget* content_parent_layout_ = nullptr;
    UserWorkWidget* recent_view_ = nullptr;
    TemplateWorkWidget* template_view_ = nullptr;
};

}  // namespace quorvel
