/*
 * Turns two lists of colours into clickable swatches in a menu. The constructor sets up the form
 * first, because the grids and the button it fills and connects come from there. FillSchemeGrid
 * then gives each colour a radio button whose group id is its index in the list. A click comes
 * back from the group as that id and leaves as changeColor with the colour at that index, while
 * the form's button is passed on as clickMore.
 */
#include "view/common/custom_color_action_widget.h"

#include <QButtonGroup>
#include <QMenu>
#include <QRadioButton>

#include "util/color_palette.h"
#include "util/singleton.h"
#include "ui_custom_color_action_widget.h"

namespace quorvel {

CustomColorActionWidget::CustomColorActionWidget(const QString& current_color, QMenu* parent)
    : CustomColorActionWidget(current_color, parent, Singleton<ColorPalette>::Instance()->Colors(false),
                              Singleton<ColorPalette>::Instance()->Colors(true)) {}

CustomColorActionWidget::CustomColorActionWidget(const QString& current_color, QMenu* parent,
                                                 const QStringList& scheme1_colors, const QStringList& scheme2_colors)
    : QWidget(parent),
      ui_(std::make_unique<Ui_CustomColorActionWidget>()),
      scheme1_colors_(scheme1_colors),
      scheme2_colors_(scheme2_colors) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    scheme1_group_ = new QButtonGroup(this);
    scheme2_group_ = new QButtonGroup(this);
    FillSchemeGrid(ui_->color_grid_layout1_, scheme1_group_, scheme1_colors_, current_color);
    FillSchemeGrid(ui_->color_grid_layout2_, scheme2_group_, scheme2_colors_, current_color);

    // idClicked comes from user clicks, not from setChecked, so ticking the current colour reports
    // no change.
    connect(scheme1_group_, &QButtonGroup::idClicked, this, [this](int id) { emit changeColor(scheme1_colors_[id]); });
    connect(scheme2_group_, &QButtonGroup::idClicked, this, [this](int id) { emit changeColor(scheme2_colors_[id]); });
    connect(ui_->more_bt_, &QPushButton::clicked, this, &CustomColorActionWidget::clickMore);
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// forward-declares that type.
CustomColorActionWidget::~CustomColorActionWidget() = default;

// With a 1px border on both sides the 13px indicator measures 15px, the maximum size
// FillSchemeGrid gives a swatch.
QString CustomColorActionWidget::ColorRadioStyle(const QString& color) {
    return QStringLiteral("QRadioButton{background-color:#00000000;}") +
           QStringLiteral("QRadioButton::indicator{width:13px;height:13px;}") +
           QStringLiteral("QRadioButton::indicator:unchecked{background-color:%1;}").arg(color) +
           QStringLiteral("QRadioButton::indicator:unchecked:hover{background-color:%1;border:1px solid #80ffffff;}")
               .arg(color) +
           QStringLiteral("QRadioButton::indicator:checked{background-color:%1;border:1px solid white;}").arg(color);
}

void CustomColorActionWidget::FillSchemeGrid(QGridLayout* grid, QButtonGroup* group, const QStringList& colors,
                                             const QString& current) {
    grid->setHorizontalSpacing(13);
    grid->setVerticalSpacing(10);
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new QRadioButton(this);
        swatch->setMaximumSize(15, 15);
        swatch->setStyleSheet(ColorRadioStyle(colors[i]));
        // Four to a row: index 5 lands in row 1, column 1.
        grid->addWidget(swatch, i / 4, i % 4);
        group->addButton(swatch, i);
        // The match is on the exact text, so the same colour in another letter case gets no tick.
        if (colors[i] == current) {
            swatch->setChecked(true);
        }
    }
}

}  // namespace quorvel
