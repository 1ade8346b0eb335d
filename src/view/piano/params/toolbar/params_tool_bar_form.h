/*
 * Builds the widget tree of the parameter bar and gives it its sizes, icons and style sheets,
 * without connecting a signal. setupUi works from the outside in: the bar holds one framed strip,
 * and the strip lays out three fixed-width groups in a row with a stretching spacer between
 * neighbours. The private helpers at the end make the repeated kinds of box and button, so a
 * change there reaches each control built with them. The style sheets select controls by object
 * name, so the name given to a control and the name in its sheet have to stay the same.
 */
#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

#include "view/common/form_builder.h"

// The parameter bar's form: the edit and preview type buttons with the exchange
// button between them, the three tool buttons, and the add and close buttons.
class Ui_ParamsToolBar {
public:
    // These pointers are null until setupUi has run, and the form deletes nothing through them.
    // The layouts and boxes follow the nesting: widget_5 is the left group, widget_4 the tools in
    // the middle and widget_6 the right group.
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widget_5 = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* edit_icon = nullptr;
    QPushButton* edit_type_btn_ = nullptr;
    QToolButton* exchange_btn_ = nullptr;
    QWidget* widget_3 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QPushButton* preview_icon = nullptr;
    QPushButton* preview_type_btn_ = nullptr;
    QWidget* widget_4 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QPushButton* fader_btn_ = nullptr;
    QPushButton* erase_btn_ = nullptr;
    QPushButton* pen_btn_ = nullptr;
    QWidget* widget_6 = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QPushButton* add_params_btn_ = nullptr;
    QPushButton* params_close_ = nullptr;

