/*
 * Draws a text box that can also host an editor widget. BoxWidth derives the width from the text,
 * and boundingRect, shape and paint all follow that one rectangle, which is empty unless
 * EditWordManager is in edit mode. SetWidget swaps the hosted widget, and the destructor calls it
 * to let go of the widget before the item is gone.
 */
#include "view/piano/text_edit_item.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QPainter>
#include <QWidget>

#include "util/singleton.h"
#include "view/piano/edit_word_manager.h"

namespace quorvel {
namespace {

constexpr double kLyricTextInset = 2.0;

QFont LabelFont(int pixel_size) {
    QFont font;
    font.setPixelSize(pixel_size);
    font.setWeight(QFont::Medium);
    return font;
}

const QFont& LyricMeasuringFont() {
    static const QFont font = LabelFont(12);
    return font;
}

const QFont& LabelPaintFont() {
    static const QFont font = LabelFont(13);
    return font;
}

// The box is the editor's size, wider where the text needs it: a syllable such
// as "chang" or "zhuang" is read whole, never cut to "ch…".
double BoxWidth(const QString& text) {
    // The inset counts once per side and the sum is rounded up: an advance of 41.3 needs 45.3 and
    // gives 46, unless the editor is wider. Measure with the font paint uses, or the text may
    // outgrow its box.
    const double needed = QFontMetricsF(LabelPaintFont()).horizontalAdvance(text) + 2 * kLyricTextInset;
    return std::max(static_cast<double>(EditWordManager::kEditorWidth), std::ceil(needed));
}

}  // namespace

TextEditItem::TextEditItem(bool is_lyric, QGraphicsItem* parent)
    : QGraphicsItem(parent), is_lyric_(is_lyric) {
    setFlag(QGraphicsItem::ItemIsSelectable, false);
}

TextEditItem::~TextEditItem() {
    Singleton<EditWordManager>::Instance()->ForgetItem(this);
    // The editor belongs to the lyric manager: never let the proxy delete it.
    SetWidget(nullptr);
}

void TextEditItem::setText(const QString& text) {
    // The scene must be told before the rectangle changes, hence ahead of the assignment. Texts
    // that both fit the editor's width need only the repaint.
    if (BoxWidth(text) != BoxWidth(text_)) {
        prepareGeometryChange();
    }
    text_ = text;
    update();
}

void TextEditItem::SetWidget(QWidget* widget) {
    if (proxy_ != nullptr) {
        QWidget* hosted = proxy_->widget();
        if (hosted != nullptr) {
            // Destroying a proxy destroys the widget still in it, so the widget is taken out
            // first. It is then hidden because, once released, it would be a window of its own.
            proxy_->setWidget(nullptr);
            hosted->hide();
        }
        delete proxy_;
        proxy_ = nullptr;
    }
    if (widget != nullptr) {
        proxy_ = new QGraphicsProxyWidget(this);
        proxy_->setWidget(widget);
        proxy_->setPos(0, 0);
        widget->show();
    }
}

// Measures at 12 pixels, while the box and its painted text use 13, so the two widths differ.
int TextEditItem::TextWidth(const QString& text) {
    return QFontMetrics(LyricMeasuringFont()).horizontalAdvance(text);
}

QRectF TextEditItem::boundingRect() const {
    if (!Singleton<EditWordManager>::Instance()->IsEditMode()) {
        return QRectF();
    }
    return QRectF(0, 0, BoxWidth(text_), EditWordManager::kEditorHeight);
}

QPainterPath TextEditItem::shape() const {
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void TextEditItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF box = boundingRect();
    if (box.isEmpty()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->setOpacity(is_lyric_ ? 1.0 : 0.12);
    painter->drawRect(box);
    // Only the fill is faint for a non-lyric box; border and text need full opacity again.
    painter->setOpacity(1.0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QColor("#55BEF0"));
    painter->drawRect(box);

    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(LabelPaintFont());
    painter->setPen(is_lyric_ ? QColor("#101216") : QColor(Qt::white));
    painter->drawText(box.adjusted(kLyricTextInset, 0, -kLyricTextInset, 0), Qt::AlignCenter, text_);
    painter->restore();
}

}  // namespace quorvel
