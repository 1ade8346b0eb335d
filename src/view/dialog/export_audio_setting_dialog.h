#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "models/export/export_settings.h"
#include "models/rendering/work_rendering_response_event.h"
#include "view/dialog/exported_file_labels.h"

class QAction;
class QLabel;
namespace quorvel {

class Ui_ExportAudioSettingDialog;

class ExportAudioProgressDialog;

// The audio export of the current work: the user picks name, folder, range,
// merged or per track, channels, format, option and sample rate; "确认" renders
// what is missing, submits the AI-content label, has the engine write the files,
// puts the announcing clip in front when the visible label is chosen, tags each
// file with the label record and closes. The choices outlive the dialog in
// AppConfigCenter and are stored on "取消" and at the end of an export.
class ExportAudioSettingDialog : public QDialog {
    Q_OBJECT
public:
    ExportAudioSettingDialog(QString tagAudioPath, QString aiTagId, QString aiTagResult, QWidget* parent);
    ~ExportAudioSettingDialog() override;

    ExportAudioProgressDialog* progress_dialog() const;
    const std::vector<std::string>& exported_files() const { return exported_files_; }
    const QString& tag_audio_path() const { return tag_audio_path_; }
    bool tag_submitted() const { return tag_submitted_; }

    void SaveExportSettings();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void SlUpdateExportProgress(double pro);
    void SlExportSuccess();
    void SlSubmitTagInfoFailByNet(QString error, bool is_export_audio);
    void SlSubmitTagInfoSuccess(QString result, bool is_export_audio);
    void onNameChanged(QString str);
    void onCb1Check();
    void onCb2Check();
    void onCb3Check();
    void onCbox1Change(QAction* action);
    void onCbox2Change(QAction* action);
    void onCbox3Change(QAction* action);
    void onPost();
    void onCancel();
    void SlHandleRenderingResult(quorvel::WorkRenderingResponseEvent event);

private:
    // Where an attempt stands; replies are acted on only in the step that waits
    // for them.
    enum class Phase { kChoosing, kRendering, kLabelling, kEncoding, kWriting };

    void InitData();
    void InitConnections();
    void ChooseFolder();
    void OpenChoiceMenu(QWidget* box);
    void StoreChoices();
    // A pick of a drop-down entry: its position into `index`, its text on `shown`.
    void TakeChoice(QAction* action, int& index, QLabel* shown);
    void StartExport();
    void StartAudioExport();
    // Closes both dialogs with the success toast, or fails with the first cause.
    void FinishExport(const ExportLabelFailures& failures);
    // Ends the attempt: the cause in the log and as a toast, the strip failed.
    void Fail(const QString& cause);
    // An attempt is on its way and not cancelled.
    bool Busy() const;
    bool Waiting(Phase phase) const;

    ExportSettings settings_;
    // The choices 确认 was pressed for: the files go there, whatever is changed
    // while the strip is closed and the export on its way.
    ExportSettings confirmed_;
    std::unique_ptr<Ui_ExportAudioSettingDialog> ui_;
    QPointer<ExportAudioProgressDialog> progress_;
    QString ai_tag_id_;
    QString ai_tag_result_;
    QString tag_audio_path_;
    bool tag_submitted_ = false;
    // The label choice the service has recorded for this dialog's submission.
    bool submitted_label_ = true;
    std::vector<std::string> exported_files_;
    // Files the engine could not finish (a full disk): what was there stays.
    std::vector<std::string> unwritten_files_;
    bool explicit_label_ = true;
    Phase phase_ = Phase::kChoosing;
};

}  // namespace quorvel