    // Call this once for each form: a second call would build another set of controls and
    // overwrite the pointers to the first.
    void setupUi(QWidget* bar) {
        if (bar->objectName().isEmpty()) {
            bar->setObjectName("quorvel__ParamsToolBar");
        }
        bar->resize(692, 30);
        // The equal minimum and maximum fix the height at 30 while the width stays free; 16777215
        // is Qt's own limit for a widget's size.
        bar->setMinimumSize(QSize(0, 30));
        bar->setMaximumSize(QSize(16777215, 30));
        bar->setLayoutDirection(Qt::LeftToRight);
        horizontalLayout = Layout(bar, "horizontalLayout", 0, QMargins(0, 0, 0, 0));

        widget = Child<QWidget>(bar, "widget");
        widget->setMaximumHeight(30);
        widget->setMouseTracking(true);
        // The id selector keeps the background and the borders on this strip; without it the rules
        // would pass down to the controls inside. The two 1 px borders leave 28 of the 30 px,
        // which is the height of the three groups.
        widget->setStyleSheet(QString::fromUtf8(
            "#widget { background-color: #101216; border-top: 1px solid #5B5D60; border-bottom: 1px solid #5B5D60; }"));
        horizontalLayout_2 = new QHBoxLayout(widget);
        horizontalLayout_2->setObjectName("horizontalLayout_2");
        // The margins are read before they are replaced, so the style's own left and right values
        // survive and only top and bottom become 0.
        const QMargins style_margins = horizontalLayout_2->contentsMargins();
        horizontalLayout_2->setContentsMargins(style_margins.left(), 0, style_margins.right(), 0);

        widget_5 = Child<QWidget>(widget, "widget_5");
        // The content needs 98 + 12 + 20 + 12 + 98 = 240 px, which fits in 248. A wider type box
        // or a larger spacing has to be checked against this sum.
        widget_5->setFixedSize(248, 28);
        widget_5->setStyleSheet("#widget_5 { border: none; }");
        horizontalLayout_6 = Layout(widget_5, "horizontalLayout_6", 12, QMargins(0, 0, 0, 0));

        widget_2 = TypeBox(widget_5, "widget_2");
        horizontalLayout_3 = Layout(widget_2, "horizontalLayout_3", 0, QMargins(0, 0, 0, 0));
        edit_icon = IconButton(widget_2, "edit_icon", ":/img/params/edit_icon");
        edit_type_btn_ = TypeButton(widget_2, "edit_type_btn_");
        horizontalLayout_3->addWidget(edit_icon);
        horizontalLayout_3->addWidget(edit_type_btn_);
        horizontalLayout_6->addWidget(widget_2);

        exchange_btn_ = Child<QToolButton>(widget_5, "exchange_btn_");
        exchange_btn_->setFixedSize(20, 20);
        exchange_btn_->setStyleSheet(kSquareButton("exchange_btn_"));
        exchange_btn_->setIcon(QIcon(":/img/params/transfer_icon"));
        exchange_btn_->setIconSize(QSize(12, 10));
        horizontalLayout_6->addWidget(exchange_btn_);

        widget_3 = TypeBox(widget_5, "widget_3");
        horizontalLayout_4 = Layout(widget_3, "horizontalLayout_4", 0, QMargins(0, 0, 0, 0));
        preview_icon = IconButton(widget_3, "preview_icon", ":/img/params/preview_icon");
        preview_type_btn_ = TypeButton(widget_3, "preview_type_btn_");
        horizontalLayout_4->addWidget(preview_icon);
        horizontalLayout_4->addWidget(preview_type_btn_);
        horizontalLayout_6->addWidget(widget_3);
        horizontalLayout_2->addWidget(widget_5);

        // This spacer and the one after the tools have the same width hint and policy, so they
        // share the free width equally.
        horizontalLayout_2->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        widget_4 = Child<QWidget>(widget, "widget_4");
        // Three tool buttons of 20 px without spacing fill the 60 px exactly, so a fourth button
        // needs a wider group.
        widget_4->setFixedSize(60, 28);
        widget_4->setStyleSheet("#widget_4 { border: none; }");
        horizontalLayout_5 = Layout(widget_4, "horizontalLayout_5", 0, QMargins(0, 0, 0, 0));
        fader_btn_ = ToolButton(widget_4, "fader_btn_", "fader_icon");
        erase_btn_ = ToolButton(widget_4, "erase_btn_", "erase_icon");
        pen_btn_ = ToolButton(widget_4, "pen_btn_", "edit_icon");
        // A disabled pen that is also checked matches two rules of equal weight, and then the
        // later one wins. That is why this rule is added at the end of the shared sheet.
        pen_btn_->setStyleSheet(pen_btn_->styleSheet() +
                                "#pen_btn_:disabled { image: url(:/img/params/edit_icon_disable); }");
        horizontalLayout_5->addWidget(fader_btn_);
        horizontalLayout_5->addWidget(erase_btn_);
        horizontalLayout_5->addWidget(pen_btn_);
        horizontalLayout_2->addWidget(widget_4);

        horizontalLayout_2->addItem(new QSpacerItem(200, 27, QSizePolicy::Expanding, QSizePolicy::Minimum));

        widget_6 = Child<QWidget>(widget, "widget_6");
        // The width equals that of the left group. With equal side margins this keeps the tools in
        // the middle of the bar, so the two widths should change together.
        widget_6->setFixedSize(248, 28);
        widget_6->setStyleSheet("#widget_6 { border: none; }");
        horizontalLayout_7 = Layout(widget_6, "horizontalLayout_7", 12, QMargins(0, 0, 0, 0));
        // The stretching spacer comes first and pushes the add and close buttons to the right end.
        horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        add_params_btn_ = Child<QPushButton>(widget_6, "add_params_btn_");
        add_params_btn_->setFixedSize(20, 20);
        add_params_btn_->setStyleSheet(kSquareButton("add_params_btn_"));
        add_params_btn_->setIcon(QIcon(":/img/params/add_window_icon"));
        add_params_btn_->setIconSize(QSize(14, 13));
        horizontalLayout_7->addWidget(add_params_btn_);
        params_close_ = Child<QPushButton>(widget_6, "params_close_");
        params_close_->setFixedSize(20, 20);
        params_close_->setStyleSheet(
            "#params_close_ { border: none; image: url(:/img/params/close_params_default); }\n"
            "#params_close_:hover { image: url(:/img/params/close_params_hover); }");
        horizontalLayout_7->addWidget(params_close_);
        horizontalLayout_2->addWidget(widget_6);

        horizontalLayout->addWidget(widget);

        bar->setWindowTitle(QCoreApplication::translate("quorvel::ParamsToolBar", "ParamsToolBar"));
        // These starting captions are set as plain literals, without the translation lookup that
        // the window title gets.
        edit_type_btn_->setText("power");
        preview_type_btn_->setText("volumn");
    }

private:
    static QString kSquareButton(const char* name) {
        return QStringLiteral("#%1 { border: 1px solid #5B5D60; border-radius: 4px; background-color: #25282B; }")
            .arg(QLatin1String(name));
    }
    template <typename W>
    static W* Child(QWidget* parent, const char* name) {
        return quorvel::form::Child<W>(parent, name);
    }
    // Layout is kept as a constant value and each call above passes all four arguments: parent,
    // name, spacing and margins.
    static constexpr auto Layout = quorvel::form::Layout;
    // The 98 px hold the 14 px icon and the 64 px type button, 78 px together, with room left for
    // the border.
    static QWidget* TypeBox(QWidget* parent, const char* name) {
        auto* box = Child<QWidget>(parent, name);
        box->setFixedSize(98, 20);
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #5B5D60; border-radius: 4px; }").arg(name));
        return box;
    }
    static QPushButton* IconButton(QWidget* parent, const char* name, const char* icon) {
        auto* button = Child<QPushButton>(parent, name);
        button->setFixedSize(14, 14);
        button->setStyleSheet(QStringLiteral("#%1 { border: none; }").arg(name));
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(14, 14));
        return button;
    }
    static QPushButton* TypeButton(QWidget* parent, const char* name) {
        auto* button = Child<QPushButton>(parent, name);
        button->setFixedSize(64, 16);
        QFont font;
        font.setBold(false);
        font.setItalic(false);
        button->setFont(font);
        button->setContextMenuPolicy(Qt::DefaultContextMenu);
        // Each %1 is replaced by the same name, so one argument fills all three selectors. The
        // font rule here takes precedence over the font set on the button.
        button->setStyleSheet(QStringLiteral(
            "#%1 { border: none; font: normal 10px; color: rgba(255, 255, 255, 0.64); text-align: left center; }\n"
            "#%1:hover { color: white; }\n"
            "#%1::menu-indicator { image: url(:img/tool_bar/down_arrow); subcontrol-origin: padding; "
            "subcontrol-position: center right; right: 4px; width: 8px; height: 4px; }").arg(name));
        return button;
    }
    // The image argument is a stem: "fader_icon" gives fader_icon_default, fader_icon_hover and
    // fader_icon_press, and all three must exist as resources. Each button toggles on its own,
    // because nothing here makes the three exclusive.
    static QPushButton* ToolButton(QWidget* parent, const char* name, const char* image) {
        auto* button = Child<QPushButton>(parent, name);
        button->setFixedSize(20, 20);
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        button->setChecked(false);
        button->setStyleSheet(QStringLiteral("#%1 { border: none; image: url(:/img/params/%2_default); }\n"
                                             "#%1:hover { image: url(:/img/params/%2_hover); }\n"
                                             "#%1:checked, #%1:checked:hover { image: url(:/img/params/%2_press); }\n")
                                  .arg(name, image));
        return button;
    }
};
