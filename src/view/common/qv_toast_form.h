/*
 * Builds the toast's widget tree and hands its owner plain pointers to the parts. setupUi nests
 * the frame in the toast and the icon, text and button in the frame, then retranslateUi sets the
 * texts. Qt's parent links own the widgets, so these pointers must not be deleted or used after
 * the toast is gone. The sizes are starting values: QvToast::Display fixes the text width and the
 * toast's size for the message it shows.
 */
#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The toast's form: a dark rounded frame holding the level icon, the text and a
// small close button.
class Ui_QvToast {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* tips_img = nullptr;
    QLabel* content_text = nullptr;
    QPushButton* close_bt = nullptr;

    // Runs once per toast, since a widget takes only one layout; QvToast::BuildOnce ensures that
    // by testing ui_.
    void setupUi(QWidget* toast) {
        if (toast->objectName().isEmpty()) {
            toast->setObjectName("quorvel__QvToast");
        }
        toast->resize(96, 40);
        toast->setMinimumSize(QSize(96, 40));
        toast->setMaximumSize(QSize(480, 16777215));
        toast->setStyleSheet(QString());
        verticalLayout_2 = new QVBoxLayout(toast);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setObjectName("verticalLayout_2");
        // Without margins the toast can take exactly the frame's size in QvToast::Display.
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        frame = new QFrame(toast);
        frame->setObjectName("frame");
        frame->setStyleSheet(QString::fromUtf8("background-color: #282C30;\nborder-radius: 4px;"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(frame);
        horizontalLayout->setSpacing(16);
        horizontalLayout->setObjectName("horizontalLayout");
        // -1 leaves the left and right margins to the style.
        horizontalLayout->setContentsMargins(-1, 10, -1, 10);
        tips_img = new QLabel(frame);
        tips_img->setObjectName("tips_img");
        tips_img->setMinimumSize(QSize(20, 20));
        // Equal limits make size() 20x20 at once, before any layout pass; BuildOnce reads it right
        // after setupUi to render the icons.
        tips_img->setMaximumSize(QSize(20, 20));
        tips_img->setStyleSheet(QString());
        horizontalLayout->addWidget(tips_img);
        content_text = new QLabel(frame);
        content_text->setObjectName("content_text");
        content_text->setMaximumSize(QSize(480, 16777215));
        content_text->setStyleSheet(QString::fromUtf8("color: white;\nfont-size: 14px;"));
        content_text->setAlignment(Qt::AlignCenter);
        content_text->setWordWrap(true);
        horizontalLayout->addWidget(content_text);
        close_bt = new QPushButton(frame);
        close_bt->setObjectName("close_bt");
        close_bt->setMinimumSize(QSize(0, 0));
        close_bt->setMaximumSize(QSize(10, 10));
        QIcon icon;
        icon.addFile(QString::fromUtf8(":/img/tips/close"), QSize(), QIcon::Normal, QIcon::Off);
        close_bt->setIcon(icon);
        close_bt->setIconSize(QSize(20, 20));
        horizontalLayout->addWidget(close_bt);
        verticalLayout_2->addWidget(frame);

        retranslateUi(toast);
        QMetaObject::connectSlotsByName(toast);
    }

    // Needs the label and button already made. Calling it again would blank a message on screen.
    void retranslateUi(QWidget* toast) {
        toast->setWindowTitle(QCoreApplication::translate("quorvel::QvToast", "QvToast", nullptr));
        content_text->setText(QString());
        close_bt->setText(QString());
    }
};
