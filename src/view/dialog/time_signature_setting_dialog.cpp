/*
 * Lets the user enter a numerator and a denominator, seeded from the stored preferences, and keeps
 * both within the allowed values. A field is corrected when it loses focus and again when the
 * caller reads it through Numerator or Denominator, so half-typed text is not handed out. Return
 * drops the focus, which runs the correction in eventFilter, and then clicks the confirming
 * button. The popup menu is a second way to fill the denominator.
 */
#include "view/dialog/time_signature_setting_dialog.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QIntValidator>

#include <algorithm>
#include <cstdlib>

#include "models/provider/model_provider.h"
#include "resources/img/image_resources.h"
#include "ui_time_signature_setting_dialog.h"
#include "util/singleton.h"
#include "view/common/menu_common.h"
#include "view/dialog/tempo_field.h"

namespace quorvel {

namespace {
// Two digits are enough for 16, the largest allowed value.
constexpr int kMaxChars = 2;
constexpr int kMeterMenuMinWidth = 80;
}  // namespace

TimeSignatureSettingDialog::TimeSignatureSettingDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_TimeSignatureSettingDialog>()), allowed_values_({1, 2, 4, 8, 16}) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->post_bt, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->sel_bt_, &QPushButton::clicked, this, &TimeSignatureSettingDialog::ShowDenominatorMenu);

    const ModelProvider* settings = Singleton<ModelProvider>::Instance();
    const struct {
        QLineEdit* edit;
        const char* key;
    } fields[] = {{ui_->ts1_et_, "preferences_beat_x"}, {ui_->ts2_et_, "preferences_beat_y"}};
    for (const auto& field : fields) {
        // The first and last list entries serve as range ends here and in ClampNumerator, so the
        // list must stay ascending and non-empty. The validator still lets a denominator of 3
        // through; SnapToAllowedValue deals with that.
        field.edit->setValidator(new QIntValidator(allowed_values_.first(), allowed_values_.last(), field.edit));
        field.edit->setMaxLength(kMaxChars);
        ConfirmOnEnter(field.edit, ui_->post_bt);
        field.edit->installEventFilter(this);
        field.edit->setText(QString::number(settings->GetIntSetting("preferences", field.key, 4)));
    }
    // The numerator has the keys once the dialog shows: typing replaces the shown
    // value instead of running into it (a 3 after the 4 would be 43, held to 16).
    ui_->ts1_et_->selectAll();
}

TimeSignatureSettingDialog::~TimeSignatureSettingDialog() = default;

QLineEdit* TimeSignatureSettingDialog::numerator_edit() const { return ui_->ts1_et_; }
QLineEdit* TimeSignatureSettingDialog::denominator_edit() const { return ui_->ts2_et_; }

int TimeSignatureSettingDialog::Numerator() {
    ClampNumerator();
    return ui_->ts1_et_->text().toInt();
}

int TimeSignatureSettingDialog::Denominator() {
    SnapToAllowedValue();
    return ui_->ts2_et_->text().toInt();
}

void TimeSignatureSettingDialog::ClampNumerator() {
    const int value = std::clamp(ui_->ts1_et_->text().toInt(), allowed_values_.first(), allowed_values_.last());
    ui_->ts1_et_->setText(QString::number(value));
}

void TimeSignatureSettingDialog::SnapToAllowedValue() {
    const int value = ui_->ts2_et_->text().toInt();
    int best = allowed_values_.first();
    for (const int allowed : allowed_values_) {
        if (allowed == value) {
            best = allowed;
            break;
        }
        // The strict comparison makes a tie keep the earlier, smaller value. For 6, best moves
        // from 1 to 2 to 4 (distance 2); 8 is also 2 away and does not replace it. An empty field
        // reads as 0 and gives 1.
        if (std::abs(allowed - value) < std::abs(best - value)) {
            best = allowed;
        }
    }
    ui_->ts2_et_->setText(QString::number(best));
}

bool TimeSignatureSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui_->ts1_et_) {
            ClampNumerator();
        } else if (watched == ui_->ts2_et_) {
            SnapToAllowedValue();
        }
    }
    // The event is only observed: passing it to the base class lets the field still do its own
    // focus handling.
    return QDialog::eventFilter(watched, event);
}

void TimeSignatureSettingDialog::ShowDenominatorMenu() {
    QStringList items;
    for (const int allowed : allowed_values_) {
        items.append(QString::number(allowed));
    }
    auto* menu = new MenuCommon(kMeterMenuMinWidth, this);
    // The match is made on text, and indexOf gives -1 when the field holds none of the items, as
    // when it is empty.
    menu->SetItems(items, static_cast<int>(items.indexOf(ui_->ts2_et_->text())));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { ui_->ts2_et_->setText(action->data().toString()); });
    menu->popup(QCursor::pos());
}

}  // namespace quorvel
