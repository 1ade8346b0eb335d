#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_DryToMidiDialog;
class Ui_DryLimitDialog;

// Confirms the start of a voice-to-MIDI job; "开始转换" emits StartCovert with the
// pitch-line option before it accepts. Frameless, deleted when closed.
class DryToMidiDialog : public QDialog {
    Q_OBJECT
public:
    explicit DryToMidiDialog(QWidget* parent);
    ~DryToMidiDialog() override;

signals:
    void StartCovert(bool add_pitch);

private:
    void OnStart();

    std::unique_ptr<Ui_DryToMidiDialog> ui_;
};

// The notice for an audio file shorter than 5 s or longer than 300 s: accepted
// by "重选文件" (also Return), rejected by "取消" and Escape. Deleted when closed.
class DryLimitDialog : public QDialog {
    Q_OBJECT
public:
    explicit DryLimitDialog(QWidget* parent);
    ~DryLimitDialog() override;

private:
    std::unique_ptr<Ui_DryLimitDialog> ui_;
};

}  // namespace quorvel
