/*
 * Paints a tall card whose pictures and texts come from a two-entry table, and accepts the dialog
 * when its exit text is pressed. The page number chosen at construction is the table index for
 * every paint. Painting and hit testing share ExitArea, so the text and the place that reacts stay
 * together.
 */
#include "view/guide/note_guide_dialog.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "view/guide/guide_card.h"

namespace quorvel {

namespace {

struct NotePage {
    const char* picture;
    const char* strip;
    const char* title;
    const char* text;
};

const NotePage kNotePages[] = {
    {":/img/guide/note_guide_1", ":/img/guide/note_number_1",
     "现在，按照这段简谱，我们一起完成【小星星】的第二小节吧，先来画第一个八分音符 4",
     "对照钢琴键盘的唱名，在第二小节第一拍处，单击进行绘制"},
    {":/img/guide/note_guide_2", ":/img/guide/note_number_2", "旋律创作完成！\n再配上歌词，我就可以演唱啦",
     "双击音符可以在输入框中成串输入歌词，也可以在音符上点击右键，选择从当前位置编辑歌词，或者编辑全部歌词"},
};

}  // namespace

// Anything but 1 becomes page 0, so a page of 2 or -1 shows the first entry and the index never
// leaves the table.
NoteGuideDialog::NoteGuideDialog(int page, QWidget* parent) : QDialog(parent), page_(page == 1 ? 1 : 0) {
    guide_card::SetUpWindow(this, QSize(kWidth, kHeight));
}

QRect NoteGuideDialog::ExitArea() { return guide_card::Corners(220, 400, 299, 439); }

void NoteGuideDialog::paintEvent(QPaintEvent*) {
    const NotePage& page = kNotePages[page_];
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The body ends at y 449 and the pointer fills the last 10 px of the 460 px height, with its
    // tip at x 116.
    painter.drawPolygon(QPolygon({QPoint(106, 450), QPoint(116, 460), QPoint(126, 450)}));
    painter.drawRoundedRect(guide_card::Corners(0, 0, 319, 449), 4, 4);

    // A bitmap icon is scaled down to fit the asked size but not up, so a smaller picture leaves
    // some of its place white.
    painter.drawPixmap(10, 10, QIcon(QString::fromLatin1(page.picture)).pixmap(300, 169));
    painter.drawPixmap(20, 189, QIcon(QString::fromLatin1(page.strip)).pixmap(200, 27));

    painter.setPen(Qt::black);
    painter.setFont(guide_card::PixelFont(20));
    painter.drawText(guide_card::Corners(20, 229, 299, 308), Qt::TextWordWrap, QString::fromUtf8(page.title));
    painter.setFont(guide_card::PixelFont(14));
    painter.drawText(guide_card::Corners(20, 319, 299, 378), Qt::TextWordWrap, QString::fromUtf8(page.text));
    if (page_ == 0) {
        painter.setPen(QColor(0xFF, 0x3A, 0x3A));
        painter.setFont(guide_card::PixelFont(10));
        painter.drawText(guide_card::Corners(20, 369, 299, 408), Qt::TextWordWrap,
                         QStringLiteral("同时，您还可以插入外接midi接盘或点击软件左上角「虚拟键盘」快速输入音符哦"));
    }
    painter.setPen(QColor(0x77, 0x77, 0x77));
    painter.setFont(guide_card::PixelFont(18));
    painter.drawText(ExitArea(), Qt::AlignCenter, QStringLiteral("退出教学"));
}

void NoteGuideDialog::mousePressEvent(QMouseEvent* event) {
    if (ExitArea().contains(event->position().toPoint())) {
        accept();
    }
}

}  // namespace quorvel
