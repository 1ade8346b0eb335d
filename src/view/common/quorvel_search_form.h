/*
 * Creates the widgets of a search field on a host widget and lays them out. setupUi builds the
 * tree and finishes with retranslateUi, which sets the texts and needs the line edit to exist. The
 * pointers are null until then and own nothing: the widgets are deleted with the host. setupUi is
 * meant to run once per host, while retranslateUi may run again after a language change.
 */
#pragma once

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QSpacerItem>
#include <QWidget>

// The search box's form: a dark rounded frame with a magnifier and a line edit.
class Ui_QuorvelSearch {
public:
    QGridLayout* gridLayout_2 = nullptr;
    QFrame* search_frame_ = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* search_icon_ = nullptr;
    QLineEdit* search_line_ = nullptr;

    void setupUi(QWidget* search) {
        // A name the host already carries is kept, so style sheets and lookups using it go on
        // working.
        if (search->objectName().isEmpty()) {
            search->setObjectName("quorvel__QuorvelSearch");
        }
        gridLayout_2 = new QGridLayout(search);
        gridLayout_2->setObjectName("gridLayout_2");
        gridLayout_2->setHorizontalSpacing(0);
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        search_frame_ = new QFrame(search);
        search_frame_->setObjectName("search_frame_");
        search_frame_->setMaximumSize(QSize(190, 22));
        search_frame_->setStyleSheet(QString::fromUtf8("background-color: #24282C;\nborder-radius: 4px;"));
        search_frame_->setFrameShape(QFrame::StyledPanel);
        search_frame_->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(search_frame_);
        horizontalLayout->setSpacing(0);
        horizontalLayout->setObjectName("horizontalLayout");
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        search_icon_ = new QLabel(search_frame_);
        search_icon_->setObjectName("search_icon_");
        search_icon_->setMinimumSize(QSize(18, 18));
        search_icon_->setMaximumSize(QSize(18, 18));
        search_icon_->setStyleSheet(QString::fromUtf8("background: #24282C;\nborder: none;"));
        // A pixmap of any size is scaled to the fixed 18 x 18 label instead of being cropped.
        search_icon_->setScaledContents(true);
        horizontalLayout->addWidget(search_icon_, 0, Qt::AlignVCenter);
        search_line_ = new QLineEdit(search_frame_);
        search_line_->setObjectName("search_line_");
        // The frame's limit is tighter than this one: of its 190 px, the 10 px spacer and the 18
        // px icon leave the edit at most 162.
        search_line_->setMaximumSize(QSize(166, 22));
        // Only a click gives it the focus; tabbing through the window skips it.
        search_line_->setFocusPolicy(Qt::ClickFocus);
        horizontalLayout->addWidget(search_line_, 0, Qt::AlignVCenter);
        gridLayout_2->addWidget(search_frame_, 0, 0, 1, 1);

        retranslateUi(search);
        // Connects host slots named on_<object name>_<signal>, so it must come after the object
        // names are set, and renaming an object breaks such a slot.
        QMetaObject::connectSlotsByName(search);
    }

    void retranslateUi(QWidget* search) {
        search->setWindowTitle(QCoreApplication::translate("quorvel::QuorvelSearch", "QuorvelSearch", nullptr));
        search_line_->setPlaceholderText(QCoreApplication::translate("quorvel::QuorvelSearch", "搜索", nullptr));
    }
};
