#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace quorvel {

class Ui_UploadCrashDialog;

// Asks after a crash whether the problem log may go to the developers and
// records the answer; it sends nothing itself. "允许" stores the two choices and
// accepts; "拒绝" and the close button forget the dump id and reject; Escape
// rejects without writing, so the crash is offered again next time.
class UploadCrashDialog : public QDialog {
    Q_OBJECT
public:
    UploadCrashDialog(const QString& dump_id, int work_id, QWidget* parent = nullptr);
    ~UploadCrashDialog() override;

    const QString& dump_id() const { return dump_id_; }
    int work_id() const { return work_id_; }

public slots:
    void onOpenLog();
    void onPost();
    void onCancel();

private:
    const QString dump_id_;
    const int work_id_;
    std::unique_ptr<Ui_UploadCrashDialog> ui_;
};

}  // namespace quorvel
