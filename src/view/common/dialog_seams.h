#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLineEdit;
class QWidget;

namespace quorvel {

struct AppVersionInfo;
struct SimpleMidiTrack;

// How the editor opens the dialogs and overlays that are built above it. The
// program's root gives the real dialogs (SetDefaults), and tests put recording
// fakes in. An empty entry means the dialog does not exist, and the command
// that would open it is disabled.
struct DialogSeams {
    // Result of the save prompt: save, don't save (also a dismissal), cancel.
    static constexpr int kSave = 1;
    static constexpr int kDontSave = 0;
    static constexpr int kCancel = -1;

    // May an existing file of the same name be overwritten? 1 yes, 0 no
    // (CommonConfirmDialog).
    std::function<int(QWidget* parent)> confirm_overwrite;
    // The notice that the export carries a visible AI label: kExportWithLabel,
    // kExportWithoutLabel, or kCancel (Escape: no export at all).
    static constexpr int kExportWithLabel = 1;
    static constexpr int kExportWithoutLabel = 0;
    std::function<int(QWidget* parent)> export_hint;
    // The responsibility statement for an export without the label: 1 only when
    // the statement was ticked and accepted, 0 otherwise.
    std::function<int(QWidget* parent)> export_no_tag;
    // The folder the user picks for exports, the chooser opening at
    // `start_folder` (the one the dialog shows); empty when none was picked.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start_folder)>
        choose_export_folder;
    // A toast of `level` (QvToast's levels) with `text`.
    std::function<void(int level, const QString& text)> toast;
    // The confirmation of a singing-method switch, built without parent and
    // deleting itself when closed, with the signals SaveInfo(bool) and
    // CreatePatternToSaveInfo(bool); the caller runs it with exec. Without an
    // entry no switch is confirmed.
    std::function<QDialog*()> sing_method_dialog;

    // Each opener shows its dialog over `parent` (modal or not, as the dialog wants).
    std::function<void(QWidget* parent)> show_about;
    // Shows the manual tempo-tapping dialog modeless over `parent`; the tool bar and
    // the track view also have it offer the selected area's start only while the
    // work loops (`update_select_start`), the Tools menu does not.
    std::function<void(QWidget* parent, bool update_select_start)> show_manual_speed_test;
    std::function<void(QWidget* parent)> show_feedback;
    std::function<void(QWidget* parent)> show_shortcut_keys;
    std::function<void(QWidget* parent)> show_network_diagnosis;
    // Runs the MIDI export dialog modally; calls `on_result` with the chosen file
    // name (without suffix) and folder when the user confirms.
    std::function<void(const std::function<void(const QString& file_name, const QString& save_path)>& on_result)>
        run_export_midi_dialog;
    // The one-line text entry over `parent`, window-modal and non-blocking:
    // `confirmed` gets the text the user confirms, never called on cancel.
    struct TextEntry {
        QString title;
        // The line under the edit; empty for none.
        QString hint;
        // Shown all selected with the focus in the edit; without it the edit
        // starts empty and the focus stays where the dialog puts it.
        std::optional<QString> content;
        // The words that refuse a typed text, shown under the edit while the
        // dialog stays open; empty words, or no check, accept it.
        std::function<QString(const QString&)> refusal = {};
    };
    std::function<void(QWidget* parent, const TextEntry& entry, std::function<void(const QString&)> confirmed)>
        edit_text;
    // The guide overlays over the editor window `parent`: the beginner guide over
    // its six rectangles, the mark-track guide at one rectangle, the rap guide over
    // its six rectangles with the default rap singer's name, the new-UI guide, and
    // the MIDI-recording guide at the quantise (A) and record (B) buttons, both in
    // the window's coordinates. The rectangles come from a source the guides ask
    // again when the window changes its size or place.
    using GuideRectSource = std::function<QList<QRect>()>;
    std::function<void(QWidget* parent, const GuideRectSource& rects)> start_beginner_guide;
    std::function<void(QWidget* parent, const std::function<QRect()>& rect)> show_mark_guide;
    std::function<void(QWidget* parent, const GuideRectSource& rects, const QString& rap_singer_name)>
        start_rap_guide;
    std::function<void(QWidget* parent)> start_new_ui_guide;
    std::function<void(QWidget* parent, const QPoint& quantize_anchor, const QPoint& record_anchor)>
        start_midi_record_guide;
    // The save prompt; runs modally and answers kSave, kDontSave or kCancel
    // (also for Escape and the window's close). Without an entry nothing is
    // closed or replaced.
    std::function<int(QWidget* parent)> ask_save;

