/*
 * Puts link markup into the two labels of the generated form and sends each click to
 * OpenServerPage with that label's page key.
 */
#include "view/material/material_license_widget.h"

#include "ui_material_license_widget.h"
#include "view/util/server_page.h"

namespace quorvel {

namespace {

// The href is only a placeholder, as the click handlers pick the page. Escaping keeps a & or < in
// a translation from being read as markup.
QString LinkText(const QString& text) {
    return QStringLiteral("<a href=\"#\" style=\"color:#883A3A;text-decoration:underline;\">%1</a>")
        .arg(text.toHtmlEscaped());
}

}  // namespace

MaterialLicenseWidget::MaterialLicenseWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_MaterialLicenseWidget>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui_->provider_link_->setText(LinkText(tr("Corvane 音乐人伴奏馆")));
    ui_->license_link_->setText(LinkText(tr("《授权文档》")));
    connect(ui_->provider_link_, &QLabel::linkActivated, this, [] { OpenServerPage(kProviderPageKey); });
    connect(ui_->license_link_, &QLabel::linkActivated, this, [] { OpenServerPage(kLicensePageKey); });
}

MaterialLicenseWidget::~MaterialLicenseWidget() = default;

}  // namespace quorvel
