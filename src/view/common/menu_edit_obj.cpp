/*
 * Builds a frameless strip with one cell per tool and tracks which cell the cursor is on. ShowAt()
 * runs the steps in the order they depend on: Prepare() sets the type, LoadToolIcons() picks that
 * type's tools, RebuildItems() makes the cells, and UpdateHover() hit-tests them once the strip is
 * shown and placed. Later UpdateHover() calls move the highlight and current_choice_, and
 * FinishChoice() closes the strip and stores the choice under the object type or hands over to a
 * callback.
 */
#include "view/common/menu_edit_obj.h"

#include <QHBoxLayout>
#include <QLayoutItem>

#include "resources/img/image_resources.h"

namespace quorvel {

namespace {

QString MenuIcon(const char* name) {
    return QStringLiteral(":/img/menu/") + QLatin1String(name);
}

// The tools offered for each object type, in ascending tool code.
QMap<int, QString> ToolIconsOf(int object_type) {
    switch (object_type) {
        case kGeneralObject:
            return {{kSelectTool, MenuIcon("mouse")},
                    {kPenTool, MenuIcon("pen")},
                    {kEraserTool, MenuIcon("eraser")},
                    {kMuteTool, MenuIcon("mute")}};
        case kNoteObject:
            return {{kSelectTool, MenuIcon("mouse")},
                    {kPenTool, MenuIcon("pen")},
                    {kEraserTool, MenuIcon("eraser")},
                    {kCutTool, MenuIcon("cut")},
                    {kCopyTool, MenuIcon("copy")}};
        case kPitchObject:
            return {{kPenTool, MenuIcon("pen")},
                    {kEraserTool, MenuIcon("eraser")},
                    {kAnchorTool, MenuIcon("control_point")},
                    {kVibratoTool, MenuIcon("vibrato")},
                    {kFixedBrushTool, MenuIcon("brush")}};
        case kParamObject:
            return {{kPenTool, MenuIcon("pen")}, {kEraserTool, MenuIcon("eraser")}, {kFaderTool, MenuIcon("fader")}};
        default:
            return {{kEraserTool, MenuIcon("eraser")}, {kFaderTool, MenuIcon("fader")}};
    }
}

}  // namespace

// In both templates %1 takes the corner style and %2 the icon path. The corner style stands after
// padding:4px, so the paddings of the end cells override the common one.
MenuEditObj::MenuEditObj()
    : normal_style_(QStringLiteral("QWidget{padding:4px;%1border:none;background-color:#282C30;image: url(%2);}")),
      hover_style_(QStringLiteral("QWidget{padding:4px;%1border:none;background-color:#FF3A3A;image: url(%2);}")),
      left_end_style_(QStringLiteral("border-top-left-radius: 4px;border-bottom-left-radius: 4px;padding-left:6px;"
                                     "padding-top:4px;padding-bottom:4px;padding-right:4px;")),
      right_end_style_(QStringLiteral("border-top-right-radius: 4px;border-bottom-right-radius: 4px;"
                                      "padding-left:4px;padding-top:4px;padding-bottom:4px;padding-right:6px;")) {
    InitImageResources();
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Notes start with select, pitch and parameters with the pen.
    last_tools_ = {{kGeneralObject, kSelectTool}, {kNoteObject, kSelectTool}, {kPitchObject, kPenTool},
                   {kParamObject, kPenTool}};
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MenuEditObj::Prepare(int object_type) {
    object_type_ = object_type;
    current_choice_ = kNoTool;
}

bool MenuEditObj::ShowAt(int object_type, const QPointF& global_pos) {
    Prepare(object_type);
    LoadToolIcons();
    RebuildItems();
    show();
    // The offset puts the cursor 15 px into the first cell, whose hit range is 2 to 30 px across
    // and 0 to 28 down. A release without any movement therefore picks the first tool. Showing and
    // moving come before UpdateHover(), which ignores a hidden strip and compares global
    // positions.
    move(static_cast<int>(global_pos.x() - 15), static_cast<int>(global_pos.y() - 15));
    return UpdateHover(global_pos);
}

void MenuEditObj::LoadToolIcons() {
    if (object_type_ < kGeneralObject || object_type_ > kParamObject) {
        // The replaced type stays in object_type_, so FinishChoice() also remembers the tool under
        // kRapParamObject.
        object_type_ = kRapParamObject;
    }
    tool_icons_ = ToolIconsOf(object_type_);
}

QString MenuEditObj::CellStyle(int position, int cell_count, bool hovered, const QString& icon) const {
    QString corner;
    if (position == 0) {
        corner = left_end_style_;
    } else if (position == cell_count - 1) {
        corner = right_end_style_;
    }
    return (hovered ? hover_style_ : normal_style_).arg(corner, icon);
}

void MenuEditObj::RebuildItems() {
    QLayout* cells = layout();
    while (QLayoutItem* item = cells->takeAt(0)) {
        // A layout item does not own its widget, so both have to be deleted.
        delete item->widget();
        delete item;
    }
    setFixedSize(kCellSize * static_cast<int>(tool_icons_.size()), kCellSize);
    // The keys point to the cells just deleted, so the map is emptied before new cells are
    // entered.
    cell_tools_.clear();

    const int count = static_cast<int>(tool_icons_.size());
    // A type without an entry in last_tools_ yields kSelectTool. If its strip does not offer that
    // tool, no cell starts highlighted.
    const int remembered = LastTool(object_type_);
    int position = 0;
    for (auto it = tool_icons_.cbegin(); it != tool_icons_.cend(); ++it, ++position) {
        auto* cell = new QWidget(this);
        const bool last = position == count - 1 && position != 0;
        // Four tools give a strip of 112 px but cells of 30 + 30 + 30 + 28 = 118. The layout
        // squeezes them to a pitch of 28, so each wider cell reaches 2 px into the next one.
        cell->setFixedSize(last ? kCellSize : kEndCellWidth, kCellSize);
        cell->setStyleSheet(CellStyle(position, count, it.key() == remembered, it.value()));
        cells->addWidget(cell);
        // A cell made while the strip is open would stay hidden and unplaced.
        cell->show();
        cell_tools_.insert(cell, it.key());
    }
    // Places the cells now instead of on a later event loop pass, because UpdateHover() may read
    // their positions straight after.
    cells->activate();
}

bool MenuEditObj::UpdateHover(const QPointF& global_pos) {
    if (!isVisible()) {
        return false;
    }
    QLayout* cells = layout();
    const int count = cells->count();
    for (int i = 0; i < count; ++i) {
        QWidget* cell = cells->itemAt(i)->widget();
        const QPoint top_left = cell->mapToGlobal(QPoint(0, 0));
        // Edges count as inside; the first 2 px of a cell belong to its left neighbour.
        const qreal left = top_left.x() + 2;
        // A 30 px cell at 0 covers 2 to 30 and its neighbour at 28 starts at 30. At exactly 30
        // both are highlighted and the later cell sets the choice.
        const qreal right = left + cell->width() - 2;
        const qreal top = top_left.y();
        const qreal bottom = top + cell->height();
        const bool hovered = global_pos.x() >= left && global_pos.x() <= right && global_pos.y() >= top &&
                             global_pos.y() <= bottom;
        if (hovered) {
            // Nothing resets the choice when the cursor leaves the cells, so a release outside the
            // strip still takes the last tool hovered.
            current_choice_ = cell_tools_.value(cell, kSelectTool);
        }
        const QString style = CellStyle(i, count, hovered, tool_icons_.value(cell_tools_.value(cell)));
        // Setting a style sheet makes Qt parse and apply it again, so cells whose look is
        // unchanged are skipped on each mouse move.
        if (cell->styleSheet() != style) {
            cell->setStyleSheet(style);
        }
    }
    return true;
}

bool MenuEditObj::FinishChoice(const std::function<void()>& callback) {
    const bool was_shown = isVisible();
    if (was_shown) {
        close();
        if (callback) {
            // current_choice_ is cleared after this call, so the callback can still read it
            // through CurrentChoice().
            callback();
        } else if (current_choice_ != kNoTool) {
            SetLastTool(object_type_, current_choice_);
        }
    }
    current_choice_ = kNoTool;
    return was_shown;
}

}  // namespace quorvel