    // The tempo dialog "曲速设置" (no parent, deleted when closed) as the tempo
    // lane drives it: its line edit, and ClampBpmText, which clamps the edit to
    // 30..400 and writes it with one decimal.
    struct BpmDialog {
        QDialog* dialog = nullptr;
        QLineEdit* bpm_edit = nullptr;
        std::function<void()> clamp_bpm_text;
    };
    // The time-signature dialog over `parent` with its two edits and one snap for
    // each, which puts its edit's value in range: the numerator held to 1..16, the
    // denominator the nearest allowed value.
    struct TimeSignatureDialog {
        QDialog* dialog = nullptr;
        QLineEdit* numerator_edit = nullptr;
        QLineEdit* denominator_edit = nullptr;
        std::function<void()> snap_numerator;
        std::function<void()> snap_denominator;
    };
    // The track view's import and pattern dialogs, opened non-blocking over
    // `parent`; each answer arrives through its callback, a cancel calls nothing
    // (the tempo notice excepted). The MIDI track choice: kind 0 offers singing
    // only, 1 rap only (with a rap-type choice), 2 lets the user choose; the rows'
    // selected flags are the user's ticks when `confirmed` runs.
    using MidiImportConfirmed = std::function<void(bool is_add_bpm, bool is_add_lyric, bool is_sing, int rap_type)>;
    std::function<void(QWidget* parent, int kind, const QList<std::shared_ptr<SimpleMidiTrack>>& rows,
                       MidiImportConfirmed confirmed)>
        open_import_midi;
    // The notice that an accompaniment sets the work's tempo; it writes
    // "preferences_material_set_bpm_1" itself. `finished` gets the dialog's
    // result, non-zero when confirmed.
    std::function<void(QWidget* parent, std::function<void(int result)> finished)> open_import_bgm;
    // The pitch shift of an audio pattern in whole semitones (-6 .. 6), starting
    // at `current`; `changed` runs once, when the user confirms a different shift.
    std::function<void(QWidget* parent, float current, std::function<void(int tone)> changed)>
        open_rising_falling_tone;

    // The lanes open nothing while an entry is empty (tests may empty them).
    std::function<BpmDialog()> create_bpm_dialog;
    std::function<TimeSignatureDialog(QWidget* parent)> create_time_signature_dialog;

    // The update offer over the start page for the release the update check
    // reported: built with `parent`, deleting itself when closed; the start page
    // opens it and reads its finished result (0 rejected). When empty the start
    // page goes on as after a rejection.
    std::function<QDialog*(QWidget* parent, const AppVersionInfo& release)> update_version_dialog;

    // The browser login over the start page ("手机号登录/注册"), built with `parent`
    // and deleting itself when closed; finished 1 after a login. When empty the
    // button only closes the QR login.
    std::function<QDialog*(QWidget* parent)> browser_login_dialog;

    // The developer's choice of rendering server (Tools ▸ "选择地址", offered only
    // while QUORVEL_DEVELOPER_TOOLS=1).
    std::function<void(QWidget* parent)> show_server_choice;

    // The desktop calls behind the online dialogs; tests record them. Opens an
    // http(s) page in the system browser, false when refused.
    std::function<bool(const QString& address)> open_web_page;
    // Starts a program detached from this process, false when it did not start.
    std::function<bool(const QString& program, const QStringList& arguments)> start_detached;
    // The orderly quit of the program.
    std::function<void()> quit_application;

    static DialogSeams& Get();
    // Puts the defaults back and empties the other entries.
    static void Reset();
    // The root's maker of the defaults, given before the first Get(): Get() starts
    // with them and Reset() puts them back; without one every entry is empty.
    using MakeDefaults = DialogSeams (*)();
    static void SetDefaults(MakeDefaults make);
};

}  // namespace quorvel
