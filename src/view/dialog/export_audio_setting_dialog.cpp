/*
 * Takes the user's audio export choices and carries them through to labelled files on disk.
 * onPost() checks the choices and asks about the label; StartExport() then freezes them in
 * confirmed_ and asks for rendering, and the replies lead through the label submission and
 * StartAudioExport() to SlExportSuccess(), which labels the files and hands over to
 * FinishExport(). The steps are joined by signals from shared singletons, so phase_ records which
 * reply is due and others are dropped. Errors after the start go through Fail(), which puts phase_
 * back to kChoosing so the user can try again.
 */
#include "view/dialog/export_audio_setting_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "media/codec/export_formats.h"
#include "models/network/bean_convert_utils.h"
#include "models/export/app_config_center.h"
#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/works/user_work_center.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/menu_common.h"
#include "view/common/qv_toast.h"
#include "view/dialog/audio_export_job.h"
#include "view/dialog/audio_file_tags.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_done_text.h"
#include "view/dialog/export_audio_progress_dialog.h"
#include "view/dialog/export_folder.h"
#include "ui_export_audio_setting_dialog.h"
#include "view/edit/audio/audio_control.h"
#include "view/midi/midi_export.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// The two event types SlHandleRenderingResult() acts on; with another type the attempt simply goes
// on waiting.
constexpr int kAllSingingRendered = 6;
constexpr int kRenderingFailed = 8;

// Keeps the order of the list, because the settings store a choice as its position in it. An entry
// must hold at least one key, since firstKey() requires a non-empty map.
QStringList NamesOf(const AppConfigCenter::OptionList& list) {
    QStringList names;
    for (const auto& entry : list) {
        names.append(entry.firstKey());
    }
    return names;
}

QStringList FormatNames() {
    QStringList names;
    for (const auto& format : Singleton<AppConfigCenter>::Instance()->export_formats()) {
        names.append(format.firstKey());
    }
    return names;
}

// A stored index that no longer fits the list leaves the box blank instead of reading out of
// bounds: index 5 of three names gives an empty string.
QString NameAt(const QStringList& names, int index) { return index >= 0 && index < names.size() ? names[index] : QString(); }

// The position counts within the action's group, so the third entry gives 2. An action that is
// null or belongs to no group gives -1, which the callers take as no pick.
int PositionInGroup(QAction* action) {
    return action != nullptr && action->actionGroup() != nullptr ? action->actionGroup()->actions().indexOf(action)
                                                                 : -1;
}

