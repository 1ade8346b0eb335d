/*
 * Builds the window's widget tree top down, outer layout, panel, inner layout, then text view,
 * giving each a Qt parent, so the window deletes them and the pointers kept here only borrow them.
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

// The rendering log window's form: a dark panel holding one read-only text view.
class Ui_LogcatRenderingWidget {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QPlainTextEdit* logcat_et_ = nullptr;

    void setupUi(QWidget* window) {
        if (window->objectName().isEmpty()) {
            window->setObjectName("quorvel__LogcatRenderingWidget");
        }
        window->resize(800, 300);
        // The width cannot go below 800, while the height of 300 set above is only a start and may
        // shrink.
        window->setMinimumSize(QSize(800, 0));
        verticalLayout = new QVBoxLayout(window);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName("verticalLayout");
        // Without margins or spacing the dark panel reaches the window's edges, and no strip of
        // the default background shows.
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(window);
        widget->setObjectName("widget");
        widget->setStyleSheet(QString::fromUtf8("background-color:#24282C;\n"));
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setObjectName("verticalLayout_2");
        logcat_et_ = new QPlainTextEdit(widget);
        logcat_et_->setObjectName("logcat_et_");
        logcat_et_->setStyleSheet(QString::fromUtf8("font-size:14px;\ncolor:white;"));
        logcat_et_->setReadOnly(true);
        verticalLayout_2->addWidget(logcat_et_);
        verticalLayout->addWidget(widget);

        retranslateUi(window);
        // Comes last because it looks up child objects by the names set above.
        QMetaObject::connectSlotsByName(window);
    }

    void retranslateUi(QWidget* window) {
        window->setWindowTitle(
            QCoreApplication::translate("quorvel::LogcatRenderingWidget", "LogcatRenderingWidget", nullptr));
    }
};
