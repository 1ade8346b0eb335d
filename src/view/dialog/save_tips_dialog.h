#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_SaveTipsDialog;

// Asked before a work with unsaved changes is closed or replaced. exec answers
// 1 for "保存", 0 for "不保存" and -1 for "取消". Escape and closing the window
// answer -1 as well: backing out of the prompt must never drop the edits.
class SaveTipsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSave = 1;
    static constexpr int kDontSave = 0;
    static constexpr int kCancel = -1;

    explicit SaveTipsDialog(QWidget* parent = nullptr);
    ~SaveTipsDialog() override;

    // Escape and the window's close land here.
    void reject() override;

private:
    std::unique_ptr<Ui_SaveTipsDialog> ui_;
};

}  // namespace quorvel
