#include "view/common/mixer_scale.h"

#include <algorithm>
#include <cmath>

#include "view/common/focus_clear_line_edit.h"
#include "view/undo/command/track/mixer_value.h"

namespace quorvel {

DecibelScale DecibelScale::ForFader(int width) {
    // A fader squeezed below its margins still gets a scale that maps somewhere.
    const double usable = std::max(width - 17, 0);
    return DecibelScale(usable * 8 / 9 + 3, usable / 9 + 3, usable * 4 / 9 + 3);
}

DecibelScale DecibelScale::ForReverbBar(int width) {
    const double usable = std::max(width, 0);
    return DecibelScale(usable * 8 / 9, usable / 9, usable * 4 / 9);
}

int DecibelScale::PosFromDb(double db) const {
    double x = 0.0;
    if (db > 0) {
        x = zero_ + upper_ * db / 6;
    } else if (db == 0) {
        x = zero_;
    } else if (db > -24) {
        x = lower_ + lower_ * (db + 24) / 24;
    } else {
        x = std::pow(lower_, (db + 72) / 48);
    }
    // Meter levels far outside the range must not overflow the cast.
    if (!(x > 0)) {
        return 0;
    }
    // The nudge keeps exact pixels such as +6 dB at W - 11 from rounding down.
    return static_cast<int>(std::min(x + 1e-9, 1e6));
}

double DecibelScale::DbFromPos(int x) const {
    const double p = x;
    if (p > zero_ + 2) {
        return (p - zero_) / upper_ * 6;
    }
    // Strict on both sides: Z + 2 itself belongs to the segment below 0 dB.
    if (p > zero_ - 2 && p < zero_ + 2) {
        return 0.0;
    }
    if (p > lower_) {
        return (p - lower_) / lower_ * 24 - 24;
    }
    return std::log(p) / std::log(lower_) * 48 - 72;
}

double ClampMixerDb(double db) {
    if (std::isnan(db)) {
        return kMixerMinDb;
    }
    return std::clamp(db, kMixerMinDb, kMixerMaxDb);
}

QString MixerValueText(double value) {
    return QString::number(ShownMixerValue(value), 'f', 1);
}

double ReadTypedNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && !std::isnan(value) ? value : 0.0;
}

FocusClearLineEdit* EnsureMixerEditor(QWidget* control, QPointer<FocusClearLineEdit>& editor, const QRect& geometry,
                                      const std::function<void(const QString&)>& commit) {
    QWidget* host = control;
    QRect place = geometry;
    if (!control->rect().contains(geometry) && control->parentWidget() != nullptr) {
        host = control->parentWidget();
        place = geometry.translated(control->pos());
    }
    if (editor == nullptr) {
        editor = new FocusClearLineEdit(host);
        editor->setFixedSize(geometry.size());
        QObject::connect(editor, &FocusClearLineEdit::CommitValue, control, commit);
        // Cancelled, the control keeps the value it had and still shows.
        QObject::connect(editor, &FocusClearLineEdit::CancelValue, editor, &QWidget::hide);
    }
    // Over the control where it lies now, above whatever lies beside it.
    editor->move(place.topLeft());
    editor->raise();
    return editor;
}

void CancelMixerEditor(FocusClearLineEdit* editor) {
    if (editor != nullptr && editor->isVisible()) {
        editor->Cancel();
    }
}

void DetachMixerEditor(QWidget* control, FocusClearLineEdit* editor) {
    if (editor != nullptr) {
        QObject::disconnect(editor, nullptr, control, nullptr);
        if (editor->parent() != control) {
            delete editor;
        }
    }
}

void OpenMixerEditor(FocusClearLineEdit* editor, double value) {
    editor->setText(MixerValueText(value));
    editor->show();
    editor->selectAll();
    editor->setFocus();
}

}  // namespace quorvel
