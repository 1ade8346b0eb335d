/*
 * Builds the widgets of the export dialog and gives the dialog's code direct pointers to them.
 * setupUi() creates the sections from top to bottom inside one vertical layout, using small static
 * helpers for the rows that repeat, then sets the texts through retranslateUi() and checks the
 * first radio of each pair. The widgets belong to Qt's parent tree, so the pointers are valid only
 * between setupUi() and the end of the dialog. The form holds no behaviour: stored choices and
 * signal connections are added by the dialog afterwards.
 */
#pragma once

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The export dialog's form: title strip, file name and folder, the three radio
// rows (range, tracks, channels), a rule, the three drop-down boxes (format, bit
// rate or depth, sample rate) and the button row.
class Ui_ExportAudioSettingDialog {
public:
    // The members stay null until setupUi() has run. They must not be deleted through these
    // pointers, because parents and layouts own the objects.
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QWidget* file_name_widget = nullptr;
    QHBoxLayout* horizontalLayout_17 = nullptr;
    QLabel* label_14 = nullptr;
    QLineEdit* file_name_edit = nullptr;
    QWidget* file_sel_widget = nullptr;
    QHBoxLayout* horizontalLayout_15 = nullptr;
    QLabel* label_13 = nullptr;
    QWidget* widget_10 = nullptr;
    QHBoxLayout* horizontalLayout_16 = nullptr;
    // Holds more than decoration: the dialog reads its text back as the folder the chooser opens
    // with.
    QLabel* file_path_label = nullptr;
    QPushButton* file_save_bt = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    // The spelling is used for the member and the object name alike, so a lookup by name has to
    // use it too.
    QWidget* cb1_wdiget = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* label_3 = nullptr;
    QRadioButton* cb1_1_bt = nullptr;
    QRadioButton* cb1_2_bt = nullptr;
    QWidget* cb2_widget = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* label_5 = nullptr;
    QRadioButton* cb2_1_bt = nullptr;
    QRadioButton* cb2_2_bt = nullptr;
    QWidget* cb3_widget = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QLabel* label_6 = nullptr;
    QRadioButton* cb3_1_bt = nullptr;
    QRadioButton* cb3_2_bt = nullptr;
    QWidget* widget_5 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* line = nullptr;
    QWidget* widget_4 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* cbox1_widget = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QLabel* label_7 = nullptr;
    // A QWidget despite its name: the visible frame of the first drop-down. The dialog filters its
    // mouse presses to open the menu; cbox2_parent_layout and cbox3_parent_layout work the same
    // way.
    QWidget* cbox1_parent_layout = nullptr;
    QHBoxLayout* horizontalLayout_11 = nullptr;
    QLabel* cbox1_text1_label = nullptr;
    QLabel* label_10 = nullptr;
    QWidget* cbox2_widget = nullptr;
    QHBoxLayout* horizontalLayout_8 = nullptr;
    QLabel* label_8 = nullptr;
    QWidget* cbox2_parent_layout = nullptr;
    QHBoxLayout* horizontalLayout_12 = nullptr;
    QLabel* cbox2_text1_label = nullptr;
    QLabel* label_11 = nullptr;
    QWidget* cbox3_widget = nullptr;
    QHBoxLayout* horizontalLayout_9 = nullptr;
    QLabel* label_9 = nullptr;
    QWidget* cbox3_parent_layout = nullptr;
    QHBoxLayout* horizontalLayout_13 = nullptr;
    QLabel* cbox3_text1_label = nullptr;
    QLabel* label_12 = nullptr;
    QWidget* widget_3 = nullptr;
    QHBoxLayout* horizontalLayout_14 = nullptr;
    // Not a QObject, so it has no parent; the layout it is added to deletes it.
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* cancel_bt = nullptr;
    QPushButton* post_bt = nullptr;
    // The dialog finds a radio by its position in the group, so the order in which buttons are
    // added is part of the contract with the stored settings.
    QButtonGroup* cb1_buttonGroup = nullptr;
    QButtonGroup* cb2_buttonGroup = nullptr;
    QButtonGroup* cb3_buttonGroup = nullptr;

