/*
 * Builds the widget tree of the piano tool bar and keeps a pointer to each part, so that
 * PianoToolBar can wire them up. setupUi must run once before a pointer is used; it sets the
 * shared style sheet, creates the groups from left to right and finishes with retranslateUi for
 * the texts. The style sheet addresses widgets by object name, so the names passed to the helpers
 * have to match its selectors. Two boxes place their children by fixed coordinates instead of a
 * layout, and there the sizes depend on one another.
 */
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QWidget>

#include "view/common/form_builder.h"

#include "view/piano/loading_widget.h"

// The piano tool bar's form: solo, the rendering indicator, the sing method and
// the rap type, the grid box, the panel switches, the mouse tools and maximise.
class Ui_PianoToolBar {
public:
    // These pointers are null until setupUi has run. They do not own anything: the widgets and
    // layouts belong to their Qt parents, and this class has no destructor that frees them.
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* tool_bar = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QPushButton* solo_btn_ = nullptr;
    QWidget* control = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    quorvel::LoadingWidget* render_loading = nullptr;
    QWidget* sing_method_container = nullptr;
    QPushButton* sing_method = nullptr;
    QWidget* sing_method_arrow = nullptr;
    QHBoxLayout* horizontalLayout_8 = nullptr;
    QWidget* arrow_icon = nullptr;
    QWidget* sing_method_icon = nullptr;
    QWidget* tool_rap_type_container = nullptr;
    QHBoxLayout* horizontalLayout_9 = nullptr;
    QRadioButton* tool_rap_beat = nullptr;
    QRadioButton* tool_rap_freedom = nullptr;
    QWidget* beat_container = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QWidget* beat = nullptr;
    QPushButton* adsorb_btn = nullptr;
    QLabel* adsorb_label = nullptr;
    QPushButton* triplets_btn = nullptr;
    QWidget* tool = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* view_tool = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QPushButton* pitch_btn_ = nullptr;
    QPushButton* phone_btn_ = nullptr;
    QPushButton* params_btn_ = nullptr;
    QWidget* mouse_tool = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QPushButton* tool_mouse = nullptr;
    QPushButton* tool_pen = nullptr;
    QPushButton* tool_eraser = nullptr;
    QPushButton* tool_anchor = nullptr;
    QPushButton* tool_vibrato = nullptr;
    QPushButton* tool_cut = nullptr;
    QPushButton* tool_brush = nullptr;
    QCheckBox* sine_wave_check = nullptr;
    QPushButton* expend_btn_ = nullptr;