QString JoinPaths(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) {
        names.append(QString::fromStdString(path));
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

ExportAudioSettingDialog::ExportAudioSettingDialog(QString tagAudioPath, QString aiTagId, QString aiTagResult,
                                                   QWidget* parent)
    : QDialog(parent),
      settings_(Singleton<AppConfigCenter>::Instance()->export_settings()),
      ui_(std::make_unique<Ui_ExportAudioSettingDialog>()),
      ai_tag_id_(std::move(aiTagId)),
      ai_tag_result_(std::move(aiTagResult)),
      tag_audio_path_(std::move(tagAudioPath)) {
    // setupUi() loads its icon and pixmaps from :/img straight away, so this has to come first.
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // accept() and reject() now delete the dialog as well, so it must live on the heap. A plain
    // hide(), as in onPost(), does not.
    setAttribute(Qt::WA_DeleteOnClose);
    // Filling the form before connecting it keeps the initial setChecked() calls from running the
    // choice handlers.
    InitData();
    InitConnections();
}

// progress_ is already null after onCancel() or a finished export; the strip is closed here when
// the dialog goes away by another route.
ExportAudioSettingDialog::~ExportAudioSettingDialog() {
    if (progress_ != nullptr) {
        progress_->reject();
        progress_ = nullptr;
    }
}

ExportAudioProgressDialog* ExportAudioSettingDialog::progress_dialog() const { return progress_; }

void ExportAudioSettingDialog::InitData() {
    // The boxes are plain widgets without a clicked signal, so eventFilter() watches them for
    // mouse presses.
    for (QWidget* box : {ui_->cbox1_parent_layout, ui_->cbox2_parent_layout, ui_->cbox3_parent_layout}) {
        box->setEnabled(true);
        box->installEventFilter(this);
    }
    progress_ = new ExportAudioProgressDialog(this);

    // Radio positions come from the settings file, which a person may have edited.
    settings_.isRange = qBound(0, settings_.isRange, 1);
    settings_.isSubTrack = qBound(0, settings_.isSubTrack, 1);
    settings_.channelIndex = qBound(0, settings_.channelIndex, 1);
    const AppConfigCenter* config = Singleton<AppConfigCenter>::Instance();
    ui_->cbox1_text1_label->setText(NameAt(FormatNames(), settings_.formatIndex));
    // The option list depends on the format, so optionIndex means something only together with
    // formatIndex.
    ui_->cbox2_text1_label->setText(NameAt(NamesOf(config->FormatOptions(settings_.formatIndex)), settings_.optionIndex));
    ui_->cbox3_text1_label->setText(NameAt(NamesOf(config->sample_rates()), settings_.sampleRateIndex));

    settings_.savePath = ExportFolder::StoredOr(settings_.savePath);
    ui_->file_path_label->setText(settings_.savePath);

    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    // baseName() stops at the first dot, so a project "song.v2.abc" suggests "song". A work
    // without a project file keeps the stored name.
    if (work != nullptr && !work->project_file_path().isEmpty()) {
        settings_.fileName = QFileInfo(work->project_file_path()).baseName();
    }
    ui_->file_name_edit->setText(settings_.fileName);

    // at() needs a valid position, which the bounds above ensure: a stored 7 became 1 and a stored
    // -3 became 0. Position 0 is the radio the form added to the group first.
    ui_->cb1_buttonGroup->buttons().at(settings_.isRange)->setChecked(true);
    ui_->cb2_buttonGroup->buttons().at(settings_.isSubTrack)->setChecked(true);
    ui_->cb3_buttonGroup->buttons().at(settings_.channelIndex)->setChecked(true);
    // No handler is connected yet, so the bounded positions and the new file name have to be
    // handed back explicitly.
    StoreChoices();
}

void ExportAudioSettingDialog::InitConnections() {
    // textEdited fires for typing only, so a setText() from code does not come back as a user
    // choice.
    connect(ui_->file_name_edit, &QLineEdit::textEdited, this, &ExportAudioSettingDialog::onNameChanged);
    // A pick toggles both radios of a pair, so the handler runs twice. It reads the state of the
    // first radio and ignores the signal's argument, so both runs store the same value.
    for (QRadioButton* radio : {ui_->cb1_1_bt, ui_->cb1_2_bt}) {
        connect(radio, &QRadioButton::toggled, this, &ExportAudioSettingDialog::onCb1Check);
    }
    for (QRadioButton* radio : {ui_->cb2_1_bt, ui_->cb2_2_bt}) {
        connect(radio, &QRadioButton::toggled, this, &ExportAudioSettingDialog::onCb2Check);
    }
    for (QRadioButton* radio : {ui_->cb3_1_bt, ui_->cb3_2_bt}) {
        connect(radio, &QRadioButton::toggled, this, &ExportAudioSettingDialog::onCb3Check);
    }
    connect(ui_->file_save_bt, &QPushButton::clicked, this, &ExportAudioSettingDialog::ChooseFolder);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ExportAudioSettingDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ExportAudioSettingDialog::onCancel);
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, this,
            &ExportAudioSettingDialog::SlHandleRenderingResult);
    ui_->post_bt->setShortcut(QKeySequence(Qt::Key_Return));
    AudioControl* control = Singleton<AudioControl>::Instance();
    connect(control, &AudioControl::ExportAudioProgress, this, &ExportAudioSettingDialog::SlUpdateExportProgress);
    connect(control, &AudioControl::ExportAudioEnd, this, &ExportAudioSettingDialog::SlExportSuccess);
    connect(bus, &ModelProvider::SnRepSubmitAiTagInfoFailByNet, this,
            &ExportAudioSettingDialog::SlSubmitTagInfoFailByNet);
    connect(bus, &ModelProvider::SnRepSubmitAiTagInfoSuccessByNet, this,
            &ExportAudioSettingDialog::SlSubmitTagInfoSuccess);
}

// --- Choices ---

void ExportAudioSettingDialog::StoreChoices() { Singleton<AppConfigCenter>::Instance()->SetExportSettings(settings_); }

// Runs on every edit and accepts an empty name for the moment; onPost() is where an empty one is
// refused.
void ExportAudioSettingDialog::onNameChanged(QString str) {
    settings_.fileName = str;
    StoreChoices();
}

