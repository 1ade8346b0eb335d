#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class ManualSpeedIngDialog;
class Ui_ManualSpeedTestDialog;

// "手动测速": a tempo typed or tapped (through the pad), written at the project
// start (as the one tempo of the song) or at the start of the selected area, as
// one undo step. Modeless, deleted when closed.
class ManualSpeedTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManualSpeedTestDialog(QWidget* parent = nullptr);
    ~ManualSpeedTestDialog() override;

    // Offers the selected area's start only while the current work loops, from
    // now on also when the loop is switched while the dialog is open.
    void UpdateSelectStartOption();
    // The pad opened last by "开始测速", null when none is open.
    ManualSpeedIngDialog* speed_pad() const { return pad_; }

signals:
    void CloseSpeedDialog();

public slots:
    void SpeedChanged(float speed);

protected:
    bool event(QEvent* event) override;

private:
    void StartMeasuring();
    void Apply();
    void Cancel();

    std::unique_ptr<Ui_ManualSpeedTestDialog> ui_;
    bool at_project_start_ = true;
    bool follows_loop_ = false;
    float tempo_ = 60.0f;
    ManualSpeedIngDialog* pad_ = nullptr;
};

}  // namespace quorvel
