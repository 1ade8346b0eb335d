#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class QListWidgetItem;

namespace quorvel {

struct DebugServerInfo;
class LazyRowWidgets;
class Ui_InternalServerSelDialog;

// A developer tool, "选择地址": lists the internal rendering servers, one tickable
// row each (at most one ticked), and on "确认" registers the ticked server's
// singers and points the synthesis pipeline at its endpoints. Top-level,
// frameless, deleted when closed.
class InternalServerSelDialog : public QDialog {
    Q_OBJECT
public:
    InternalServerSelDialog();
    ~InternalServerSelDialog() override;

    const std::shared_ptr<DebugServerInfo>& selected() const { return selected_; }

public slots:
    void OnListItemChecked(std::shared_ptr<quorvel::DebugServerInfo> check_item_ptr);
    void onPost();
    void onCancel();

private:
    void AddServers(const QList<std::shared_ptr<DebugServerInfo>>& servers);
    // Rows are made as the list nears their place: another batch whenever the
    // view is within its own height of the last row made.
    void AddRowsNearView();
    void RegisterSingers(const DebugServerInfo& server) const;
    QWidget* MakeRow(QListWidgetItem* item);

    std::unique_ptr<Ui_InternalServerSelDialog> ui_;
    LazyRowWidgets* rows_ = nullptr;
    QList<std::shared_ptr<DebugServerInfo>> servers_;  // in list order; the first rows_made_ have rows
    qsizetype rows_made_ = 0;
    bool adding_rows_ = false;
    std::shared_ptr<DebugServerInfo> selected_;
};

}  // namespace quorvel