void ExportAudioSettingDialog::onCb1Check() {
    // The numbers are positions in the button group, which InitData() uses to check the same radio
    // again: 0 for the first, 1 for the second.
    settings_.isRange = ui_->cb1_1_bt->isChecked() ? 0 : 1;
    StoreChoices();
}

void ExportAudioSettingDialog::onCb2Check() {
    settings_.isSubTrack = ui_->cb2_1_bt->isChecked() ? 0 : 1;
    StoreChoices();
}

void ExportAudioSettingDialog::onCb3Check() {
    settings_.channelIndex = ui_->cb3_1_bt->isChecked() ? 0 : 1;
    StoreChoices();
}

void ExportAudioSettingDialog::ChooseFolder() {
    const QString folder =
        DialogSeams::Get().choose_export_folder(this, tr("选择导出目录"), ui_->file_path_label->text());
    // An empty result means nothing was chosen, and the former folder stays in place.
    if (folder.isEmpty()) {
        return;
    }
    ui_->file_path_label->setText(folder);
    settings_.savePath = folder;
    StoreChoices();
}

bool ExportAudioSettingDialog::eventFilter(QObject* object, QEvent* event) {
    auto* box = qobject_cast<QWidget*>(object);
    if (ui_ == nullptr ||
        (box != ui_->cbox1_parent_layout && box != ui_->cbox2_parent_layout && box != ui_->cbox3_parent_layout)) {
        // Also reached when the object is not a widget: the cast then gives null, which matches
        // none of the boxes.
        return QDialog::eventFilter(object, event);
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenChoiceMenu(box);
        // True consumes the press. Other events of a box get false below and reach it as usual.
        return true;
    }
    return false;
}

// Returns as soon as the menu is shown; the pick arrives later through triggered. The names must
// be passed in the order of the settings' positions, because the handlers store the position of
// the picked action.
void ExportAudioSettingDialog::OpenChoiceMenu(QWidget* box) {
    const AppConfigCenter* config = Singleton<AppConfigCenter>::Instance();
    auto* menu = new MenuCommon(110, this);
    if (box == ui_->cbox1_parent_layout) {
        menu->SetItems(FormatNames(), settings_.formatIndex);
        connect(menu, &QMenu::triggered, this, &ExportAudioSettingDialog::onCbox1Change);
    } else if (box == ui_->cbox2_parent_layout) {
        menu->SetItems(NamesOf(config->FormatOptions(settings_.formatIndex)), settings_.optionIndex);
        connect(menu, &QMenu::triggered, this, &ExportAudioSettingDialog::onCbox2Change);
    } else {
        menu->SetItems(NamesOf(config->sample_rates()), settings_.sampleRateIndex);
        connect(menu, &QMenu::triggered, this, &ExportAudioSettingDialog::onCbox3Change);
    }
    menu->move(QCursor::pos());
    menu->show();
}

void ExportAudioSettingDialog::onCbox1Change(QAction* action) {
    const int n = PositionInGroup(action);
    // Picking the current format again must not go further, or it would put the user's option back
    // to the format's preset.
    if (n < 0 || n == settings_.formatIndex) {
        return;
    }
    settings_.formatIndex = n;
    ui_->cbox1_text1_label->setText(action->text());
    const media::ExportFormat* picked = media::ExportFormatAt(n);
    // The old option index belongs to the former format's list. A format whose option_on_pick is 2
    // starts on its third option, and an unknown format starts on the first.
    settings_.optionIndex = picked != nullptr ? picked->option_on_pick : 0;
    ui_->cbox2_text1_label->setText(
        NameAt(NamesOf(Singleton<AppConfigCenter>::Instance()->FormatOptions(n)), settings_.optionIndex));
    StoreChoices();
}

void ExportAudioSettingDialog::onCbox2Change(QAction* action) {
    TakeChoice(action, settings_.optionIndex, ui_->cbox2_text1_label);
}

void ExportAudioSettingDialog::onCbox3Change(QAction* action) {
    TakeChoice(action, settings_.sampleRateIndex, ui_->cbox3_text1_label);
}

// `index` refers to a field of settings_, so it has to be written before StoreChoices() passes
// settings_ on.
void ExportAudioSettingDialog::TakeChoice(QAction* action, int& index, QLabel* shown) {
    const int n = PositionInGroup(action);
    if (n < 0) {
        return;
    }
    index = n;
    shown->setText(action->text());
    StoreChoices();
}

