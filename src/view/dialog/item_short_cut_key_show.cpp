/*
 * Fills a frameless row's two labels once, at construction, and keeps its own copies of both texts
 * for the accessors, which therefore never need the form.
 */
#include "view/dialog/item_short_cut_key_show.h"

#include "ui_item_short_cut_key_show.h"

namespace quorvel {

ItemShortCutKeyShow::ItemShortCutKeyShow(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_ItemShortCutKeyShow>()), name_(name), caption_(caption) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->name_lb->setText(name);
    ui_->key_lb->setText(caption);
}

ItemShortCutKeyShow::~ItemShortCutKeyShow() = default;

}  // namespace quorvel
