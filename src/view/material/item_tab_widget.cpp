/*
 * Sets up the seven header labels above a material list from one table, choosing texts, widths and
 * visibility by the layout flag. The choice is made once, in the constructor.
 */
#include "view/material/item_tab_widget.h"

#include "ui_item_tab_widget.h"

namespace quorvel {

namespace {

struct TabColumn {
    const char* beat_text;
    int beat_width;
    const char* flow_text;  // nullptr: hidden in the rhythm-pattern layout
    int flow_width;
};

// In the order of labels[] in the constructor; both must change together. A null text hides the
// label, while an empty one, as in the last entry, stays visible and keeps its width.
constexpr TabColumn kColumns[] = {
    {"名称", 124, "名称", 124}, {"风格", 70, nullptr, 0}, {"速度", 52, "小节", 52}, {"节拍", 52, "字数", 102},
    {"调", 52, "速度", 52},     {"时长", 52, nullptr, 0}, {"作者", 94, "", 200},
};

}  // namespace

ItemTabWidget::ItemTabWidget(bool is_beat_layout, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui_ItemTabWidget>()), is_beat_layout_(is_beat_layout) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    QLabel* labels[] = {ui_->name_label_, ui_->style_label_,    ui_->tempo_label_, ui_->beat_label_,
                        ui_->tone_label_, ui_->duration_label_, ui_->author_label_};
    for (int i = 0; i < 7; ++i) {
        const TabColumn& column = kColumns[i];
        const char* text = is_beat_layout ? column.beat_text : column.flow_text;
        // The null check comes first, since tr() needs a text.
        labels[i]->setText(text != nullptr ? tr(text) : QString());
        labels[i]->setFixedWidth(is_beat_layout ? column.beat_width : column.flow_width);
        labels[i]->setVisible(text != nullptr);
    }
    setFixedWidth(is_beat_layout ? 502 : 485);
}

ItemTabWidget::~ItemTabWidget() = default;

}  // namespace quorvel
