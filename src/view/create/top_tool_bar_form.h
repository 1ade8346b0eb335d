/*
 * Builds the tool bar's widget tree in code and keeps a public pointer to each piece, through
 * which the bar reads and drives it. setupUi nests rows of widgets from the outside in, using
 * small static helpers that create, name, size and style the recurring kinds, while the style
 * helpers return the sheets as text. It ends by setting the texts and then connecting slots by
 * object name, so both steps need the whole tree in place. The pointers are null until setupUi has
 * run.
 */
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTimeEdit>
#include <QWidget>

// The transport tool bar's form: the singer switch on the left; undo and redo,
// the transport, the read-outs and the song editors in the middle; the master
// level, the material library and export on the right.
class Ui_TopToolBar {
public:
    // Qt's parent and layout ownership frees everything these pointers refer to, so the form
    // deletes nothing itself. They must not be used once the bar's children are destroyed.
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* tool_container = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* tool_left_widget_ = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QCheckBox* singer_widget_switch_ = nullptr;
    QSpacerItem* horizontalSpacer_4 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QWidget* tool_center_wdiget_ = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QWidget* undo_container = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* undo_btn_ = nullptr;
    QPushButton* redo_btn_ = nullptr;
    QWidget* play_container = nullptr;
    QHBoxLayout* horizontalLayout_16 = nullptr;
    QPushButton* play_or_pause_btn_ = nullptr;
    QPushButton* stop_btn_ = nullptr;
    QPushButton* record_midi_btn_ = nullptr;
    QPushButton* loop_btn_ = nullptr;
    QWidget* info_container = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QWidget* time_show = nullptr;
    QHBoxLayout* horizontalLayout_8 = nullptr;
    QWidget* widget_8 = nullptr;
    QTimeEdit* time_control_ = nullptr;
    QWidget* bar_container = nullptr;
    QHBoxLayout* horizontalLayout_10 = nullptr;
    QWidget* widget_9 = nullptr;
    // A time editor that shows bar and beat rather than a time: the bar sits in the milliseconds
    // section and the beat in the seconds section, which is how TypedBarAndBeat reads it.
    QTimeEdit* beat_control = nullptr;
    QWidget* bpm_container = nullptr;
    QHBoxLayout* horizontalLayout_11 = nullptr;
    QPushButton* pushButton = nullptr;
    QLineEdit* bpm_edit = nullptr;
    QWidget* beat_container = nullptr;
    QHBoxLayout* horizontalLayout_9 = nullptr;
    QPushButton* metronome_btn = nullptr;
    QLineEdit* beat_edit = nullptr;
    QWidget* widget = nullptr;
    QWidget* tone_container = nullptr;
    QHBoxLayout* horizontalLayout_12 = nullptr;
    // A label, so nothing can be typed into it; TopToolBar's event filter turns a left click on it
    // into the key menu.
    QLabel* tone_edit = nullptr;
    QWidget* widget_2 = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QWidget* tool_right_widget_ = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QSpacerItem* horizontalSpacer_3 = nullptr;
    QWidget* widget_3 = nullptr;
    QHBoxLayout* horizontalLayout_14 = nullptr;
    // Only a fixed-size host with an empty row here; setupUi puts no child in it.
    QWidget* mixer_level = nullptr;
    QHBoxLayout* horizontalLayout_13 = nullptr;
    QSpacerItem* horizontalSpacer_5 = nullptr;
    QPushButton* material_btn = nullptr;
    QSpacerItem* horizontalSpacer_6 = nullptr;
    QCheckBox* export_btn_ = nullptr;

