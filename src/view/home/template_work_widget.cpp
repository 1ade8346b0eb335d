/*
 * Fills a list with one row per template and turns a click on a row into a request to open that
 * template's file. The constructor connects the presenter, InitView prepares the list and the row
 * maker, and InitData sends the request whose answer arrives in ShowTemplates. InitView has to
 * come before InitData, as the delivered items are turned into widgets through the maker it sets.
 */
#include "view/home/template_work_widget.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QIcon>
#include <QPixmap>

#include "resources/img/image_resources.h"
#include "view/common/qv_toast.h"
#include "view/common/work_texts.h"
#include "view/home/item_template_work_list_widget.h"
#include "view/home/template_work_widget_presenter.h"

namespace quorvel {

TemplateWorkWidget::TemplateWorkWidget(QWidget* parent)
    : WorksListFrame({QStringLiteral("名称"), QStringLiteral("歌手"), QStringLiteral("时长"), QStringLiteral("风格")},
                     nullptr, parent) {
    InitImageResources();
    setObjectName(QStringLiteral("quorvel__TemplateWorkWidget"));
    presenter_ = new TemplateWorkWidgetPresenter(this);
    presenter_->InitSn();
}

// The presenter is given a view but no QObject parent, so this delete is what frees it. Qt then
// drops its connection to the provider, before the view it points to is gone.
TemplateWorkWidget::~TemplateWorkWidget() { delete presenter_; }

void TemplateWorkWidget::InitView() {
    auto* tip = new QLabel();
    tip->setObjectName(QStringLiteral("empty_label_"));
    tip->setPixmap(QIcon(QStringLiteral(":/img/home/init_tip")).pixmap(QSize(340, 20)));
    tip->setMargin(30);
    tip->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    tip->setStyleSheet(QStringLiteral("background:transparent;"));
    BuildContent(tip);
    connect(list(), &QListWidget::itemClicked, this, &TemplateWorkWidget::OnItemClicked);
    // The static_cast holds because ShowTemplates adds only WorksListEntry<TemplateWorkInfo> items
    // to this list.
    SetRowMaker([this](WorksListRow* row) {
        return new ItemTemplateWorkListWidget(static_cast<WorksListEntry<TemplateWorkInfo>*>(row)->info(), this);
    });
    ShowRowsOrEmpty(false);
}

void TemplateWorkWidget::InitData() { presenter_->LoadData(); }

ItemTemplateWorkListWidget* TemplateWorkWidget::RowOf(QListWidgetItem* item) const {
    return qobject_cast<ItemTemplateWorkListWidget*>(RowWidget(item));
}

ItemTemplateWorkListWidget* TemplateWorkWidget::RowAt(int row) const { return RowOf(list()->item(row)); }

void TemplateWorkWidget::ShowTemplates(const QList<std::shared_ptr<TemplateWorkInfo>>& templates) {
    emit SlNotifyTemplateWorksCountChange(static_cast<int>(templates.size()));
    list()->hide();
    for (const std::shared_ptr<TemplateWorkInfo>& work : templates) {
        if (work == nullptr) {
            continue;
        }
        auto* item = new WorksListEntry<TemplateWorkInfo>(work);
        // The size comes from the item, so a row has its height before its widget is made.
        item->setSizeHint(QSize(550, kRowHeight));
        // The list takes ownership of the item.
        list()->addItem(item);
    }
    ShowRowsOrEmpty(!templates.isEmpty());
    MakeRowsInView();
}

void TemplateWorkWidget::FilterWorks(const QString& text) {
    filter_text_ = text;
    FilterRows(text);
}

void TemplateWorkWidget::OnItemClicked(QListWidgetItem* item) {
    ItemTemplateWorkListWidget* row = RowOf(item);
    if (row == nullptr) {
        return;
    }
    // Looked up at each click, since the file can vanish after the list was filled.
    if (QFileInfo::exists(row->project_path())) {
        emit SlJumpCreation(row->project_path());
    } else {
        ShowToast(MissingWorkFileText(), kToastError);
    }
}

}  // namespace quorvel
