#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace quorvel {

class Ui_OpSelDialog;

// A question with a caller-given title and text: "确定" accepts, "取消" rejects.
// Frameless tool window, deleted when closed.
class OpSelDialog : public QDialog {
    Q_OBJECT
public:
    OpSelDialog(const QString& title, const QString& text, QWidget* parent = nullptr);
    ~OpSelDialog() override;

public slots:
    void confirm();
    void cancel();

private:
    std::unique_ptr<Ui_OpSelDialog> ui_;
};

}  // namespace quorvel
