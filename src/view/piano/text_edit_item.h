#pragma once

#include <QGraphicsItem>
#include <QString>

class QGraphicsProxyWidget;
class QWidget;

namespace quorvel {

// A note's lyric or pinyin box, as wide as its text needs. Drawn and hit only
// while lyric entry is on; the shared lyric editor is hosted in whichever box
// is current.
class TextEditItem : public QGraphicsItem {
public:
    TextEditItem(bool is_lyric, QGraphicsItem* parent);
    ~TextEditItem() override;

    bool IsLyric() const { return is_lyric_; }
    const QString& text() const { return text_; }
    void setText(const QString& text);

    // Hosts the widget at the item's origin, or releases the current one (which
    // survives: it belongs to the lyric manager).
    void SetWidget(QWidget* widget);
    QGraphicsProxyWidget* proxy() const { return proxy_; }

    // Advance of the text in the labels' measuring font.
    static int TextWidth(const QString& text);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString text_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    const bool is_lyric_;
};

}  // namespace quorvel