    // Needs a live widget that has no layout yet, and is meant to run once for it: a widget takes
    // only one layout, and a second run would overwrite the pointers to the first set of children.
    void setupUi(QWidget* bar) {
        // A name the caller has already given the bar is kept.
        if (bar->objectName().isEmpty()) {
            bar->setObjectName("quorvel__TopToolBar");
        }
        bar->resize(1500, 48);
        // Equal minimum and maximum heights pin the bar at 48 pixels. 16777215 is Qt's largest
        // widget size, so the width stays free to follow the window.
        bar->setMinimumSize(QSize(0, 48));
        bar->setMaximumSize(QSize(16777215, 48));
        bar->setStyleSheet(QString());
        horizontalLayout = Row(bar, "horizontalLayout", 0, {0, 0, 0, 0});

        tool_container = new QFrame(bar);
        tool_container->setObjectName("tool_container");
        tool_container->setMinimumSize(QSize(0, 48));
        tool_container->setMaximumSize(QSize(16777215, 48));
        // Without a selector this sheet also reaches the descendants, so the dark background and
        // the missing border hold for any child whose own sheet does not override them.
        tool_container->setStyleSheet(QString::fromUtf8("background-color:#25282B;\nborder:none;"));
        tool_container->setFrameShape(QFrame::StyledPanel);
        tool_container->setFrameShadow(QFrame::Raised);
        horizontalLayout_2 = Row(tool_container, "horizontalLayout_2", 0, {0, 0, 0, 0});

        // Left: the singer library switch.
        tool_left_widget_ = new QWidget(tool_container);
        tool_left_widget_->setObjectName("tool_left_widget_");
        tool_left_widget_->setMinimumSize(QSize(259, 30));
        tool_left_widget_->setMaximumSize(QSize(16777215, 30));
        horizontalLayout_4 = Row(tool_left_widget_, "horizontalLayout_4", 20, {16, 0, 0, 0});
        singer_widget_switch_ = new QCheckBox(tool_left_widget_);
        singer_widget_switch_->setObjectName("singer_widget_switch_");
        Fix(singer_widget_switch_, 82, 30);
        singer_widget_switch_->setStyleSheet(RedButtonStyle(true));
        singer_widget_switch_->setChecked(false);
        horizontalLayout_4->addWidget(singer_widget_switch_);
        horizontalSpacer_4 = Spacer(40, 20);
        horizontalLayout_4->addItem(horizontalSpacer_4);
        horizontalLayout_2->addWidget(tool_left_widget_, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        // The expanding spacers on either side of the centre block take up spare width; their
        // near-equal hints of 318 and 317 keep the block about midway between the left and right
        // parts.
        horizontalSpacer = Spacer(318, 30);
        horizontalLayout_2->addItem(horizontalSpacer);

        // Centre: undo and redo, the transport, the read-outs and editors.
        tool_center_wdiget_ = new QWidget(tool_container);
        tool_center_wdiget_->setObjectName("tool_center_wdiget_");
        tool_center_wdiget_->setMinimumSize(QSize(0, 30));
        horizontalLayout_5 = Row(tool_center_wdiget_, "horizontalLayout_5", 25, {0, 0, 0, 0});

        undo_container = new QWidget(tool_center_wdiget_);
        undo_container->setObjectName("undo_container");
        // The width is exactly two 30-pixel buttons and the 8-pixel gap: 30 + 8 + 30 = 68. Another
        // button here needs a wider container.
        Fix(undo_container, 68, 48);
        horizontalLayout_3 = Row(undo_container, "horizontalLayout_3", 8, {0, 0, 0, 0});
        // The two empty names are the checked states, which this button never enters because it is
        // not checkable.
        undo_btn_ = ImageButton(undo_container, "undo_btn_", 30, 30,
                                ImageButtonStyle({"undo_default", "undo_hover", "", "", "undo_disable"}));
        horizontalLayout_3->addWidget(undo_btn_, 0, Qt::AlignVCenter);
        redo_btn_ = ImageButton(undo_container, "redo_btn_", 30, 30,
                                ImageButtonStyle({"redo_default", "redo_hover", "", "", "redo_disable"}));
        horizontalLayout_3->addWidget(redo_btn_, 0, Qt::AlignVCenter);
        horizontalLayout_5->addWidget(undo_container);

        play_container = new QWidget(tool_center_wdiget_);
        play_container->setObjectName("play_container");
        // Four 30-pixel buttons without gaps plus a 1-pixel margin on each side make 122, and 30 +
        // 2 makes the height of 32. The margins keep the buttons off the container's 1-pixel
        // border.
        Fix(play_container, 122, 32);
        play_container->setStyleSheet(
            QString::fromUtf8("background-color:#3f4244;\nborder-radius:4px;\nborder:1px solid #5B5D60;"));
        horizontalLayout_16 = Row(play_container, "horizontalLayout_16", 0, {1, 1, 1, 1});
        play_or_pause_btn_ = ImageButton(
            play_container, "play_or_pause_btn_", 30, 30,
            ImageButtonStyle({"start_default", "start_hover", "pause_default", "pause_hover", "start_disable"}));
        // The checked state selects the pause images, so checked stands for playing. A click flips
        // the state before clicked(bool) is emitted, and the slot therefore receives the new
        // state.
        play_or_pause_btn_->setCheckable(true);
        horizontalLayout_16->addWidget(play_or_pause_btn_);
        stop_btn_ = ImageButton(play_container, "stop_btn_", 30, 30,
                                ImageButtonStyle({"stop_default", "stop_hover", "", "", "stop_disable"}));
        horizontalLayout_16->addWidget(stop_btn_);
        // The active image is named for both checked states; without the second, hovering over a
        // checked button would not have a rule of its own.
        record_midi_btn_ = ImageButton(play_container, "record_midi_btn_", 30, 30,
                                       ImageButtonStyle({"record_midi_default", "record_midi_hover",
                                                         "record_midi_active", "record_midi_active",
                                                         "record_midi_disable"}));
        record_midi_btn_->setCheckable(true);
        horizontalLayout_16->addWidget(record_midi_btn_);
        loop_btn_ = ImageButton(
            play_container, "loop_btn_", 30, 30,
            ImageButtonStyle({"loop_default", "loop_hover", "loop_active", "loop_active", "loop_disable"}));
        loop_btn_->setCheckable(true);
        horizontalLayout_16->addWidget(loop_btn_);
        horizontalLayout_5->addWidget(play_container);

        info_container = new QWidget(tool_center_wdiget_);
        info_container->setObjectName("info_container");
        info_container->setMinimumSize(QSize(0, 48));
        info_container->setMaximumSize(QSize(16777215, 48));
        horizontalLayout_6 = Row(info_container, "horizontalLayout_6", 15, {20, 0, 0, 0});

        // The content needs 8 of left margin, 14 of icon, 6 of gap and up to 77 of editor, 105 in
        // all, which fits the 106 given.
        time_show = DarkBox(info_container, "time_show", 106);
        horizontalLayout_8 = Row(time_show, "horizontalLayout_8", 6, {8, 0, 0, 0});
        widget_8 = Icon(time_show, "widget_8", 14, 14, "tool_bar/time_icon");
        horizontalLayout_8->addWidget(widget_8);
        time_control_ = TextEditor<QTimeEdit>(time_show, "time_control_", QSize(77, 16777215));
        horizontalLayout_8->addWidget(time_control_);
        horizontalLayout_6->addWidget(time_show);

        // Filled exactly: margin 8, icon 14, gap 6, editor 56 and margin 6 add up to 90. Widening
        // one part means widening the box.
        bar_container = DarkBox(info_container, "bar_container", 90);
        horizontalLayout_10 = Row(bar_container, "horizontalLayout_10", 6, {8, 0, 6, 0});
        widget_9 = Icon(bar_container, "widget_9", 14, 14, "tool_bar/beat_icon");
        horizontalLayout_10->addWidget(widget_9);
        beat_control = TextEditor<QTimeEdit>(bar_container, "beat_control", QSize(56, 16777215));
        horizontalLayout_10->addWidget(beat_control);
        horizontalLayout_6->addWidget(bar_container);

        bpm_container = DarkBox(info_container, "bpm_container", 75);
        horizontalLayout_11 = Row(bpm_container, "horizontalLayout_11", 6, {8, 0, 0, 0});
        // A button that serves as the tempo icon, styled with the same sheet as the plain icon
        // widgets.
        pushButton = new QPushButton(bpm_container);
        pushButton->setObjectName("pushButton");
        pushButton->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        Fix(pushButton, 14, 14);
        pushButton->setStyleSheet(IconStyle("tool_bar/bpm_icon", 14, 14));
        horizontalLayout_11->addWidget(pushButton);
        bpm_edit = TextEditor<QLineEdit>(bpm_container, "bpm_edit", QSize(45, 16777215));
        bpm_edit->setAlignment(Qt::AlignCenter);
        horizontalLayout_11->addWidget(bpm_edit);
        horizontalLayout_6->addWidget(bpm_container);

        // Filled exactly as well: margin 1, metronome 25, editor 39, arrow 8 and margin 6 add up
        // to 79.
        beat_container = DarkBox(info_container, "beat_container", 79);
        horizontalLayout_9 = Row(beat_container, "horizontalLayout_9", 0, {1, 0, 6, 0});
        metronome_btn = ImageButton(beat_container, "metronome_btn", 25, 28,
                                    ImageButtonStyle({"metronome_default", "metronome_hover", "metronome_active",
                                                      "metronome_active", "metronome_disable"}));
        metronome_btn->setCheckable(true);
        metronome_btn->setChecked(false);
        horizontalLayout_9->addWidget(metronome_btn);
        beat_edit = TextEditor<QLineEdit>(beat_container, "beat_edit", QSize(39, 16777215));
        // TextEditor sets only a maximum; the equal minimum pins the field at 39 pixels, so the
        // row cannot squeeze it.
        beat_edit->setMinimumSize(QSize(39, 0));
        beat_edit->setAlignment(Qt::AlignCenter);
        horizontalLayout_9->addWidget(beat_edit);
        widget = Icon(beat_container, "widget", 8, 4, "dialog/expand_arrow");
        horizontalLayout_9->addWidget(widget);
        horizontalLayout_6->addWidget(beat_container);

        tone_container = DarkBox(info_container, "tone_container", 75);
        horizontalLayout_12 = Row(tone_container, "horizontalLayout_12", 0, {1, 0, 6, 0});
        // Only the height is capped here; the label takes the width that is left, 75 - 1 - 8 - 6 =
        // 60 pixels.
        tone_edit = TextEditor<QLabel>(tone_container, "tone_edit", QSize(16777215, 28));
        tone_edit->setAlignment(Qt::AlignCenter);
        horizontalLayout_12->addWidget(tone_edit);
        widget_2 = Icon(tone_container, "widget_2", 8, 4, "dialog/expand_arrow");
        horizontalLayout_12->addWidget(widget_2);
        horizontalLayout_6->addWidget(tone_container);

        horizontalLayout_5->addWidget(info_container);
        horizontalLayout_2->addWidget(tool_center_wdiget_);
        horizontalSpacer_2 = Spacer(317, 15);
        horizontalLayout_2->addItem(horizontalSpacer_2);

        // Right: the master level, the material library and export.
        tool_right_widget_ = new QWidget(tool_container);
        tool_right_widget_->setObjectName("tool_right_widget_");
        tool_right_widget_->setMinimumSize(QSize(259, 30));
        tool_right_widget_->setMaximumSize(QSize(210, 16777215));
        horizontalLayout_7 = Row(tool_right_widget_, "horizontalLayout_7", 0, {0, 0, 15, 0});
        horizontalSpacer_3 = Spacer(13, 20);
        horizontalLayout_7->addItem(horizontalSpacer_3);
        widget_3 = new QWidget(tool_right_widget_);
        widget_3->setObjectName("widget_3");
        widget_3->setMinimumSize(QSize(0, 30));
        widget_3->setMaximumSize(QSize(16777215, 30));
        horizontalLayout_14 = Row(widget_3, "horizontalLayout_14", 0, {0, 0, 0, 0});
        mixer_level = new QWidget(widget_3);
        mixer_level->setObjectName("mixer_level");
        Fix(mixer_level, 102, 18);
        mixer_level->setStyleSheet(QString::fromUtf8("border:none;"));
        horizontalLayout_13 = Row(mixer_level, "horizontalLayout_13", 0, {0, 0, 0, 0});
        horizontalLayout_14->addWidget(mixer_level);
        horizontalSpacer_5 = Spacer(25, 20);
        horizontalLayout_14->addItem(horizontalSpacer_5);
        // The empty last name leaves out the disabled rule, so a disabled button goes on showing
        // its normal or checked image.
        material_btn = ImageButton(widget_3, "material_btn", 30, 30,
                                   ImageButtonStyle({"material_btn_default", "material_btn_hover",
                                                     "material_btn_press", "material_btn_press", ""}));
        material_btn->setCheckable(true);
        horizontalLayout_14->addWidget(material_btn);
        horizontalSpacer_6 = Spacer(18, 20);
        horizontalLayout_14->addItem(horizontalSpacer_6);
        export_btn_ = new QCheckBox(widget_3);
        export_btn_->setObjectName("export_btn_");
        Fix(export_btn_, 69, 30);
        export_btn_->setIconSize(QSize(15, 15));
        // A check box used as a plain button: it still emits clicked, which ConnectExports listens
        // to, but it never becomes checked.
        export_btn_->setCheckable(false);
        export_btn_->setStyleSheet(RedButtonStyle(false));
        horizontalLayout_14->addWidget(export_btn_);
        horizontalLayout_7->addWidget(widget_3);
        horizontalLayout_2->addWidget(tool_right_widget_);

        horizontalLayout->addWidget(tool_container);

        // Comes after the whole tree is built, because it dereferences the widgets without a null
        // check.
        retranslateUi(bar);
        // Connects slots named on_<object name>_<signal> to the bar's named descendants. The
        // object stop_btn_ with the signal clicked gives on_stop_btn__clicked, hence the double
        // underscore, while metronome_btn gives on_metronome_btn_clicked. Changing an object name
        // without its slot leaves that control unconnected, and a manual connect of the same pair
        // would make the slot run twice.
        QMetaObject::connectSlotsByName(bar);
    }

    // Can run again after a change of language, but only once setupUi has created the widgets. It
    // also puts the key label back to its initial text, so the song's key has to be shown again
    // afterwards. The image buttons get empty texts because their sheets draw the picture.
    void retranslateUi(QWidget* bar) {
        bar->setWindowTitle(QCoreApplication::translate("quorvel::TopToolBar", "TopToolBar", nullptr));
        singer_widget_switch_->setText(QCoreApplication::translate("quorvel::TopToolBar", "歌手库", nullptr));
        undo_btn_->setText(QString());
        redo_btn_->setText(QString());
        play_or_pause_btn_->setText(QString());
        stop_btn_->setText(QString());
        record_midi_btn_->setText(QString());
        loop_btn_->setText(QString());
        pushButton->setText(QString());
        metronome_btn->setText(QString());
        tone_edit->setText(QCoreApplication::translate("quorvel::TopToolBar", "B大调", nullptr));
        material_btn->setText(QString());
        export_btn_->setText(QCoreApplication::translate("quorvel::TopToolBar", "导出", nullptr));
    }

private:
    struct Margins {
        // Callers fill this by position, in the order setContentsMargins takes: {8, 0, 6, 0} is 8
        // on the left and 6 on the right.
        int left, top, right, bottom;
    };
    // One image per button state, named inside ":/img/tool_bar/"; empty = no rule.
    struct StateImages {
        // The names are given by position in this order. Each must be a real string, never null,
        // because ImageButtonStyle reads its first character.
        const char* normal;
        const char* hover;
        const char* checked;
        const char* checked_hover;
        const char* disabled;
    };

    static QHBoxLayout* Row(QWidget* on, const char* name, int spacing, Margins margins) {
        // Constructing the layout with a widget installs it there, so that widget must not have
        // one already; widgets added to the row later become its children.
        auto* layout = new QHBoxLayout(on);
        layout->setSpacing(spacing);
        layout->setObjectName(name);
        layout->setContentsMargins(margins.left, margins.top, margins.right, margins.bottom);
        return layout;
    }
    static QSpacerItem* Spacer(int width, int height) {
        // The width is only a preferred size, since the Expanding policy lets the spacer grow. It
        // has no owner until a layout takes it with addItem, so each result must be added to one.
        return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    static void Fix(QWidget* widget, int width, int height) {
        // Equal minimum and maximum sizes keep a layout from stretching or shrinking the widget.
        widget->setMinimumSize(QSize(width, height));
        widget->setMaximumSize(QSize(width, height));
    }
    // The read-outs and editors: white 14 px text without a border.
    template <typename Editor>
    static Editor* TextEditor(QWidget* parent, const char* name, QSize maximum) {
        // Works for any widget class that can be built from a parent alone; here that is
        // QTimeEdit, QLineEdit and QLabel. The border is switched off explicitly because the
        // surrounding DarkBox's sheet would otherwise pass its border down.
        auto* editor = new Editor(parent);
        editor->setObjectName(name);
        editor->setMaximumSize(maximum);
        editor->setStyleSheet(QString::fromUtf8("color: rgb(255, 255, 255);\nfont-size:14px;\nborder:none;"));
        return editor;
    }
    // The path starts at ":/img/", so the caller names the folder too: "tool_bar/time_icon" with
    // 14 and 14 gives url(:/img/tool_bar/time_icon), 14px by 14px. Each arg fills the lowest
    // placeholder left, so the order of the calls has to match %1, %2, %3.
    static QString IconStyle(const char* image, int width, int height) {
        return QStringLiteral("image: url(:/img/%1);\nwidth:%2px;\nheight:%3px;\nborder:none;")
            .arg(QString::fromUtf8(image))
            .arg(width)
            .arg(height);
    }
    // The height is always 30 and the width must cover the content, because the box cannot grow.
    // Its sheet has no selector and so applies to children too; Icon, TextEditor and the button
    // sheets each set border:none to avoid a frame of their own.
    static QWidget* DarkBox(QWidget* parent, const char* name, int width) {
        auto* box = new QWidget(parent);
        box->setObjectName(name);
        Fix(box, width, 30);
        box->setStyleSheet(
            QString::fromUtf8("background-color:#101216;\nborder-radius:4px;\nborder:1px solid #5B5D60;"));
        return box;
    }
    static QWidget* Icon(QWidget* parent, const char* name, int width, int height, const char* image) {
        auto* icon = new QWidget(parent);
        icon->setObjectName(name);
        // The same size goes into the widget's limits and into its sheet, so the picture and the
        // space reserved for it agree.
        Fix(icon, width, height);
        icon->setStyleSheet(IconStyle(image, width, height));
        return icon;
    }
    // Builds one block for each state that has an image. The undo button's names give three: the
    // plain QPushButton rule, :hover and :disabled.
    static QString ImageButtonStyle(StateImages images) {
        // The order matters: of two equally specific rules that both match, the later one wins. So
        // :checked beats :hover, and :disabled beats :checked. The pair :checked:hover is more
        // specific than either of its parts and wins while both hold.
        const std::pair<const char*, const char*> rules[] = {{"", images.normal},
                                                             {":hover", images.hover},
                                                             {":checked", images.checked},
                                                             {":checked:hover", images.checked_hover},
                                                             {":disabled", images.disabled}};
        QStringList sheet;
        for (const auto& [selector, image] : rules) {
            // Skipping the rule lets the state fall back to another matching one, usually the
            // plain QPushButton rule; a rule without a name would point at no image.
            if (*image != '\0') {
                sheet << QStringLiteral("QPushButton%1{\nborder:none;\nimage:url(:/img/tool_bar/%2);\n}")
                             .arg(QString::fromUtf8(selector), QString::fromUtf8(image));
            }
        }
        return sheet.join(QLatin1Char('\n'));
    }
    static QPushButton* ImageButton(QWidget* parent, const char* name, int width, int height, const QString& style) {
        // The object name matters beyond styling: connectSlotsByName uses it to find the button's
        // slot.
        auto* button = new QPushButton(parent);
        button->setObjectName(name);
        Fix(button, width, height);
        button->setStyleSheet(style);
        return button;
    }
    // The red buttons: the singer switch turns dark while checked; the export
    // button's indicator is its icon.
    static QString RedButtonStyle(bool singer_switch) {
        // The QCheckBox block is left open on purpose: each branch below adds its own remaining
        // properties and must supply the closing brace, or the rest of the sheet would not parse.
        QString sheet = QString::fromUtf8(
            "QCheckBox{\nfont-size:14px;\ncolor:#FFFFFF;\nbackground-color:#FF3A3A;\n"
            "border:0.4px solid rgba(255, 255, 255, 0.12);\nborder-radius:4px;\nspacing:2px;\n");
        if (singer_switch) {
            // The indicator is shrunk to nothing, so the switch shows only its text, moved in by
            // 18 pixels, and its checked state shows only in the background colour.
            sheet += QString::fromUtf8(
                "padding-left:18px;\n}\nQCheckBox::indicator{\nwidth:0px;\nheight:0px;\nborder:none;\nimage:none;\n}\n"
                "QCheckBox:checked{\nbackground-color:#101216;\n}");
        } else {
            // The indicator is drawn as the 15-pixel export icon, with margins that set it off
            // from the edge and the text. There is no checked rule, as setupUi makes this button
            // not checkable.
            sheet += QString::fromUtf8(
                "}\nQCheckBox::indicator{\nwidth:15px;\nheight:15px;\nimage:url(:/img/tool_bar/export_icon);\n"
                "margin:0px 4px 1px 10px;\n}");
        }
        return sheet;
    }
};
