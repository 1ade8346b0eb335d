#include "view/track/item/title_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QThreadStorage>

#include <cmath>
#include <memory>

namespace quorvel {

namespace {

// The lines a plain text drawn in a rectangle is laid out in, as the painter
// lays them out: unwrapped, each on a whole pixel below the last, no more than
// the rectangle's height needs.
struct TitleLayout {
    QTextLayout layout;
    // Its glyphs, with their fonts: drawn without resolving a font again.
    QList<QGlyphRun> runs;
    // The lines' height and widest line, with the rectangle height they were
    // laid out for.
    qreal height = 0;
    qreal width = 0;
    qreal room = 0;
};

// The layouts of one thread in the font, resolution and direction they were
// made for (fonts that differ in resolution alone compare equal).
struct TitleLayouts {
    QFont font;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QHash<QString, std::shared_ptr<TitleLayout>> by_text;
};

// A few screens of distinct names; more start the cache afresh.
constexpr int kMostLayouts = 256;

// The text as the painter's text drawing reads it: a line feed breaks the line,
// a carriage return or a tab is a space.
QString AsDrawn(const QString& text) {
    QString drawn = text;
    for (QChar& c : drawn) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            c = QChar::LineSeparator;
        }
    }
    return drawn;
}

void LayOut(TitleLayout* title, const QString& text, const QFont& font, Qt::LayoutDirection direction,
            qreal room) {
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    title->layout.setText(AsDrawn(text));
    title->layout.setFont(font);
    title->layout.setTextOption(option);
    title->layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    title->layout.beginLayout();
    for (QTextLine line = title->layout.createLine(); line.isValid(); line = title->layout.createLine()) {
        line.setLineWidth(0x01000000);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= room) {
            break;
        }
    }
    title->layout.endLayout();
    title->runs = title->layout.glyphRuns();
    title->height = height;
    title->width = width;
    title->room = room;
}

const TitleLayout& Layout(const QString& text, const QFont& font, int dpi, Qt::LayoutDirection direction,
                          qreal room) {
    // Qt's own per-thread storage: it lets the layouts go before the thread's
    // fonts, the main thread's with the application.
    static QThreadStorage<TitleLayouts*> storage;
    if (!storage.hasLocalData()) {
        storage.setLocalData(new TitleLayouts);
    }
    TitleLayouts& layouts = *storage.localData();
    if (layouts.font != font || layouts.dpi != dpi || layouts.direction != direction ||
        layouts.by_text.size() > kMostLayouts) {
        layouts.by_text.clear();
        layouts.font = font;
        layouts.dpi = dpi;
        layouts.direction = direction;
    }
    std::shared_ptr<TitleLayout>& title = layouts.by_text[text];
    if (title == nullptr || title->room != room) {
        title = std::make_shared<TitleLayout>();
        LayOut(title.get(), text, font, direction, room);
    }
    return *title;
}

}  // namespace

void DrawTitleText(QPainter* painter, const QRectF& rect, const QString& text) {
    QFont font;
    font.setPointSize(9);
    painter->setFont(font);
    if (text.isEmpty()) {
        return;
    }
    // A right-to-left painter aligns to the other side, and a text of length
    // variants shows its first: both are left to the painter.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    if (direction == Qt::RightToLeft || text.contains(QChar(0x9c))) {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    // The painter's font is the one resolved for its device.
    const TitleLayout& title =
        Layout(text, painter->font(), painter->device()->logicalDpiY(), direction, rect.height());
    const QPointF at(rect.x(), rect.y() + (rect.height() - title.height) / 2);
    const bool clipped = !rect.contains(QRectF(at, QSizeF(title.width, title.height)));
    if (clipped) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    if (painter->paintEngine() != nullptr && painter->paintEngine()->type() == QPaintEngine::Raster) {
        for (const QGlyphRun& run : title.runs) {
            painter->drawGlyphRun(at, run);
        }
    } else {
        for (int i = 0; i < title.layout.lineCount(); ++i) {
            title.layout.lineAt(i).draw(painter, at);
        }
    }
    if (clipped) {
        painter->restore();
    }
}

}  // namespace quorvel