// The choices are saved even though nothing is exported. Clearing progress_ makes Busy() false, so
// replies that still arrive before the dialog is deleted are ignored.
void ExportAudioSettingDialog::onCancel() {
    SaveExportSettings();
    if (progress_ != nullptr) {
        progress_->reject();
        progress_ = nullptr;
    }
    reject();
}

// Writes settings_ and not confirmed_, so a choice changed while an export was running is the one
// remembered.
void ExportAudioSettingDialog::SaveExportSettings() {
    const QByteArray json = QJsonDocument(settings_.ToJson()).toJson(QJsonDocument::Indented);
    Singleton<ModelProvider>::Instance()->SetSetting("project", "project_export_setting_1", QString::fromUtf8(json));
}

// --- The export ---

bool ExportAudioSettingDialog::Busy() const {
    // Cancelling the strip leaves phase_ where it was. Without the IsCanceled() test a dropped
    // attempt would still count as running, and "确认" would only show its strip again.
    return phase_ != Phase::kChoosing && progress_ != nullptr && !progress_->IsCanceled();
}

bool ExportAudioSettingDialog::Waiting(Phase phase) const { return phase_ == phase && Busy(); }

// Makes its checks before the dialog hides or anything is rendered; a failed one shows a toast and
// leaves the choices open for correction.
void ExportAudioSettingDialog::onPost() {
    if (Busy()) {
        // The strip was only closed; the export goes on.
        progress_->show();
        return;
    }
    if (settings_.savePath.isEmpty() || settings_.fileName.isEmpty()) {
        DialogSeams::Get().toast(kToastError, tr("路径或文件名不能为空哦"));
        return;
    }
    DialogSeams& seams = DialogSeams::Get();
    if (const QString problem = ExportFolder::Problem(settings_.savePath); !problem.isEmpty()) {
        seams.toast(kToastError, problem);
        return;
    }
    // Every track silenced leaves a file per track nothing to hold; the engine would
    // refuse only after the rendering and the label, with no word of why.
    if (const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork(); work != nullptr) {
        // This job is only looked at for its paths, start and duration and then dropped, so 0 is
        // enough as node id; StartAudioExport() builds the real one. Without a current work these
        // checks are skipped, and StartAudioExport() fails the attempt.
        const AudioExportJob job = BuildAudioExportJob(*work, settings_, 0);
        if (settings_.isSubTrack == 1 && job.paths.empty()) {
            seams.toast(kToastError, tr("没有可导出的轨道，请取消静音后再导出"));
            return;
        }
        // Likewise a work without a pattern, or a range the engine does not take.
        if (!(job.duration > 0.0)) {
            seams.toast(kToastError, tr("没有可导出的内容，请先添加音频或歌声"));
            return;
        }
        if (!AudioControl::ExportRangeFits(job.start, job.duration)) {
            seams.toast(kToastError, tr("导出时长不能超过60分钟"));
            return;
        }
    }
    // The order of the conditions matters: the question is put only when a merged export would
    // land on an existing file, and only the answer 1 goes on.
    if (settings_.isSubTrack == 0 && QFileInfo::exists(MergedExportPath(settings_)) && seams.confirm_overwrite(this) != 1) {
        return;
    }
    // The dialog stays hidden while the label questions are open, so each path below has to show
    // it again.
    hide();
    const int label_choice = seams.export_hint(this);
    if (label_choice == DialogSeams::kExportWithLabel) {
        show();
        // Set before the start because later steps depend on it: whether an earlier label
        // submission can be reused, and whether the clip is put into the files.
        explicit_label_ = true;
        StartExport();
        return;
    }
    if (label_choice != DialogSeams::kExportWithoutLabel) {
        show();
        return;
    }
    // Leaving out the visible label needs a second agreement. Refusing it returns to the form with
    // nothing started.
    const bool agreed = seams.export_no_tag(this) == 1;
    show();
    if (agreed) {
        explicit_label_ = false;
        StartExport();
    }
}

void ExportAudioSettingDialog::StartExport() {
    if (progress_ == nullptr) {
        return;
    }
    // Later steps read this copy, so a folder changed while the strip is closed does not redirect
    // the running export.
    confirmed_ = settings_;
    progress_->open();
    progress_->SetState(ExportAudioProgressDialog::kPreparing);
    // Has to precede the request: an answer that came from within the call would otherwise be
    // dropped by Waiting().
    phase_ = Phase::kRendering;
    Singleton<AudioControl>::Instance()->RequestExportRendering();
}

