#include "view/common/quorvel_search.h"

#include <QIcon>

#include "resources/img/image_resources.h"
#include "ui_quorvel_search.h"

namespace quorvel {

QuorvelSearch::QuorvelSearch(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui_QuorvelSearch>()) {
    InitImageResources();
    ui_->setupUi(this);
    const QString icon_path = QStringLiteral(":/img/singer/%1").arg(QStringLiteral("search_icon"));
    ui_->search_icon_->setPixmap(QIcon(icon_path).pixmap(ui_->search_icon_->size(), devicePixelRatioF()));
    connect(ui_->search_line_, &QLineEdit::textChanged, this, &QuorvelSearch::OnTextChanged);
    OnTextChanged(QString());
}

QuorvelSearch::~QuorvelSearch() = default;

QString QuorvelSearch::Text() const {
    return ui_->search_line_->text();
}

void QuorvelSearch::SetPlaceholderText(const QString& text) {
    ui_->search_line_->setPlaceholderText(text);
}

QLineEdit* QuorvelSearch::LineEdit() const {
    return ui_->search_line_;
}

void QuorvelSearch::OnTextChanged(const QString& text) {
    ui_->search_line_->setStyleSheet(text.isEmpty() ? EmptyStyle() : FilledStyle());
    emit ChangeText();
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
