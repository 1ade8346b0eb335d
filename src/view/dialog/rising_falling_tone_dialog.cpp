#include "view/dialog/rising_falling_tone_dialog.h"

#include <QAction>
#include <QCursor>

#include "resources/img/image_resources.h"
#include "ui_rising_falling_tone_dialog.h"
#include "view/common/menu_common.h"
#include "view/dialog/fix_up_int_validator.h"
#include "view/dialog/tempo_field.h"

namespace quorvel {

namespace {

constexpr int kToneMenuMinWidth = 60;
constexpr int kMenuLift = 222;
constexpr int kMaxToneLength = 2;

}  // namespace

RisingFallingToneDialog::RisingFallingToneDialog(int tone, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_RisingFallingToneDialog>()), initial_tone_(tone) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &RisingFallingToneDialog::onPost);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->tone_sel_click, &QPushButton::clicked, this, &RisingFallingToneDialog::toneSelClick);

    ui_->tone_edit->setValidator(new FixUpIntValidator(kMinTone, kMaxTone, ui_->tone_edit));
    ui_->tone_edit->setMaxLength(kMaxToneLength);
    // Return in the field ends the entry (leaving the field repairs it) and
    // confirms the shift it holds.
    ConfirmOnEnter(ui_->tone_edit, ui_->post_bt);
    ui_->tone_edit->setText(QString::number(tone));
    // The field has the keys once the dialog shows: typing replaces the shown
    // shift (after a shown 0 the minus would be refused and -3 read as 3).
    ui_->tone_edit->selectAll();
}

RisingFallingToneDialog::~RisingFallingToneDialog() = default;

int RisingFallingToneDialog::ShownTone() const { return ui_->tone_edit->text().toInt(); }

void RisingFallingToneDialog::toneSelClick() {
    QStringList entries;
    for (int tone = kMaxTone; tone >= kMinTone; --tone) {
        entries.append(QString::number(tone));
    }
    auto* menu = new MenuCommon(kToneMenuMinWidth, this);
    menu->SetItems(entries, std::max(0, static_cast<int>(entries.indexOf(QString::number(ShownTone())))));
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { ui_->tone_edit->setText(action->text()); });
    menu->popup(QCursor::pos() - QPoint(0, kMenuLift));
}

void RisingFallingToneDialog::onPost() {
    // A field still being edited has not been repaired yet: a typed 8 is a 6.
    if (!ui_->tone_edit->hasAcceptableInput()) {
        QString text = ui_->tone_edit->text();
        ui_->tone_edit->validator()->fixup(text);
        ui_->tone_edit->setText(text);
    }
    const int tone = ShownTone();
    if (tone != initial_tone_) {
        emit notifyToneChange(tone);
    }
    accept();
}

}  // namespace quorvel
