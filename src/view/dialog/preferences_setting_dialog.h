#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QLabel;

namespace quorvel {

class Ui_PreferencesSettingDialog;

// "偏好设置": the defaults of new works (tempo, time signature, key), the synthesis
// format, two editing and playback switches and the sound devices. Nothing is
// stored, switched or selected before "应用". Normal mode starts on "通用"; device
// mode, opened after a device failure, starts on "设备" and also switches to the
// shown device on "取消". Frameless, on top, deleted when closed.
class PreferencesSettingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kGeneralTab = 0;
    static constexpr int kDevicesTab = 1;

    PreferencesSettingDialog(QWidget* parent, bool mode);
    ~PreferencesSettingDialog() override;

    // " 4/4 ", "12/8 ", " 3/16": five characters, as the field's mask wants.
    static QString BeatText(int numerator, int denominator);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onDeviceChange(QAction* action);
    void onMIDIChange(QAction* action);
    void saveChanges();
    void onCancel();

private:
    void CommitTempo();
    // Reads a time signature, puts it in range and shows it; a denominator it
    // replaced is told with a toast.
    void ParseBeat(const QString& text);
    void SetBeatEditable(bool editable);
    // Shows a device name in its box, shortened with an ellipsis when the box is
    // too narrow for it; the whole name is then the box's tool tip.
    void ShowDeviceName(QLabel* label, const QString& name);
    void FitDeviceName(QLabel* label);
    void ShowBeatMenu();
    void ShowToneMenu();
    void ShowAudioFmtMenu();
    void ShowDeviceMenu();
    void ShowMIDIMenu();

    std::unique_ptr<Ui_PreferencesSettingDialog> ui_;
    bool mode_;
    double tempo_ = 120.0;
    int numerator_ = 4;
    int denominator_ = 4;
    QString key_;
    QString format_;
    QString output_device_;
    QString midi_device_;
    int midi_index_ = -1;
};

}  // namespace quorvel
