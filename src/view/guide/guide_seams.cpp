/*
 * Fills a table of callbacks with functions that each build one guide overlay inside the given
 * window, stretch it over that window and start it. Where a guide points at areas, the rect source
 * is set first, because the guide looks its areas up as it starts. No pointer to an overlay is
 * kept here; each is left to its parent window and its own closing.
 */
#include "view/guide/guide_seams.h"

#include "view/common/dialog_seams.h"
#include "view/guide/beginner_guide_widget.h"
#include "view/guide/function_guide_widget.h"
#include "view/guide/mark_guide_widget.h"
#include "view/guide/midi_record_guide_widget.h"
#include "view/guide/rap_guide_widget.h"

namespace quorvel {

namespace {

// Each overlay covers the window from its top-left corner.
template <typename Overlay>
Overlay* CoverWindow(Overlay* overlay, QWidget* window) {
    overlay->setGeometry(0, 0, window->width(), window->height());
    return overlay;
}

void StartBeginnerGuide(QWidget* window, const DialogSeams::GuideRectSource& rects) {
    auto* guide = CoverWindow(new BeginnerGuideWidget(window), window);
    guide->set_rect_source(rects);
    guide->StartGuide();
}

void ShowMarkGuide(QWidget* window, const std::function<QRect()>& rect) {
    auto* guide = CoverWindow(new MarkGuideWidget(window), window);
    // Captures the callable by copy, so the button's place can be asked again long after this
    // function has returned.
    guide->set_rect_source([rect] { return QList<QRect>{rect()}; });
    guide->ShowMarkGuide(guide->GuideRect(0));
}

void StartRapGuide(QWidget* window, const DialogSeams::GuideRectSource& rects, const QString& rap_singer_name) {
    auto* guide = CoverWindow(new RapGuideWidget(window), window);
    guide->set_rect_source(rects);
    // Must come before StartGuide, which builds the first card's title from the name at once.
    guide->set_rap_singer_name(rap_singer_name);
    guide->StartGuide();
}

void StartNewUiGuide(QWidget* window) { CoverWindow(new FunctionGuideWidget(window), window)->StartGuide(); }

void StartMidiRecordGuide(QWidget* window, const QPoint& quantize_anchor, const QPoint& record_anchor) {
    CoverWindow(new MidiRecordGuideWidget(quantize_anchor, record_anchor, window), window)->StartGuide();
}

}  // namespace

void FillGuideSeams(DialogSeams& seams) {
    seams.start_beginner_guide = StartBeginnerGuide;
    seams.show_mark_guide = ShowMarkGuide;
    seams.start_rap_guide = StartRapGuide;
    seams.start_new_ui_guide = StartNewUiGuide;
    seams.start_midi_record_guide = StartMidiRecordGuide;
}

}  // namespace quorvel
