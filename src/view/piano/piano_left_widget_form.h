/*
 * Builds the corner's widgets in code: an outer layout without margins holds one coloured strip,
 * and the strip's own layout holds the button and a spacer. setupUi must run before any of the
 * member pointers is used.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The piano corner's form: a dark strip with the quantize button at its left.
class Ui_PianoLeftWidget {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* quantize_btn = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;

    void setupUi(QWidget* corner) {
        // A name the caller has already given is kept.
        if (corner->objectName().isEmpty()) {
            corner->setObjectName("quorvel__PianoLeftWidget");
        }
        corner->resize(400, 300);
        verticalLayout = new QVBoxLayout(corner);
        verticalLayout->setSpacing(0);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        widget = new QWidget(corner);
        widget->setObjectName("widget");
        // A rule without a selector also reaches the strip's children, so the button gets this
        // background too.
        widget->setStyleSheet(QString::fromUtf8("background-color: #282C30;"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setSpacing(0);
        horizontalLayout->setObjectName("horizontalLayout");
        horizontalLayout->setContentsMargins(10, 0, 0, 0);
        quantize_btn = new QPushButton(widget);
        quantize_btn->setObjectName("quantize_btn");
        // Equal minimum and maximum sizes fix the button at 20 by 20, whatever room the layout
        // has.
        quantize_btn->setMinimumSize(QSize(20, 20));
        quantize_btn->setMaximumSize(QSize(20, 20));
        // The selectors match the object name set above; renaming the button without changing them
        // would lose its images.
        quantize_btn->setStyleSheet(QString::fromUtf8(
            "#quantize_btn { border: none; image: url(:/img/piano/quantize_default); }\n"
            "#quantize_btn:hover { border: none; image: url(:/img/piano/quantize_hover); }\n"
            "#quantize_btn:pressed { border: none; image: url(:/img/piano/quantize_press); }"));
        horizontalLayout->addWidget(quantize_btn);
        // Takes all the spare width, which keeps the button at the left edge.
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(horizontalSpacer);
        verticalLayout->addWidget(widget);

        // Needs the button to exist already, as it sets its text.
        retranslateUi(corner);
        QMetaObject::connectSlotsByName(corner);
    }

    // Sets only texts, so it can run again after a language change without rebuilding the widgets.
    // The button's text stays empty because its image comes from the style sheet.
    void retranslateUi(QWidget* corner) {
        corner->setWindowTitle(QCoreApplication::translate("quorvel::PianoLeftWidget", "PianoLeftWidget", nullptr));
        quantize_btn->setText(QString());
    }
};
