/*
 * Paints two cards by hand and turns presses on their painted buttons into signals. The first
 * takes its look and its press areas from guide_card; the second draws its own layout and has a
 * single button. In both, the button that moves on goes through Confirm, so a mouse press and the
 * Return key have the same effect.
 */
#include "view/guide/function_guide_dialog.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include "view/guide/guide_card.h"

namespace quorvel {

namespace {
// Matches none of PaintPointer's directions, so the card is drawn without a triangle.
constexpr int kNoPointer = -1;
const QColor kCloseButtonRed(0xFF, 0x3A, 0x3A);
}  // namespace

FunctionGuideDialog::FunctionGuideDialog(QWidget* parent) : QDialog(parent) {
    guide_card::SetUpWindow(this, QSize(guide_card::kWidth, guide_card::kHeight));
}

void FunctionGuideDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    guide_card::PaintCardBody(painter, kNoPointer);
    guide_card::PaintTitleAndBody(painter, QStringLiteral("全新UI升级"),
                                  QStringLiteral("· 更清晰的布局\n· 更鲜明的配色\n· 更舒适的体验"));
    guide_card::PaintSkipAndNext(painter);
}

void FunctionGuideDialog::mousePressEvent(QMouseEvent* event) {
    guide_card::DispatchPress(
        event->position().toPoint(), [this] { emit SlCloseGuide(); }, [this] { Confirm(); });
}

FunctionFigureGuideDialog::FunctionFigureGuideDialog(QWidget* parent) : QDialog(parent) {
    guide_card::SetUpWindow(this, QSize(kWidth, kHeight));
}

// Shared by painting and hit testing, so the visible button and the pressable area cannot drift
// apart. Inclusive corners make it 80 by 40 pixels.
QRect FunctionFigureGuideDialog::CloseArea() { return guide_card::Corners(210, 300, 289, 339); }

void FunctionFigureGuideDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The white body covers 350 of the window's 360 rows; the last ten stay transparent.
    painter.drawRoundedRect(guide_card::Corners(0, 0, 309, 349), 4, 4);
    painter.drawPixmap(18, 10, QIcon(QStringLiteral(":/img/guide/tool_icon")).pixmap(273, 150));
    painter.setPen(Qt::black);
    painter.setFont(guide_card::PixelFont(20));
    painter.drawText(guide_card::Corners(20, 180, 289, 259), Qt::TextWordWrap,
                     QStringLiteral("新增工具【人声转midi】【人声伴奏分离】"));
    painter.setFont(guide_card::PixelFont(14));
    painter.drawText(guide_card::Corners(20, 250, 289, 309), Qt::TextWordWrap,
                     QStringLiteral("  - 入口1：右键音频轨 - 工具\n  - 入口2：菜单栏 - 工具"));
    guide_card::PaintButton(painter, CloseArea(), kCloseButtonRed, QStringLiteral("知道了"), 14, Qt::white, 0.8);
}

void FunctionFigureGuideDialog::mousePressEvent(QMouseEvent* event) {
    if (CloseArea().contains(event->position().toPoint())) {
        Confirm();
    }
}

}  // namespace quorvel
