/*
 * Builds the search field's form, hands its icon and line edit to the base class and recolours the
 * edit depending on whether it holds text.
 */
#include "view/common/quorvel_search.h"

#include "ui_quorvel_search.h"

namespace quorvel {

QuorvelSearch::QuorvelSearch(QWidget* parent) : SearchBox(parent), ui_(std::make_unique<Ui_QuorvelSearch>()) {
    ui_->setupUi(this);
    AttachForm(ui_->search_icon_, ui_->search_line_);
}

// Defined here because unique_ptr needs the complete form type to delete it.
QuorvelSearch::~QuorvelSearch() = default;

void QuorvelSearch::ShowText(const QString& text) {
    // Setting a sheet replaces the previous one whole, so both looks repeat the base style.
    ui_->search_line_->setStyleSheet(text.isEmpty() ? EmptyStyle() : FilledStyle());
}

QString QuorvelSearch::BaseStyle() const {
    return QStringLiteral(
        "border:0px solid #55bef0;border-bottom-right-radius:4px;border-top-right-radius:4px;"
        "background:#24282C;selection-background-color:#8dd3f5;font-size:10px;margin:0px 0px 0px 2px;"
        "padding:0px 6px 0px 0px;");
}

QString QuorvelSearch::EmptyStyle() const {
    return BaseStyle() + QStringLiteral("color: #9C9EA0;");
}

QString QuorvelSearch::FilledStyle() const {
    return BaseStyle() + QStringLiteral("color: white;");
}

}  // namespace quorvel
