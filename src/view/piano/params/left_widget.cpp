/*
 * Shows the upper and lower limit of the edited range in two stacked labels. Both start with the
 * power icons, and later calls replace the content of the pair together. A label holds either a
 * pixmap or a text, so switching between icons and rap limits needs no clearing in between.
 */
#include "view/piano/params/left_widget.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>
#include <glog/logging.h>

#include "resources/img/image_resources.h"
#include "view/piano/params/curve_types.h"

namespace quorvel {
namespace {

const QSize kTabIconSize(34, 16);

// The object name doubles as the style sheet's id selector, which confines the style to this
// label.
QLabel* AxisLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("#%1 { font-family: 'Times New Roman'; font-style: normal; font-size: 10px; "
                                        "color: #FFFFFF; background: black; border-radius: 2px; }")
                             .arg(QLatin1String(name)));
    return label;
}

}  // namespace

LeftWidget::LeftWidget(QWidget* parent) : QWidget(parent) {
    InitImageResources();
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#25282B;"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    up_label_ = AxisLabel(this, "up_label");
    down_label_ = AxisLabel(this, "down_label");
    layout->addWidget(up_label_);
    layout->addWidget(down_label_);
    SetType(curve_types::kPower);
}

void LeftWidget::SetType(int type) {
    QString top;
    QString bottom;
    if (type == curve_types::kPower) {
        top = QStringLiteral(":/img/params/power_max");
        bottom = QStringLiteral(":/img/params/power_min");
    } else if (type == curve_types::kVolume) {
        top = QStringLiteral(":/img/params/volume_max");
        bottom = QStringLiteral(":/img/params/volume_min");
    } else {
        // Returns before either label is touched, so an unsupported type cannot leave a mixed
        // pair.
        return;
    }
    // Passing the ratio keeps the icons sharp on dense screens: at 2.0 the 34 by 16 icon is
    // requested as 68 by 32 device pixels.
    const qreal ratio = devicePixelRatioF();
    for (auto [label, path] : {std::pair{up_label_, top}, std::pair{down_label_, bottom}}) {
        QPixmap pixmap = QIcon(path).pixmap(kTabIconSize, ratio);
        label->setPixmap(pixmap);
    }
}

void LeftWidget::SetRapType() {
    LOG(INFO) << "quorvel::LeftWidget::SetRapType";
    up_label_->setText(tr("+10"));
    down_label_->setText(tr("-10"));
}

}  // namespace quorvel
