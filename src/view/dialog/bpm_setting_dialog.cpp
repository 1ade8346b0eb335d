#include "view/dialog/bpm_setting_dialog.h"

#include <QEvent>

#include "models/provider/model_provider.h"
#include "ui_bpm_setting_dialog.h"
#include "util/singleton.h"
#include "view/dialog/tempo_field.h"

namespace quorvel {

namespace {
constexpr int kMaxBpmFieldChars = 5;
}  // namespace

BPMSettingDialog::BPMSettingDialog() : QDialog(nullptr), ui_(std::make_unique<Ui_BPMSettingDialog>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->setupUi(this);
    setWindowTitle(tr("曲速设置"));
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->post_bt, &QPushButton::clicked, this, &QDialog::accept);

    // No decimals: the validator refuses any digit after the point.
    ui_->bpm_et_->setValidator(NewBpmValidator(0, ui_->bpm_et_));
    ui_->bpm_et_->setMaxLength(kMaxBpmFieldChars);
    ConfirmOnEnter(ui_->bpm_et_, ui_->post_bt);
    ui_->bpm_et_->installEventFilter(this);

    const double stored = Singleton<ModelProvider>::Instance()->GetDoubleSetting("preferences", "preferences_bpm", 120);
    ui_->bpm_et_->setText(QString::number(stored, 'f', 1));
    // The field has the keys once the dialog shows: typing replaces the tempo, as
    // the validator refuses any digit added after its decimal.
    ui_->bpm_et_->selectAll();
}

BPMSettingDialog::~BPMSettingDialog() = default;

void BPMSettingDialog::ClampBpmText() { ui_->bpm_et_->setText(ClampedBpmText(ui_->bpm_et_->text())); }

float BPMSettingDialog::GetBpm() {
    ClampBpmText();
    return ui_->bpm_et_->text().toFloat();
}

bool BPMSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == ui_->bpm_et_) {
        ClampBpmText();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quorvel
