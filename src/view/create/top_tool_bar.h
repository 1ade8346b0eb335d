#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include "view/create/top_bar_contract.h"

namespace quorvel {

class Ui_TopToolBar;

class AudioControl;
class PlaybackWatcher;
class TopBarPresenter;
class Work;

// The transport tool bar at the top of the editor: play, stop, loop, metronome
// and MIDI recording; the play position as time and bar|beat, each a seek
// editor; the tempo, time-signature and key editors, which change the song
// through undo commands; the master level; the dock switches and the audio and
// MIDI exports with their AI-content label. The transport state is the audio
// facade's; the bar only mirrors and drives it.
class TopToolBar : public QWidget, public TopBarContract::ViewInterface {
    Q_OBJECT
public:
    TopToolBar();
    ~TopToolBar() override;

    void InitView() override;
    void InitData() override;

    void RefreshTime() override;
    void RefreshPlayState() override;
    void RefreshBpm() override;
    void RefreshBeat() override;
    void RefreshTone() override;
    void CheckStartPlay() override;
    void CheckCanPlay() override;
    void ForcePlay() override;
    void ForcePause() override;
    void ApplyVstStatus(bool is_play) override;

    // "numerator/denominator", after the time-signature input rule.
    void SetBeat(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void GetAiTagInfoFail(QString error);
    void GetAiTagInfoSuccess(QString id, QString result);
    void GetAiTagPath(QString tag);
    void ExportAudio();
    void ExportMidi();
    void SlUndoStateChanged(bool can_undo);
    void SlRedoStateChanged(bool can_redo);
    void on_singer_widget_switch__clicked();
    void on_singer_widget_switch__stateChanged(int arg1);
    void on_stop_btn__clicked();
    void on_play_or_pause_btn__clicked(bool checked);
    void ChangePlayStatus(bool play);
    void on_loop_btn__clicked(bool checked);
    void on_metronome_btn_clicked(bool checked);
    void SlSubmitTagInfoFailByNet(QString error, bool is_export_audio);
    void SlSubmitTagInfoSuccess(QString result, bool is_export_audio);

private:
    void ConnectTransport();
    void ConnectHubs();
    void ConnectExports();
    void SetUpEditors();
    void SetUpToolTips();
    void ClearEditorsFocus();
    void ToggleRecording();
    void OnMidiRecordStatus(int type);
    void OnMidiControl(int message);
    void OnRms(int id, float left, float right);
    void CommitTempo();
    // Escape in a typed editor: its focus goes without a commit and it shows
    // the value it had.
    void CancelEditor(QWidget* editor);
    // Another work became current: its values replace the shown ones.
    void FollowAnotherWork();
    void CommitTimeControl();
    void CommitBeatControl();
    void ShowBeatMenu();
    void ShowToneMenu();
    void WriteMidiFile(const QString& file_name, const QString& save_path);
    // The bar|beat read-out of a tick: the bar (1-based) in the milliseconds
    // field, the beat (0-based) in the seconds field.
    static QTime BeatControlTime(const Work& work, int tick);
    // The tempo as the tempo field shows it: one decimal.
    static QString BpmText(double bpm);
    static std::shared_ptr<Work> Current();
    static AudioControl* Control();

    Ui_TopToolBar* ui_;
    TopBarPresenter* presenter_;
    PlaybackWatcher* playback_watcher_;
    QWidget* master_fader_ = nullptr;
    int master_node_id_ = -1;
    QString ai_tag_path_;
    bool is_export_audio_ = false;
    // An export waits for its label under the busy ring; Escape on the ring ends
    // the wait, and a label that comes later opens nothing.
    bool awaiting_label_ = false;
    QString ai_tag_result_;
    // What the read-outs last showed; leaving an editor unchanged seeks nowhere.
    QTime shown_time_;
    QTime shown_beat_time_;
    bool cancelling_editor_ = false;
};

}  // namespace quorvel
