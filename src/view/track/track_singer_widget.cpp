/*
 * Builds the header column beside the track view: a bar with two picture buttons, a separator and
 * the row list, stacked without gaps. The form is set up first, since the tooltips, connections
 * and list that follow use the buttons and layout it makes. A click on the lane toggle stores the
 * setting and goes out both as this widget's signal and as the shared state's, so requests that
 * arrive by signal are turned into clicks on that same button. The add button opens a menu at the
 * cursor.
 */
#include "view/track/track_singer_widget.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "models/provider/model_provider.h"
#include "models/service/track_module_service.h"
#include "resources/img/image_resources.h"
#include "util/singleton.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_tool_tiper.h"
#include "view/track/new_track_menu.h"
#include "view/track/track_singer_list.h"
#include "view/track/track_state.h"

namespace quorvel {

namespace {

constexpr char kColumnSheet[] = "background-color:#25282B;\nborder:none;\n";

// The object name is part of the wiring: connectSlotsByName pairs it with a slot called on_, the
// name, then _clicked, so "add_singer_" needs the double underscore in on_add_singer__clicked.
QPushButton* PictureButton(QWidget* parent, const char* name, const QString& sheet) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(20, 20);
    button->setText(QString());
    button->setStyleSheet(sheet);
    return button;
}

}  // namespace

TrackSingerWidget::TrackSingerWidget(TrackState* state, QWidget* parent) : QWidget(parent), state_(state) {
    InitImageResources();
    SetupForm();
    setAttribute(Qt::WA_StyledBackground);
    new QvToolTiper(add_singer_, tr("新建轨道"), QString());
    new QvToolTiper(control_area_btn_, tr("轨道设置"), QString());
    // setChecked raises toggled, not clicked, so restoring the stored choice neither writes it
    // back nor signals the lanes.
    control_area_btn_->setChecked(
        Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_control_area", false));
    connect(state_, &TrackState::SnClickControlAreaButton, control_area_btn_, &QPushButton::click);
    connect(control_area_btn_, &QPushButton::clicked, state_, &TrackState::SnOpenControlArea);
    connect(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnForceOpenControlArea, this, [this] {
        // click() flips the toggle, so without this check a request to open would close lanes that
        // are already open.
        if (!control_area_btn_->isChecked()) {
            control_area_btn_->click();
        }
    });
    list_ = new TrackSingerList(state_);
    layout_->addWidget(list_);
    list_->lower();
}

TrackSingerWidget::~TrackSingerWidget() = default;

void TrackSingerWidget::SetupForm() {
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("quorvel__TrackSingerWidget"));
    }
    resize(362, 300);
    setMinimumWidth(360);
    setMaximumWidth(362);
    setStyleSheet(QLatin1String(kColumnSheet));
    layout_ = new QVBoxLayout(this);
    layout_->setObjectName(QStringLiteral("layout"));
    layout_->setSpacing(0);
    layout_->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget"));
    bar->setFixedHeight(34);
    bar->setStyleSheet(QLatin1String(kColumnSheet));
    auto* bar_layout = new QHBoxLayout(bar);
    bar_layout->setObjectName(QStringLiteral("horizontalLayout"));
    bar_layout->setSpacing(0);
    bar_layout->setContentsMargins(10, 0, 10, 0);
    add_singer_ = PictureButton(bar, "add_singer_",
                                QStringLiteral("QPushButton{border:none;image:url(:/img/singer/add_singer_default);}"
                                               "QPushButton:pressed{image:url(:/img/singer/add_singer_press);}"
                                               "QPushButton:hover{image:url(:/img/singer/add_singer_hover);}"));
    bar_layout->addWidget(add_singer_);
    bar_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The checked rules follow the hover rule, so an open toggle keeps its pressed picture under
    // the cursor.
    control_area_btn_ = PictureButton(
        bar, "control_area_btn",
        QStringLiteral("QPushButton{border:none;image:url(:/img/control_area/control_area_default);}"
                       "QPushButton:hover{image:url(:/img/control_area/control_area_hover);}"
                       "QPushButton:checked{image:url(:/img/control_area/control_area_press);}"
                       "QPushButton:checked:hover{image:url(:/img/control_area/control_area_press);}"));
    control_area_btn_->setCheckable(true);
    bar_layout->addWidget(control_area_btn_);
    layout_->addWidget(bar);

    auto* separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("widget_2"));
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background-color:#101216;\nborder:none;"));
    layout_->addWidget(separator);
    // Runs last because it looks children up by object name: both buttons must exist and be named
    // by now.
    QMetaObject::connectSlotsByName(this);
}

// Connected by name in SetupForm, ahead of the constructor's own connections, so on a click the
// setting is written before SnOpenControlArea goes out.
void TrackSingerWidget::on_control_area_btn_clicked(bool checked) {
    // Written only where a settings provider exists; the lanes follow either way.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_control_area", checked);
    emit OpenControlArea(checked);
}

void TrackSingerWidget::on_add_singer__clicked() {
    auto* menu = new QvMenu;
    // show() returns at once, so the menu has to outlive this call; it deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddNewTrackActions(menu, state_);
    menu->move(QCursor::pos());
    menu->show();
}

}  // namespace quorvel