void ExportAudioSettingDialog::SlHandleRenderingResult(quorvel::WorkRenderingResponseEvent event) {
    if (!Waiting(Phase::kRendering)) {
        return;
    }
    // A retry after a failed encoding can skip the submission. If the label was submitted as
    // visible and the retry is without it, the two flags differ and it is submitted again.
    if (event.type == kAllSingingRendered) {
        // A label recorded with the other choice would misdescribe these files.
        if (tag_submitted_ && submitted_label_ == explicit_label_) {
            StartAudioExport();
            return;
        }
        // Set before the emit, since a directly connected receiver may reply inside it and the
        // reply counts only in kLabelling.
        phase_ = Phase::kLabelling;
        emit Singleton<ModelProvider>::Instance()->SnReqSubmitAiTagInfo(ai_tag_id_, explicit_label_, JoinAllLyrics(),
                                                                       true);
    } else if (event.type == kRenderingFailed) {
        Fail(tr("导出失败：AI合成失败"));
    }
}

void ExportAudioSettingDialog::SlSubmitTagInfoSuccess(QString result, bool is_export_audio) {
    // The flag tells the replies meant for an audio export from others on the same signal.
    if (!is_export_audio || !Waiting(Phase::kLabelling)) {
        return;
    }
    tag_submitted_ = true;
    submitted_label_ = explicit_label_;
    QV_DEBUG(LOG_CAT_NETWORK) << "export submit ai tag info success: " << result;
    StartAudioExport();
}

void ExportAudioSettingDialog::SlSubmitTagInfoFailByNet(QString error, bool is_export_audio) {
    if (!is_export_audio || !Waiting(Phase::kLabelling)) {
        return;
    }
    // Also forgets an earlier success with the other label choice, so the next attempt submits
    // again.
    tag_submitted_ = false;
    QV_DEBUG(LOG_CAT_NETWORK) << "export submit ai tag info fail: " << error;
    Fail(tr("导出信息提交失败，页面停留超时，请关闭后重新打开"));
}

void ExportAudioSettingDialog::StartAudioExport() {
    // Emptied before the first possible failure, so exported_files() does not report the paths of
    // an earlier attempt.
    exported_files_.clear();
    unwritten_files_.clear();
    // Creates a folder that has disappeared, with its parents; an existing one is left as it is.
    QDir().mkpath(confirmed_.savePath);
    // Rendering and labelling take a while: the folder checked on 确认 may have
    // gone or turned read-only since, and the engine's refusal would not say so.
    if (const QString problem = ExportFolder::Problem(confirmed_.savePath); !problem.isEmpty()) {
        Fail(problem);
        return;
    }
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (work == nullptr) {
        Fail(tr("导出失败：AudioSDK导出返回失败"));
        return;
    }
    AudioExportJob job =
        BuildAudioExportJob(*work, confirmed_, Singleton<AudioControl>::Instance()->ExportMasterNodeId());
    // Must be copied before the call below moves job.paths away. The plain numbers of the job stay
    // readable after the moves.
    exported_files_ = job.paths;
    const std::map<std::string, std::string> tags = BeanConvertUtils::JStr2AiTagInfo(ai_tag_result_);
    const bool started = Singleton<AudioControl>::Instance()->ExportAudio(
        std::move(job.track_ids), std::move(job.paths), tags, job.channels, job.sample_rate, job.value, job.start,
        job.duration);
    const QString comma = QStringLiteral("，");
    QV_DEBUG(LOG_CAT_RENDERING).noquote()
        << QStringLiteral("===========导出参数：") + QString::number(job.channels) + comma +
               QString::number(job.sample_rate) + comma + QString::number(job.value) + comma +
               QString::number(job.start) + comma + QString::number(job.duration) + comma +
               (started ? QStringLiteral("true") : QStringLiteral("false"));
    if (!started) {
        Fail(tr("导出失败：AudioSDK导出返回失败"));
        return;
    }
    // Progress and end signals count only from here on, so they have to be delivered after
    // ExportAudio() has returned.
    phase_ = Phase::kEncoding;
    progress_->SetState(ExportAudioProgressDialog::kExporting);
}

void ExportAudioSettingDialog::SlUpdateExportProgress(double pro) {
    if (progress_ != nullptr && !progress_->IsDestroying() && phase_ == Phase::kEncoding) {
        // `pro` is a fraction and the cast cuts off the decimals: 0.426 shows 42, and 100 appears
        // only once 1.0 is reached.
        progress_->SetProgress(static_cast<int>(pro * 100));
    }
}