    void setupUi(QWidget* bar) {
        if (bar->objectName().isEmpty()) {
            bar->setObjectName("quorvel__PianoToolBar");
        }
        bar->resize(1200, 30);
        bar->setMinimumSize(QSize(0, 30));
        // 16777215 is Qt's largest widget size, so the width is unlimited while the height is held
        // at 30 by equal minimum and maximum.
        bar->setMaximumSize(QSize(16777215, 30));
        // Set on the bar and inherited by its children through the #name selectors. PianoToolBar
        // later gives tool_pen, adsorb_label, triplets_btn and the two rap buttons sheets of their
        // own, and those win over the rules here.
        bar->setStyleSheet(QString::fromUtf8(
        "#solo_btn_ { border: none; image: url(:/img/piano/solo_default); }\n"
        "#solo_btn_:hover { image: url(:img/piano/solo_hover); }\n"
        "#solo_btn_:checked, #solo_btn_:checked:hover { image: url(:/img/piano/solo_press); }\n"
        "#adsorb_btn { border: none; image: url(:/img/piano/adsorb_default); }\n"
        "#adsorb_btn:hover { image: url(:/img/piano/adsorb_hover); }\n"
        "#adsorb_btn:checked, #adsorb_btn:checked:hover { image: url(:/img/piano/adsorb_press); }\n"
        "#pitch_btn_ { border: none; image: url(:/img/piano/pitch_default); }\n"
        "#pitch_btn_:hover { image: url(:/img/piano/pitch_hover); }\n"
        "#pitch_btn_:checked, #pitch_btn_:checked:hover { image: url(:/img/piano/pitch_press); }\n"
        "#phone_btn_ { border: none; image: url(:/img/piano/phone_default); }\n"
        "#phone_btn_:hover { image: url(:/img/piano/phone_hover); }\n"
        "#phone_btn_:checked, #phone_btn_:checked:hover { image: url(:/img/piano/phone_press); }\n"
        "#params_btn_ { border: none; image: url(:/img/piano/other_default); }\n"
        "#params_btn_:hover { image: url(:/img/piano/other_hover); }\n"
        "#params_btn_:checked, #params_btn_:checked:hover { image: url(:/img/piano/other_press); }\n"
        "#tool_mouse { border: none; image: url(:/img/piano/tool_mouse_default); }\n"
        "#tool_mouse:hover { image: url(:/img/piano/tool_mouse_hover); }\n"
        "#tool_mouse:checked, #tool_mouse:checked:hover { image: url(:/img/piano/tool_mouse_press); }\n"
        "#tool_pen { border: none; image: url(:/img/piano/tool_pen_default); }\n"
        "#tool_pen:hover { image: url(:/img/piano/tool_pen_hover); }\n"
        "#tool_pen:checked, #tool_pen:checked:hover { image: url(:/img/piano/tool_pen_press); }\n"
        "#tool_eraser { border: none; image: url(:/img/piano/tool_eraser_default); }\n"
        "#tool_eraser:hover { image: url(:/img/piano/tool_eraser_hover); }\n"
        "#tool_eraser:checked, #tool_eraser:checked:hover { image: url(:/img/piano/tool_eraser_press); }\n"
        "#tool_anchor { border: none; image: url(:/img/piano/tool_anchor_default); }\n"
        "#tool_anchor:hover { image: url(:/img/piano/tool_anchor_hover); }\n"
        "#tool_anchor:checked, #tool_anchor:checked:hover { image: url(:/img/piano/tool_anchor_press); }\n"
        "#tool_vibrato { border: none; image: url(:/img/piano/tool_vibrato_default); }\n"
        "#tool_vibrato:hover { image: url(:/img/piano/tool_vibrato_hover); }\n"
        "#tool_vibrato:checked, #tool_vibrato:checked:hover { image: url(:/img/piano/tool_vibrato_press); }\n"
        "#tool_cut { border: none; image: url(:/img/piano/tool_cut_default); }\n"
        "#tool_cut:hover { image: url(:/img/piano/tool_cut_hover); }\n"
        "#tool_cut:checked, #tool_cut:checked:hover { image: url(:/img/piano/tool_cut_press); }\n"
        "#tool_brush { border: none; image: url(:/img/piano/tool_brush_default); }\n"
        "#tool_brush:hover { image: url(:/img/piano/tool_brush_hover); }\n"
        "#tool_brush:checked, #tool_brush:checked:hover { image: url(:/img/piano/tool_brush_press); }\n"
        "#expend_btn_ { border: none; width: 20px; height: 20px; image: url(:/img/piano/expand_default); }\n"
        "#expend_btn_:hover { image: url(:/img/piano/expand_hover); }\n"
        "#expend_btn_:pressed, #expend_btn_:pressed:checked { image: url(:/img/piano/expand_press); }\n"
        "#sing_method { background-color: #101216; font: normal 12px; color: white; text-align: center; border: none; }\n"
        "#sing_method::menu-indicator { image: none; }\n"
        "#sing_method:hover { background-color: #5B5D60; }\n"
        "#tool_rap_type_container { background-color: #101216; border-radius: 4px; border: 0.5px solid #5B5D60; }\n"
        "#tool_rap_beat, #tool_rap_freedom { text-align: center; background-color: #101216; color: #E9E9E9; font-size: 12px; padding-left: 5px; }\n"
        "#tool_rap_beat::indicator, #tool_rap_freedom::indicator { width: 0px; height: 0px; border: none; image: none; }\n"
        "#tool_rap_beat:checked, #tool_rap_freedom:checked, #tool_rap_beat:checked:hover, #tool_rap_freedom:checked:hover { background-color: #E9E9E9; color: #101216; }\n"
        "#tool_rap_beat:hover:!checked, #tool_rap_freedom:hover:!checked { background-color: #5B5D60; color: #E9E9E9; }\n"
        "#tool_rap_beat { border-top-left-radius: 4px; border-bottom-left-radius: 4px; }\n"
        "#tool_rap_freedom { border-top-right-radius: 4px; border-bottom-right-radius: 4px; }\n"
        "#sine_wave_check { font-size: 12px; color: grey; }\n"
        "#sine_wave_check::indicator { width: 16px; height: 16px; }\n"
        "#sine_wave_check::indicator:checked { image: url(:img/tips/cb_checked_corvane); }\n"));

        horizontalLayout = new QHBoxLayout(bar);
        horizontalLayout->setObjectName("horizontalLayout");
        horizontalLayout->setSpacing(0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        tool_bar = Child<QWidget>(bar, "tool_bar");
        tool_bar->setMinimumHeight(30);
        tool_bar->setMaximumHeight(30);
        tool_bar->setStyleSheet("#tool_bar { background-color: #101216; border: none; }");
        horizontalLayout_6 = Layout(tool_bar, "horizontalLayout_6", 0, QMargins(10, 0, 10, 0));

        solo_btn_ = Button(tool_bar, "solo_btn_", 20, 20, true);
        horizontalLayout_6->addWidget(solo_btn_);
        // This spacer and its counterpart before expend_btn_ take up the spare width in nearly
        // equal shares, which keeps the middle groups centred as the window is resized.
        horizontalLayout_6->addItem(new QSpacerItem(272, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

        control = Child<QWidget>(tool_bar, "control");
        // As wide as the tool group on the other side, 307 each, so the grid box between them
        // stays in the middle whatever is shown or hidden inside either group.
        control->setFixedSize(307, 20);
        control->setLayoutDirection(Qt::LeftToRight);
        horizontalLayout_3 = Layout(control, "horizontalLayout_3", 30, QMargins(0, 0, 0, 0));
        // Takes the free width at the left, so the visible parts sit against the grid box. When
        // the method box or the rap pair is hidden, the spacer grows and the rest moves to the
        // right.
        horizontalLayout_3->addItem(new QSpacerItem(46, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
        render_loading = new quorvel::LoadingWidget(control);
        render_loading->setObjectName("render_loading");
        // Equal minimum and maximum fix the width, so the neighbours do not shift when rendering
        // starts or stops.
        render_loading->setMinimumWidth(90);
        render_loading->setMaximumWidth(90);
        horizontalLayout_3->addWidget(render_loading);

        sing_method_container = Child<QWidget>(control, "sing_method_container");
        sing_method_container->setMinimumWidth(100);
        sing_method_container->setMaximumWidth(100);
        sing_method_container->setStyleSheet(
            "#sing_method_container { border: 0.5px solid #5B5D60; border-radius: 4px; }");
        sing_method = Button(sing_method_container, "sing_method", 98, 18, false);
        // The container has no layout, so its children are placed by hand. The button starts at
        // 1,1 and is 98 wide in a box of 100, which leaves one pixel on each side for the
        // container's border. Change the box and the button together.
        sing_method->setGeometry(1, 1, 98, 18);
        sing_method_arrow = Child<QWidget>(sing_method_container, "sing_method_arrow");
        // Lies on top of the button, since later siblings are stacked above earlier ones. It
        // covers x 79 to 97, inside the button's right edge at 99; the icon created below covers x
        // 1 to 19 at the other end.
        sing_method_arrow->setGeometry(79, 1, 18, 18);
        sing_method_arrow->setFixedSize(18, 18);
        sing_method_arrow->setStyleSheet("#sing_method_arrow { border: none; background-color: #00000000; }");
        horizontalLayout_8 = Layout(sing_method_arrow, "horizontalLayout_8", 0, QMargins(0, 0, 0, 0));
        arrow_icon = Child<QWidget>(sing_method_arrow, "arrow_icon");
        // Smaller than its 18 by 18 parent, so the layout centres it, with 5 pixels left and right
        // and 7 above and below.
        arrow_icon->setFixedSize(8, 4);
        arrow_icon->setStyleSheet(
            "#arrow_icon { image: url(:/img/dialog/expand_arrow); width: 8px; height: 4px; border: none; }");
        horizontalLayout_8->addWidget(arrow_icon);
        sing_method_icon = Child<QWidget>(sing_method_container, "sing_method_icon");
        sing_method_icon->setGeometry(1, 1, 18, 18);
        sing_method_icon->setFixedSize(18, 18);
        sing_method_icon->setStyleSheet(
            "#sing_method_icon { image: url(:/img/tool_bar/sing_method_icon); border: none; "
            "background-color: #00000000; }");
        horizontalLayout_3->addWidget(sing_method_container);

        tool_rap_type_container = Child<QWidget>(control, "tool_rap_type_container");
        // The sizes add up exactly: margins of 1 and two buttons of 40 make 82, and 1 + 18 + 1
        // make 20. A wider button text needs all of these changed together.
        tool_rap_type_container->setFixedSize(82, 20);
        horizontalLayout_9 = Layout(tool_rap_type_container, "horizontalLayout_9", 0, QMargins(1, 1, 1, 1));
        tool_rap_beat = Child<QRadioButton>(tool_rap_type_container, "tool_rap_beat");
        tool_rap_beat->setFixedSize(40, 18);
        tool_rap_freedom = Child<QRadioButton>(tool_rap_type_container, "tool_rap_freedom");
        tool_rap_freedom->setFixedSize(40, 18);
        horizontalLayout_9->addWidget(tool_rap_beat);
        horizontalLayout_9->addWidget(tool_rap_freedom);
        horizontalLayout_3->addWidget(tool_rap_type_container);
        horizontalLayout_6->addWidget(control);

        beat_container = Child<QWidget>(tool_bar, "beat_container");
        horizontalLayout_5 = Layout(beat_container, "horizontalLayout_5", 0, QMargins(30, 0, 30, 0));
        beat = Child<QWidget>(beat_container, "beat");
        // Another box without a layout: the snap button, the label and the triplet button are
        // placed by coordinates within these 80 by 20 pixels.
        beat->setFixedSize(80, 20);
        beat->setStyleSheet("#beat { background-color: #101216; border: 0.5px solid #5B5D60; border-radius: 4px; }");
        adsorb_btn = Button(beat, "adsorb_btn", 20, 20, true);
        adsorb_btn->setGeometry(0, 0, 20, 20);
        adsorb_label = Child<QLabel>(beat, "adsorb_label");
        adsorb_label->setGeometry(20, 1, 54, 18);
        // The fixed width of 52 wins over the 54 given to setGeometry, so the label covers x 20 to
        // 72.
        adsorb_label->setFixedSize(52, 18);
        QFont label_font;
        label_font.setPointSize(13);
        adsorb_label->setFont(label_font);
        // Holds only until UpdateGridLabel finds an open work and sets its own sheet with the
        // colour and font size for snap on or off.
        adsorb_label->setStyleSheet("#adsorb_label { border: none; }");
        adsorb_label->setAlignment(Qt::AlignCenter);
        triplets_btn = Button(beat, "triplets_btn", 12, 13, true);
        // Covers x 60 to 72, the right end of the label. Being created after the label it lies
        // above it, so a click there toggles triplets and does not open the grid menu.
        triplets_btn->setGeometry(60, 1, 12, 13);
        QFont triplet_font;
        triplet_font.setBold(false);
        triplets_btn->setFont(triplet_font);
        triplets_btn->setStyleSheet("#triplets_btn { color: white; border: none; }");
        horizontalLayout_5->addWidget(beat);
        horizontalLayout_6->addWidget(beat_container);

        tool = Child<QWidget>(tool_bar, "tool");
        tool->setMinimumWidth(307);
        tool->setMaximumWidth(307);
        horizontalLayout_2 = Layout(tool, "horizontalLayout_2", 30, QMargins(0, 0, 0, 0));
        view_tool = Child<QWidget>(tool, "view_tool");
        // Three switches of 24 make the 72; a further switch needs a wider box.
        view_tool->setFixedSize(72, 20);
        view_tool->setStyleSheet("#view_tool { border: none; }");
        horizontalLayout_4 = Layout(view_tool, "horizontalLayout_4", 0, QMargins(0, 0, 0, 0));
        pitch_btn_ = Button(view_tool, "pitch_btn_", 24, 20, true);
        phone_btn_ = Button(view_tool, "phone_btn_", 24, 20, true);
        params_btn_ = Button(view_tool, "params_btn_", 24, 20, true);
        for (QPushButton* button : {pitch_btn_, phone_btn_, params_btn_}) {
            horizontalLayout_4->addWidget(button);
        }
        horizontalLayout_2->addWidget(view_tool);
        mouse_tool = Child<QWidget>(tool, "mouse_tool");
        // Room for five buttons of 20, although seven are created. UpdateToolButtons shows four
        // for notes, which take 80, and five for pitch, which take 100, so a sixth visible tool in
        // either mode would not fit.
        mouse_tool->setFixedSize(100, 20);
        horizontalLayout_7 = Layout(mouse_tool, "horizontalLayout_7", 0, QMargins(0, 0, 0, 0));
        tool_mouse = Button(mouse_tool, "tool_mouse", 20, 20, true);
        tool_mouse->setToolTip(QString());
        tool_pen = Button(mouse_tool, "tool_pen", 20, 20, true);
        tool_eraser = Button(mouse_tool, "tool_eraser", 20, 20, true);
        tool_anchor = Button(mouse_tool, "tool_anchor", 20, 20, true);
        tool_vibrato = Button(mouse_tool, "tool_vibrato", 20, 20, true);
        tool_cut = Button(mouse_tool, "tool_cut", 20, 20, true);
        tool_brush = Button(mouse_tool, "tool_brush", 20, 20, true);
        // This order is the order on screen, and hidden buttons leave no gap: notes show mouse,
        // pen, eraser and cut, while pitch shows pen, eraser, anchor, vibrato and brush.
        for (QPushButton* button : {tool_mouse, tool_pen, tool_eraser, tool_anchor, tool_vibrato, tool_cut, tool_brush}) {
            horizontalLayout_7->addWidget(button);
        }
        // Fills the 20 pixels left over with the four note tools, which keeps them packed to the
        // left; with the five pitch tools it shrinks to nothing.
        horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_2->addWidget(mouse_tool);
        sine_wave_check = Child<QCheckBox>(tool, "sine_wave_check");
        // Right-to-left direction puts the check mark to the right of the text.
        sine_wave_check->setLayoutDirection(Qt::RightToLeft);
        // A starting value; InitTools replaces it with the stored preference and hides the box
        // until the vibrato tool is chosen.
        sine_wave_check->setChecked(true);
        horizontalLayout_2->addWidget(sine_wave_check);
        horizontalLayout_2->addItem(new QSpacerItem(33, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout_6->addWidget(tool);

        horizontalLayout_6->addItem(new QSpacerItem(271, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Checkable, but the style sheet shows the press image only while the button is held down,
        // and the click handler ignores the checked state, so being checked has no effect of its
        // own.
        expend_btn_ = Button(tool_bar, "expend_btn_", 20, 20, true);
        horizontalLayout_6->addWidget(expend_btn_);
        horizontalLayout->addWidget(tool_bar);

        // Has to stay after the widgets are created, because it dereferences their pointers.
        retranslateUi(bar);
    }

    // Sets the texts under the same translation context as the tooltips. The method name and grid
    // text are starting values that PianoToolBar overwrites, so a further call must be followed by
    // RefreshSingMethods and UpdateGridLabel to show the work's values again.
    void retranslateUi(QWidget* bar) {
        bar->setWindowTitle(QCoreApplication::translate("quorvel::PianoToolBar", "PianoToolBar"));
        sing_method->setText(QCoreApplication::translate("quorvel::PianoToolBar", "默认"));
        tool_rap_beat->setText(QCoreApplication::translate("quorvel::PianoToolBar", "节奏"));
        tool_rap_freedom->setText(QCoreApplication::translate("quorvel::PianoToolBar", "自由"));
        adsorb_label->setText(QCoreApplication::translate("quorvel::PianoToolBar", "TextLabel"));
        // Left untranslated: it is the letter of the shortcut key that toggles triplets.
        triplets_btn->setText(QStringLiteral("T"));
        sine_wave_check->setText(QCoreApplication::translate("quorvel::PianoToolBar", "颤音跟随"));
    }

private:
    template <typename W>
    static W* Child(QWidget* parent, const char* name) {
        return quorvel::form::Child<W>(parent, name);
    }
    // A pointer to the helper function under a shorter name. The auto type can be deduced only
    // while form::Layout is a single plain function; an overload would stop this line from
    // compiling.
    static constexpr auto Layout = quorvel::form::Layout;
    // The fixed size holds whatever a later setGeometry says, so for buttons placed by hand the
    // width and height have to be the same in both calls. Only checkable buttons report a
    // meaningful state through clicked(bool).
    static QPushButton* Button(QWidget* parent, const char* name, int width, int height, bool checkable) {
        auto* button = Child<QPushButton>(parent, name);
        button->setFixedSize(width, height);
        button->setCheckable(checkable);
        return button;
    }
};
