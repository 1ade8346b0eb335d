#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_ExportNoTagDialog;

// The responsibility statement an export without the AI label needs. exec
// answers 1 only for "同意并导出" with the statement ticked; an unticked press
// says so in a toast and keeps the dialog open. 0 for "取消" and Escape. The
// caller owns it.
class ExportNoTagDialog : public QDialog {
    Q_OBJECT
public:
    // The settings key (group "server") of the statement's page.
    static constexpr const char* kStatementPageKey = "responsibility_statement_url";

    ExportNoTagDialog();
    ~ExportNoTagDialog() override;

private:
    void OnAgree();
    void StyleAgreeButton(bool ticked);

    std::unique_ptr<Ui_ExportNoTagDialog> ui_;
};

}  // namespace quorvel
