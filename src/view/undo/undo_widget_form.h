/*
 * Builds the widget tree of the history dock: the window's layout holds one panel, and the panel's
 * layout holds the QUndoView. setupUi makes everything in one pass and leaves the pointers in
 * public fields, null until then; UndoWidget calls it in its constructor and later reaches through
 * undo_view to attach the stack. The widgets and layouts belong to Qt's parent tree under the
 * window, so destroying this form object frees none of them.
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QUndoView>
#include <QVBoxLayout>
#include <QWidget>

// The history view's form: a dark panel holding the list of undo steps.
class Ui_UndoWidget {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QUndoView* undo_view = nullptr;

    // To be run once per window: a second call would try to give the window another layout, which
    // Qt refuses with a warning.
    void setupUi(QWidget* window) {
        if (window->objectName().isEmpty()) {
            window->setObjectName("quorvel__UndoWidget");
        }
        window->resize(250, 2000);
        window->setMinimumSize(QSize(0, 0));
        window->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(window);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(window);
        widget->setObjectName("widget");
        // With no selector the rule reaches the children too, so the list inside is dark and
        // borderless except where its own sheet below says otherwise.
        widget->setStyleSheet(QString::fromUtf8("background-color:#282C30;\n"
                                                "border:none;"));
        verticalLayout_2 = new QVBoxLayout(widget);
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setObjectName("verticalLayout_2");
        verticalLayout_2->setContentsMargins(0, 12, 0, 0);
        undo_view = new QUndoView(widget);
        undo_view->setObjectName("undo_view");
        undo_view->setStyleSheet(QString::fromUtf8("QListView::item{\n"
                                                   "padding:5px;\n"
                                                   "font-size:14px;\n"
                                                   "color:#FFF;\n"
                                                   "border-bottom:1px solid #777;\n"
                                                   "}\n"
                                                   "QListView::item:hover{\n"
                                                   "background-color:#4E5359;\n"
                                                   "}\n"
                                                   "QListView::item:selected{\n"
                                                   "background-color:#FF3A3A;\n"
                                                   "color:#FFF;\n"
                                                   "}"));
        verticalLayout_2->addWidget(undo_view);
        verticalLayout->addWidget(widget);

        retranslateUi(window);
        // Looks children up by object name to connect the window's on_<name>_<signal> slots, so it
        // has to follow the setObjectName calls.
        QMetaObject::connectSlotsByName(window);
    }

    void retranslateUi(QWidget* window) {
        window->setWindowTitle(QCoreApplication::translate("quorvel::UndoWidget", "UndoWidget", nullptr));
    }
};
