/*
 * Stacks a caption, a grid, a second caption, a second grid and a button in a widget of fixed
 * size. setupUi creates and names the parts, then calls retranslateUi, which needs the labels and
 * the button to exist. The grids stay empty here; the owner fills them through the public
 * pointers, which are null until setupUi has run.
 */
#pragma once

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

// The colour row's form: two captioned swatch grids and the "更多颜色" button.
class Ui_CustomColorActionWidget {
public:
    // Plain pointers: Qt's parent tree under `row` owns the objects, so destroying the form
    // deletes none of them.
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QGridLayout* color_grid_layout1_ = nullptr;
    QLabel* label_2 = nullptr;
    QGridLayout* color_grid_layout2_ = nullptr;
    QPushButton* more_bt_ = nullptr;

    void setupUi(QWidget* row) {
        if (row->objectName().isEmpty()) {
            row->setObjectName("quorvel__CustomColorActionWidget");
        }
        row->setProperty("modal", QVariant(false));
        row->resize(120, 270);
        // Equal minimum and maximum fix the size. The side margins of 10 leave 100 of the 120
        // pixels, and a row of four swatches needs 4 × 15 + 3 × 13 = 99.
        row->setMinimumSize(QSize(120, 270));
        row->setMaximumSize(QSize(120, 270));
        row->setStyleSheet(QString::fromUtf8("quorvel::CustomColorActionWidget::title{\n\theight: 30px;\n\tbackground: "
                                             "#1C1F22;\n\tborder-radius: 4px 4px 0px 0px;\n\tfont-size: 12px;\n\tcolor: "
                                             "white;\n}"));
        verticalLayout = new QVBoxLayout(row);
        verticalLayout->setSpacing(2);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(10, 5, 10, 5);
        const QString caption_style =
            QString::fromUtf8("color:#EAEAEA;\nfont-size:10px;\nmargin-left:4px;\nbackground-color:transparent;");
        label = new QLabel(row);
        label->setObjectName("label");
        label->setMinimumSize(QSize(0, 22));
        // 16777215 is Qt's own widget size limit, so the width stays free while the height is held
        // at 22.
        label->setMaximumSize(QSize(16777215, 22));
        label->setStyleSheet(caption_style);
        verticalLayout->addWidget(label, 0, Qt::AlignLeft);
        color_grid_layout1_ = new QGridLayout();
        color_grid_layout1_->setObjectName("color_grid_layout1_");
        // The grid was made without a parent; adding it here hands it to the column's layout.
        verticalLayout->addLayout(color_grid_layout1_);
        label_2 = new QLabel(row);
        label_2->setObjectName("label_2");
        label_2->setMinimumSize(QSize(0, 22));
        label_2->setMaximumSize(QSize(16777215, 22));
        label_2->setStyleSheet(caption_style);
        verticalLayout->addWidget(label_2, 0, Qt::AlignLeft);
        color_grid_layout2_ = new QGridLayout();
        color_grid_layout2_->setObjectName("color_grid_layout2_");
        verticalLayout->addLayout(color_grid_layout2_);
        more_bt_ = new QPushButton(row);
        more_bt_->setObjectName("more_bt_");
        more_bt_->setMinimumSize(QSize(0, 18));
        more_bt_->setMaximumSize(QSize(16777215, 18));
        more_bt_->setStyleSheet(QString::fromUtf8("color:white;\nfont-size:10px;\nbackground-color:transparent;"));
        more_bt_->setFlat(true);
        more_bt_->setDefault(false);
        verticalLayout->addWidget(more_bt_, 0, Qt::AlignRight);

        retranslateUi(row);
        // Matches children by object name, so it must come after the names are set.
        QMetaObject::connectSlotsByName(row);
    }

    void retranslateUi(QWidget* row) {
        // Translations are looked up by this context and the source text; without a match the
        // source text is shown.
        const char* context = "quorvel::CustomColorActionWidget";
        row->setWindowTitle(QCoreApplication::translate(context, "CustomColorActionWidget", nullptr));
        label->setText(QCoreApplication::translate(context, "配色方案1", nullptr));
        label_2->setText(QCoreApplication::translate(context, "配色方案2", nullptr));
        more_bt_->setText(QCoreApplication::translate(context, "更多颜色", nullptr));
    }
};