    // Meant to run once on a dialog without a layout: a widget keeps its first layout, so a second
    // run would not replace the form. The order of the addWidget() calls on verticalLayout_2 is
    // the order on screen.
    void setupUi(QDialog* dialog) {
        if (dialog->objectName().isEmpty()) {
            dialog->setObjectName("quorvel__ExportAudioSettingDialog");
        }
        dialog->resize(410, 444);
        // Equal minimum and maximum fix the window at 410 x 444. A section that grows takes its
        // height from the others unless these sizes are raised as well.
        dialog->setMinimumSize(QSize(410, 444));
        dialog->setMaximumSize(QSize(410, 444));
        // A style without a selector also applies to the children, which is why the widgets below
        // set their own colours and borders.
        dialog->setStyleSheet(QString::fromUtf8("background-color: #24282C;"));
        // Makes a plain show() block input to the application's other windows, without blocking
        // the calling code.
        dialog->setModal(true);
        verticalLayout_2 = new QVBoxLayout(dialog);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setObjectName("verticalLayout_2");
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        label = new QLabel(dialog);
        label->setObjectName("label");
        label->setMinimumSize(QSize(0, 36));
        // 16777215 is Qt's largest widget size and means no limit, so only the height is fixed
        // here.
        label->setMaximumSize(QSize(16777215, 36));
        label->setStyleSheet(QString::fromUtf8("font-size:12px;\ncolor:white;\nbackground-color:#101216;\n"
                                               "border-top-left-radius:4px;\nborder-top-right-radius:4px;"));
        label->setAlignment(Qt::AlignCenter);
        verticalLayout_2->addWidget(label);

        widget = new QWidget(dialog);
        widget->setObjectName("widget");
        widget->setMinimumSize(QSize(0, 96));
        widget->setMaximumSize(QSize(16777215, 96));
        widget->setStyleSheet(QString::fromUtf8("background-color:#24282C;\nborder:none;\ncolor: #979797;\n"
                                                "border-bottom-left-radius:4px;\nborder-bottom-right-radius:4px;"));
        verticalLayout_4 = new QVBoxLayout(widget);
        verticalLayout_4->setObjectName("verticalLayout_4");
        // -1 leaves that margin to the widget style's default.
        verticalLayout_4->setContentsMargins(20, 24, 20, -1);
        file_name_widget = new QWidget(widget);
        file_name_widget->setObjectName("file_name_widget");
        // 370 is the dialog's 410 less the left and right margins of 20 each; a change of one
        // number needs the others changed too.
        file_name_widget->setMinimumSize(QSize(370, 20));
        file_name_widget->setMaximumSize(QSize(370, 20));
        file_name_widget->setStyleSheet(QString::fromUtf8("border:none;"));
        horizontalLayout_17 = new QHBoxLayout(file_name_widget);
        horizontalLayout_17->setSpacing(10);
        horizontalLayout_17->setObjectName("horizontalLayout_17");
        horizontalLayout_17->setContentsMargins(0, 0, 0, 0);
        // The same two declarations as kCaptionStyle in the other order, so the caption looks like
        // the one below it.
        label_14 = Caption(file_name_widget, "label_14", "font-size:12px;\ncolor:#979797;");
        horizontalLayout_17->addWidget(label_14);
        file_name_edit = new QLineEdit(file_name_widget);
        file_name_edit->setObjectName("file_name_edit");
        file_name_edit->setMinimumSize(QSize(0, 20));
        file_name_edit->setMaximumSize(QSize(16777215, 20));
        // Qt reads eight hex digits as alpha first: CC is 204 of 255, a white of 80 percent
        // opacity. On the web the alpha would come last.
        file_name_edit->setStyleSheet(QString::fromUtf8(
            "color:#CCFFFFFF;\nfont-size:10px;\nbackground-color:#1C1F22;\nborder-radius:4px;\npadding-left:4px;"));
        // Cuts typed, pasted and programmatically set text alike, so a longer project name is
        // shown shortened.
        file_name_edit->setMaxLength(256);
        horizontalLayout_17->addWidget(file_name_edit);
        verticalLayout_4->addWidget(file_name_widget);

        file_sel_widget = new QWidget(widget);
        file_sel_widget->setObjectName("file_sel_widget");
        file_sel_widget->setStyleSheet(QString::fromUtf8("border:none;"));
        horizontalLayout_15 = new QHBoxLayout(file_sel_widget);
        horizontalLayout_15->setSpacing(10);
        horizontalLayout_15->setObjectName("horizontalLayout_15");
        horizontalLayout_15->setContentsMargins(0, 0, 0, 0);
        label_13 = Caption(file_sel_widget, "label_13", kCaptionStyle);
        horizontalLayout_15->addWidget(label_13);
        // One dark strip carries both the path and the folder button, so the two look like a
        // single field.
        widget_10 = new QWidget(file_sel_widget);
        widget_10->setObjectName("widget_10");
        widget_10->setMinimumSize(QSize(0, 20));
        widget_10->setMaximumSize(QSize(16777215, 20));
        widget_10->setStyleSheet(QString::fromUtf8("background-color:#1C1F22;\nborder-radius:4px;"));
        horizontalLayout_16 = new QHBoxLayout(widget_10);
        horizontalLayout_16->setSpacing(7);
        horizontalLayout_16->setObjectName("horizontalLayout_16");
        // The strip is 20 high; 3 above and 3 below leave 14, exactly the height of the folder
        // button.
        horizontalLayout_16->setContentsMargins(4, 3, 4, 3);
        file_path_label = new QLabel(widget_10);
        file_path_label->setObjectName("file_path_label");
        file_path_label->setStyleSheet(QString::fromUtf8("color:#ccffffff;\nfont-size:10px;"));
        horizontalLayout_16->addWidget(file_path_label);
        file_save_bt = new QPushButton(widget_10);
        file_save_bt->setObjectName("file_save_bt");
        file_save_bt->setMinimumSize(QSize(14, 14));
        file_save_bt->setMaximumSize(QSize(14, 14));
        QIcon folder_icon;
        // The leading colon reads from the resources built into the program, so the icon does not
        // depend on files on disk.
        folder_icon.addFile(QString::fromUtf8(":/img/tips/select_file"), QSize(), QIcon::Normal, QIcon::Off);
        file_save_bt->setIcon(folder_icon);
        file_save_bt->setIconSize(QSize(12, 12));
        horizontalLayout_16->addWidget(file_save_bt);
        horizontalLayout_15->addWidget(widget_10, 0, Qt::AlignVCenter);
        verticalLayout_4->addWidget(file_sel_widget);
        verticalLayout_2->addWidget(widget);

        widget_2 = new QWidget(dialog);
        widget_2->setObjectName("widget_2");
        widget_2->setMinimumSize(QSize(0, 128));
        widget_2->setMaximumSize(QSize(16777215, 128));
        verticalLayout_3 = new QVBoxLayout(widget_2);
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setObjectName("verticalLayout_3");
        verticalLayout_3->setContentsMargins(20, 0, 20, 12);
        // The groups have to exist before the rows, because RadioRow() adds the radios to them.
        // Each one is exclusive by default, so checking one radio clears its partner.
        cb1_buttonGroup = new QButtonGroup(dialog);
        cb1_buttonGroup->setObjectName("cb1_buttonGroup");
        cb2_buttonGroup = new QButtonGroup(dialog);
        cb2_buttonGroup->setObjectName("cb2_buttonGroup");
        cb3_buttonGroup = new QButtonGroup(dialog);
        cb3_buttonGroup->setObjectName("cb3_buttonGroup");
        // Relies on verticalLayout_3 already being installed on widget_2, since the row attaches
        // itself to its parent's layout. The members are filled through reference parameters.
        RadioRow(widget_2, "cb1_wdiget", "horizontalLayout_4", "label_3", "cb1_1_bt", "cb1_2_bt", cb1_buttonGroup,
                 cb1_wdiget, horizontalLayout_4, label_3, cb1_1_bt, cb1_2_bt);
        cb1_2_bt->setMinimumSize(QSize(0, 20));
        cb1_2_bt->setMaximumSize(QSize(16777215, 20));
        RadioRow(widget_2, "cb2_widget", "horizontalLayout_5", "label_5", "cb2_1_bt", "cb2_2_bt", cb2_buttonGroup,
                 cb2_widget, horizontalLayout_5, label_5, cb2_1_bt, cb2_2_bt);
        RadioRow(widget_2, "cb3_widget", "horizontalLayout_6", "label_6", "cb3_1_bt", "cb3_2_bt", cb3_buttonGroup,
                 cb3_widget, horizontalLayout_6, label_6, cb3_1_bt, cb3_2_bt);
        verticalLayout_2->addWidget(widget_2);

        widget_5 = new QWidget(dialog);
        widget_5->setObjectName("widget_5");
        widget_5->setMinimumSize(QSize(0, 1));
        widget_5->setMaximumSize(QSize(16777215, 1));
        widget_5->setStyleSheet(QString::fromUtf8("border:none;"));
        horizontalLayout = new QHBoxLayout(widget_5);
        horizontalLayout->setSpacing(0);
        horizontalLayout->setObjectName("horizontalLayout");
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        line = new QFrame(widget_5);
        line->setObjectName("line");
        line->setMinimumSize(QSize(0, 1));
        line->setMaximumSize(QSize(380, 1));
        line->setStyleSheet(QString::fromUtf8("background-color: rgba(255, 255, 255, 0.1);"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        horizontalLayout->addWidget(line);
        verticalLayout_2->addWidget(widget_5);

        widget_4 = new QWidget(dialog);
        widget_4->setObjectName("widget_4");
        widget_4->setMinimumSize(QSize(0, 130));
        widget_4->setMaximumSize(QSize(16777215, 120));
        verticalLayout = new QVBoxLayout(widget_4);
        verticalLayout->setObjectName("verticalLayout");
        // The right margin of 180 keeps the boxes on the left: 410 - 20 - 180 leaves 210, enough
        // for a row of 60 for the caption, 10 of spacing and 126 for the box.
        verticalLayout->setContentsMargins(20, -1, 180, -1);
        // As with the radio rows, verticalLayout has to be on widget_4 before this call. The text
        // and arrow styles switch off the border they would inherit from the box.
        BoxRow(widget_4, "cbox1_widget", "horizontalLayout_7", "label_7", "cbox1_parent_layout", "horizontalLayout_11",
               "cbox1_text1_label", "font-size:10px;\ncolor:white;\nborder:none;", "label_10", "border:none;",
               cbox1_widget, horizontalLayout_7, label_7, cbox1_parent_layout, horizontalLayout_11, cbox1_text1_label,
               label_10);
        BoxRow(widget_4, "cbox2_widget", "horizontalLayout_8", "label_8", "cbox2_parent_layout", "horizontalLayout_12",
               "cbox2_text1_label", "font-size:10px;\ncolor:white;border:none;", "label_11", "border: none;",
               cbox2_widget, horizontalLayout_8, label_8, cbox2_parent_layout, horizontalLayout_12, cbox2_text1_label,
               label_11);
        BoxRow(widget_4, "cbox3_widget", "horizontalLayout_9", "label_9", "cbox3_parent_layout", "horizontalLayout_13",
               "cbox3_text1_label", "font-size:10px;\ncolor:white;\nborder: none;", "label_12", "border: none;",
               cbox3_widget, horizontalLayout_9, label_9, cbox3_parent_layout, horizontalLayout_13, cbox3_text1_label,
               label_12);
        label_11->setAlignment(Qt::AlignCenter);
        label_12->setAlignment(Qt::AlignCenter);
        verticalLayout_2->addWidget(widget_4);

        widget_3 = new QWidget(dialog);
        widget_3->setObjectName("widget_3");
        widget_3->setStyleSheet(QString::fromUtf8("border:none;"));
        horizontalLayout_14 = new QHBoxLayout(widget_3);
        horizontalLayout_14->setObjectName("horizontalLayout_14");
        horizontalLayout_14->setContentsMargins(20, 20, 20, 20);
        // The expanding spacer takes the free width and pushes both buttons to the right edge.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_14->addItem(horizontalSpacer);
        cancel_bt = Button(widget_3, "cancel_bt",
                           "color:#777777;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#282C30;");
        horizontalLayout_14->addWidget(cancel_bt);
        post_bt = Button(widget_3, "post_bt", "color:white;\nfont-size:14px;\nborder-radius:4px;\nbackground-color:#FF3A3A;");
        horizontalLayout_14->addWidget(post_bt);
        verticalLayout_2->addWidget(widget_3);

        // Sets text on nearly every widget made above, so it must come after the last of them has
        // been created.
        retranslateUi(dialog);
        // Defaults only: the dialog checks the stored positions right after setupUi(), before any
        // handler is connected.
        cb1_1_bt->setChecked(true);
        cb2_1_bt->setChecked(true);
        cb3_1_bt->setChecked(true);
        // Connects slots named on_object_signal. The dialog's slots do not follow that pattern, so
        // its connections are made by hand in InitConnections().
        QMetaObject::connectSlotsByName(dialog);
    }

    // Besides the captions it empties the path label and the three box texts, which the dialog
    // fills from the settings. Whoever calls it again, say after a language change, has to fill
    // those four once more.
    void retranslateUi(QDialog* dialog) {
        // The form is not a QObject and has no tr() of its own. Translations are looked up under
        // this exact context, so a changed string would lose them; a text without a translation
        // comes back as it is.
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("quorvel::ExportAudioSettingDialog", text, nullptr);
        };
        dialog->setWindowTitle(tr("ExportAudioSettingDialog"));
        label->setText(tr("导出设置"));
        label_14->setText(tr("文件名称"));
        label_13->setText(tr("存储位置"));
        file_path_label->setText(QString());
        file_save_bt->setText(QString());
        label_3->setText(tr("导出范围"));
        cb1_1_bt->setText(tr("全部"));
        cb1_2_bt->setText(tr("选中区域"));
        label_5->setText(tr("导出轨道"));
        cb2_1_bt->setText(tr("合并"));
        cb2_2_bt->setText(tr("分轨"));
        label_6->setText(tr("声道"));
        cb3_1_bt->setText(tr("单声道"));
        cb3_2_bt->setText(tr("立体声"));
        label_7->setText(tr("格式"));
        label_8->setText(tr("比特率"));
        label_9->setText(tr("采样率"));
        cbox1_text1_label->setText(QString());
        cbox2_text1_label->setText(QString());
        cbox3_text1_label->setText(QString());
        cancel_bt->setText(tr("取消"));
        post_bt->setText(tr("确认"));
    }

private:
    // Shared by the captions of the folder, radio and drop-down rows, so a change here keeps them
    // alike.
    static constexpr const char* kCaptionStyle = "color:#979797;\nfont-size:12px;";
    // The indicator is drawn from two images, one per state, and fixed at 16 x 16. The selectors
    // limit each block to the radio or its indicator.
    static constexpr const char* kRadioStyle =
        "QRadioButton{ \n\tfont-size:12px;\n\tcolor:white;\n\tspacing:16px;\n}\nQRadioButton::indicator {\n\twidth: "
        "16px;\n\theight: 16px;\n}\nQRadioButton::indicator::checked {\n\timage: "
        "url(:img/tips/radio_check1);\n}\nQRadioButton::indicator::unchecked {\n\timage: "
        "url(:img/tips/radio_uncheck1);\n}";
    // Having no selector, the border also reaches the labels inside the box; each of them needs
    // its own "border:none" to avoid a frame of its own.
    static constexpr const char* kBoxStyle = "background-color:#1C1F22;\nborder-radius:4px;\nborder:1px solid gray;";

    // The fixed width of 60 lines the fields up below each other whatever the length of the
    // caption; a translated caption has to fit into it as well.
    static QLabel* Caption(QWidget* parent, const char* name, const char* style) {
        auto* caption = new QLabel(parent);
        caption->setObjectName(name);
        caption->setMinimumSize(QSize(60, 0));
        caption->setMaximumSize(QSize(60, 16777215));
        caption->setStyleSheet(QString::fromUtf8(style));
        return caption;
    }

    // Adds the radio to the group at once, so the order of the calls decides its position there.
    // The ids Qt assigns by itself are negative and cannot serve as that position.
    static QRadioButton* Radio(QWidget* parent, const char* name, QButtonGroup* group) {
        auto* radio = new QRadioButton(parent);
        radio->setObjectName(name);
        radio->setStyleSheet(QString::fromUtf8(kRadioStyle));
        group->addButton(radio);
        return radio;
    }

    // Both buttons get the same fixed size, so a longer translated text does not widen them.
    static QPushButton* Button(QWidget* parent, const char* name, const char* style) {
        auto* button = new QPushButton(parent);
        button->setObjectName(name);
        button->setMinimumSize(QSize(86, 30));
        button->setMaximumSize(QSize(86, 30));
        button->setStyleSheet(QString::fromUtf8(style));
        return button;
    }

    // Creates one caption with two radios and hands the new widgets back through the references.
    // `parent` must already have a layout, because the last line adds the row to it without a test
    // for null.
    static void RadioRow(QWidget* parent, const char* row_name, const char* layout_name, const char* caption_name,
                         const char* first_name, const char* second_name, QButtonGroup* group, QWidget*& row,
                         QHBoxLayout*& layout, QLabel*& caption, QRadioButton*& first, QRadioButton*& second) {
        row = new QWidget(parent);
        row->setObjectName(row_name);
        row->setStyleSheet(QString::fromUtf8("border:none;"));
        layout = new QHBoxLayout(row);
        layout->setSpacing(16);
        layout->setObjectName(layout_name);
        layout->setContentsMargins(0, 0, 0, 0);
        caption = Caption(row, caption_name, kCaptionStyle);
        layout->addWidget(caption);
        // Created before the second radio, which makes it position 0 in the group, the value the
        // settings use for the first choice.
        first = Radio(row, first_name, group);
        // The fixed 80 aligns the second radios of the rows: 60 for the caption, 16, 80 and 16
        // again put them at 172.
        first->setMinimumSize(QSize(80, 0));
        first->setMaximumSize(QSize(80, 16777215));
        layout->addWidget(first);
        second = Radio(row, second_name, group);
        layout->addWidget(second);
        parent->layout()->addWidget(row);
    }

    // Builds a caption and an imitation of a combo box: a framed widget with a text and an arrow.
    // It has no list or selection itself; the dialog opens a menu on a press and writes the pick
    // into `text`. The parent needs a layout here as well.
    static void BoxRow(QWidget* parent, const char* row_name, const char* layout_name, const char* caption_name,
                       const char* box_name, const char* box_layout_name, const char* text_name, const char* text_style,
                       const char* arrow_name, const char* arrow_style, QWidget*& row, QHBoxLayout*& layout,
                       QLabel*& caption, QWidget*& box, QHBoxLayout*& box_layout, QLabel*& text, QLabel*& arrow) {
        row = new QWidget(parent);
        row->setObjectName(row_name);
        row->setStyleSheet(QString::fromUtf8("border:none;"));
        layout = new QHBoxLayout(row);
        layout->setSpacing(10);
        layout->setObjectName(layout_name);
        layout->setContentsMargins(0, 0, 0, 0);
        caption = Caption(row, caption_name, kCaptionStyle);
        layout->addWidget(caption);
        box = new QWidget(row);
        box->setObjectName(box_name);
        // The box does not grow with its text. Of 126, the margins of 10 on both sides and the
        // arrow's 12 leave 94, and a longer option name is cut off.
        box->setMinimumSize(QSize(126, 20));
        box->setMaximumSize(QSize(126, 20));
        box->setStyleSheet(QString::fromUtf8(kBoxStyle));
        box_layout = new QHBoxLayout(box);
        box_layout->setSpacing(0);
        box_layout->setObjectName(box_layout_name);
        // The margins of 4 above and below leave 12 of the box's 20, the height of the arrow
        // label.
        box_layout->setContentsMargins(10, 4, 10, 4);
        text = new QLabel(box);
        text->setObjectName(text_name);
        text->setStyleSheet(QString::fromUtf8(text_style));
        box_layout->addWidget(text);
        arrow = new QLabel(box);
        arrow->setObjectName(arrow_name);
        arrow->setMinimumSize(QSize(12, 12));
        arrow->setMaximumSize(QSize(12, 12));
        arrow->setStyleSheet(QString::fromUtf8(arrow_style));
        // A label does not scale its pixmap unless told to, so the image should fit the 12 x 12
        // set above.
        arrow->setPixmap(QPixmap(QString::fromUtf8(":/img/dialog/expand_arrow")));
        box_layout->addWidget(arrow);
        layout->addWidget(box);
        parent->layout()->addWidget(row);
    }
};
