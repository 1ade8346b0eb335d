/*
 * Declares a list view that takes its data from a presenter through ViewInterface and reports to
 * its surroundings by signals.
 */
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/home/template_work_widget_contract.h"
#include "view/home/works_list_frame.h"

class QLabel;
class QListWidgetItem;

namespace quorvel {

class ItemTemplateWorkListWidget;
// A forward declaration is enough for the pointer member. The destructor is defined in the .cpp,
// where the type is complete and can be deleted.
class TemplateWorkWidgetPresenter;

// The template works compiled into the program: one row per template; a click
// opens it as a new work.
class TemplateWorkWidget : public WorksListFrame, public TemplateWorkWidgetContract::ViewInterface {
    Q_OBJECT
public:
    explicit TemplateWorkWidget(QWidget* parent = nullptr);
    ~TemplateWorkWidget() override;

    void InitView() override;
    void InitData() override;
    void ShowTemplates(const QList<std::shared_ptr<TemplateWorkInfo>>& templates) override;

    void FilterWorks(const QString& text);
    ItemTemplateWorkListWidget* RowAt(int row) const;

signals:
    void SlNotifyTemplateWorksCountChange(int count);
    void SlJumpCreation(QString path);

public slots:
    void OnItemClicked(QListWidgetItem* item);

private:
    ItemTemplateWorkListWidget* RowOf(QListWidgetItem* item) const;

    // Owned: created in the constructor and deleted in the destructor.
    TemplateWorkWidgetPresenter* presenter_ = nullptr;
    QString filter_text_;
};

}  // namespace quorvel