void ExportAudioSettingDialog::SlExportSuccess() {
    // An end that raced a cancel belongs to the attempt the user dropped.
    if (!Waiting(Phase::kEncoding)) {
        return;
    }
    SaveExportSettings();
    // Leaving kEncoding makes a second end signal harmless, while Busy() stays true until the
    // files are labelled.
    phase_ = Phase::kWriting;
    progress_->SetState(ExportAudioProgressDialog::kWriting);
    // A file the engine could not finish never replaced what was at its path:
    // the clip and the label would go into that old file.
    unwritten_files_ = Singleton<AudioControl>::Instance()->UnwrittenExportFiles();
    // With files a, b, c and b unwritten, a and c remain and are still labelled, although
    // FinishExport() then reports the attempt as failed. Paths are compared as exact strings.
    exported_files_.erase(std::remove_if(exported_files_.begin(), exported_files_.end(),
                                         [this](const std::string& path) {
                                             return std::find(unwritten_files_.cbegin(), unwritten_files_.cend(),
                                                              path) != unwritten_files_.cend();
                                         }),
                          exported_files_.end());
    const AudioFileTags tags{{"AIGC", ai_tag_result_.toUtf8().toStdString()}};
    // With no file left to label, the outcome rests on unwritten_files_ alone.
    if (exported_files_.empty()) {
        FinishExport({});
        return;
    }
    // Without the visible label just the tag record is written, directly on this thread.
    if (!explicit_label_) {
        FinishExport(TagExportedFiles(exported_files_, tags));
        return;
    }
    // The clip work runs on a pool thread to keep the window responsive. QtConcurrent::run()
    // copies its arguments, so the worker does not touch the members. Connecting before
    // setFuture() ensures finished is not missed, and `this` as context keeps the lambda from
    // running on a deleted dialog.
    auto* watcher = new QFutureWatcher<ExportLabelFailures>(this);
    connect(watcher, &QFutureWatcher<ExportLabelFailures>::finished, this, [this, watcher] {
        watcher->deleteLater();
        FinishExport(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(ClipAndTagExportedFiles, tag_audio_path_.toUtf8().toStdString(), exported_files_, tags));
}

// Unwritten files outrank labelling errors. If both clip and tags failed, both lists are logged
// but the toast names the clip.
void ExportAudioSettingDialog::FinishExport(const ExportLabelFailures& failures) {
    if (!unwritten_files_.empty()) {
        QV_WARNING(LOG_CAT_RENDERING) << "export files not written: " << JoinPaths(unwritten_files_);
        Fail(tr("导出失败：文件未能完整写入，请检查磁盘空间"));
        return;
    }
    const std::vector<std::string>& clip_failures = failures.clip;
    const std::vector<std::string>& tag_failures = failures.tags;
    if (!clip_failures.empty() || !tag_failures.empty()) {
        if (!clip_failures.empty()) {
            QV_WARNING(LOG_CAT_RENDERING) << "export tag audio failed: " << JoinPaths(clip_failures);
        }
        if (!tag_failures.empty()) {
            QV_WARNING(LOG_CAT_RENDERING) << "export aigc tag failed: " << JoinPaths(tag_failures);
        }
        Fail(clip_failures.empty() ? tr("导出失败：AI标识写入失败") : tr("导出失败：AI标识音频添加失败"));
        return;
    }
    // Both dialogs close now: the toast says where the files went.
    const QString folder = exported_files_.empty()
                               ? confirmed_.savePath
                               : QFileInfo(QString::fromStdString(exported_files_.front())).absolutePath();
    DialogSeams::Get().toast(kToastSuccessAlt, ExportDoneText(folder));
    // Cleared after accept() so the destructor does not reject a strip that has already been
    // accepted.
    if (progress_ != nullptr) {
        progress_->accept();
        progress_ = nullptr;
    }
    accept();
}

// Leaves the dialog open. With phase_ back at kChoosing, late replies are dropped and "确认" starts
// a new attempt; a label submission that succeeded stays recorded and may be reused.
void ExportAudioSettingDialog::Fail(const QString& cause) {
    phase_ = Phase::kChoosing;
    QV_WARNING(LOG_CAT_RENDERING) << cause;
    DialogSeams::Get().toast(kToastError, cause);
    if (progress_ != nullptr) {
        progress_->SetState(ExportAudioProgressDialog::kFailed);
    }
}

}  // namespace quorvel
