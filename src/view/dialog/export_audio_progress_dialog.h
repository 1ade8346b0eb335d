#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

namespace quorvel {

class Ui_ExportAudioProgressDialog;

// The strip that tells how an audio export stands (preparing, exporting with a
// percentage, failed, writing the files) and offers to cancel it. Owned by the
// export dialog, which drives it; it shows and places itself on every state
// change. After a cancel it stays hidden until the next export starts.
class ExportAudioProgressDialog : public QDialog {
    Q_OBJECT
public:
    enum State { kPreparing = 0, kExporting = 1, kFailed = 2, kWriting = 3 };

    explicit ExportAudioProgressDialog(QWidget* parent);
    ~ExportAudioProgressDialog() override;

    void SetState(int state);
    void SetProgress(int percent);
    // Interrupts the rendering and a running engine export, then hides.
    void CancelExport();

    bool IsCanceled() const { return canceled_; }
    bool IsDestroying() const { return destroying_; }
    int progress() const { return progress_; }

    // Where the strip sits on a screen whose available area has this size.
    static QPoint PlaceOn(const QSize& available, const QSize& hint);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // Escape and the window's close (Alt+F4) are the strip's 取消: a rejected
    // strip would be gone, and the export dialog with it could export no more.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowExportingText();
    // 取消 where it is offered; while the files are written there is none to give.
    void CancelIfOffered();

    std::unique_ptr<Ui_ExportAudioProgressDialog> ui_;
    std::unique_ptr<QImage> state_image_;
    int progress_ = 0;
    bool canceled_ = false;
    bool destroying_ = false;
};

}  // namespace quorvel
