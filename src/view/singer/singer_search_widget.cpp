/*
 * Sets up the search form and hands two of its widgets to SearchBox.
 */
#include "view/singer/singer_search_widget.h"

#include "ui_singer_search_widget.h"

namespace quorvel {

SingerSearchWidget::SingerSearchWidget(QWidget* parent)
    : SearchBox(parent), ui_(std::make_unique<Ui_SingerSearchWidget>()) {
    // A QWidget subclass paints its style sheet's background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    ui_->setupUi(this);
    AttachForm(ui_->search_icon_, ui_->search_singer_);
}

SingerSearchWidget::~SingerSearchWidget() = default;

}  // namespace quorvel
