/*
 * Creates, nests and styles the widgets of the export strip. setupUi must run before a member is
 * used, as the pointers are null until then; it builds the outer column, the dark widget in it and
 * the row inside that, and then has retranslateUi set the texts. The members own nothing: the
 * widgets belong to the dialog's object tree and are deleted with it.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The export strip's form: state icon, state text, the "取消" label and a close
// button on one dark rounded row.
class Ui_ExportAudioProgressDialog {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* tips_icon_label = nullptr;
    QLabel* tips_content_label = nullptr;
    QLabel* shut_down_label = nullptr;
    QPushButton* close_bt = nullptr;

    void setupUi(QDialog* dialog) {
        // A name the caller has already given is kept.
        if (dialog->objectName().isEmpty()) {
            dialog->setObjectName("quorvel__ExportAudioProgressDialog");
        }
        dialog->resize(157, 40);
        dialog->setMinimumSize(QSize(0, 40));
        // Minimum and maximum height are both 40, which fixes the height; 16777215 is Qt's largest
        // widget size, so the width stays free to follow the text.
        dialog->setMaximumSize(QSize(16777215, 40));
        dialog->setStyleSheet(QString());
        dialog->setModal(true);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(dialog);
        widget->setObjectName("widget");
        // Without a selector this also reaches the labels and the button, whose own sheets set no
        // background.
        widget->setStyleSheet(QString::fromUtf8("background-color:#282C30;\nborder-radius:4px;"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setSpacing(20);
        horizontalLayout->setObjectName("horizontalLayout");
        // -1 leaves the side margins to the style. The 10 px above and below leave 40 - 20 = 20
        // px, just the height of the icon and the close button.
        horizontalLayout->setContentsMargins(-1, 10, -1, 10);
        tips_icon_label = new QLabel(widget);
        tips_icon_label->setObjectName("tips_icon_label");
        tips_icon_label->setMinimumSize(QSize(20, 20));
        tips_icon_label->setMaximumSize(QSize(20, 20));
        tips_icon_label->setStyleSheet(QString::fromUtf8("border:none;\nimage: url(:/img/tips/export_audio1);"));
        tips_icon_label->setAlignment(Qt::AlignCenter);
        horizontalLayout->addWidget(tips_icon_label);
        tips_content_label = new QLabel(widget);
        tips_content_label->setObjectName("tips_content_label");
        tips_content_label->setStyleSheet(QString::fromUtf8("color:#dbffffff;\nfont-size:14px;\nborder:none;"));
        horizontalLayout->addWidget(tips_content_label);
        shut_down_label = new QLabel(widget);
        shut_down_label->setObjectName("shut_down_label");
        shut_down_label->setStyleSheet(QString::fromUtf8("font-size:12px;\ncolor:#a3ffffff;\nborder:none;"));
        horizontalLayout->addWidget(shut_down_label);
        close_bt = new QPushButton(widget);
        close_bt->setObjectName("close_bt");
        close_bt->setMinimumSize(QSize(20, 20));
        close_bt->setMaximumSize(QSize(20, 20));
        close_bt->setStyleSheet(QString::fromUtf8("border:none;\nimage: url(:/img/tips/close);"));
        close_bt->setIconSize(QSize(20, 20));
        horizontalLayout->addWidget(close_bt);
        verticalLayout->addWidget(widget);

        // Writes to the widgets, so it has to come after they are created.
        retranslateUi(dialog);
        // Finds slots by object name, so it must follow the setObjectName calls.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog) {
        dialog->setWindowTitle(
            QCoreApplication::translate("quorvel::ExportAudioProgressDialog", "ExportAudioProgressDialog", nullptr));
        tips_icon_label->setText(QString());
        // Starts empty and is filled at run time; running retranslateUi again clears the state
        // text until it is next set.
        tips_content_label->setText(QString());
        shut_down_label->setText(QCoreApplication::translate("quorvel::ExportAudioProgressDialog", "取消", nullptr));
        close_bt->setText(QString());
    }
};
