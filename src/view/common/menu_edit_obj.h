#pragma once

#include <QMap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

#include "util/singleton.h"
#include "view/common/app_exit_release.h"
#include "view/common/piano_tool_type.h"

namespace quorvel {

// The pop-up tool strip of the piano roll and the parameter canvas
// (Singleton<MenuEditObj>). A right press opens it with its first cell under the
// cursor; the editor keeps the mouse and forwards moves and the release, which
// picks the tool under the cursor. The last tool picked is kept per object type
// for the life of the process.
class MenuEditObj : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellSize = 28;
    static constexpr int kEndCellWidth = 30;

    MenuEditObj();

    bool ShowAt(int object_type, const QPointF& global_pos);
    bool UpdateHover(const QPointF& global_pos);
    // Closes the strip; the callback, when given, replaces remembering the choice.
    bool FinishChoice(const std::function<void()>& callback);

    int LastTool(int object_type) const { return last_tools_.value(object_type, kSelectTool); }
    // Insert-or-replace, for the tool bar's own tool buttons.
    void SetLastTool(int object_type, int tool) { last_tools_.insert(object_type, tool); }
    int CurrentChoice() const { return current_choice_; }
    int ObjectType() const { return object_type_; }
    // Sets the object type and the choice without opening, for the parameter
    // canvas, which runs the opening steps itself.
    void Prepare(int object_type);

    void LoadToolIcons();
    void RebuildItems();

private:
    QString CellStyle(int position, int cell_count, bool hovered, const QString& icon) const;

    const QString normal_style_;
    const QString hover_style_;
    const QString left_end_style_;
    const QString right_end_style_;
    QMap<int, QString> tool_icons_;
    QMap<int, int> last_tools_;
    QMap<QWidget*, int> cell_tools_;
    int current_choice_ = kNoTool;
    int object_type_ = kGeneralObject;
    AppExitRelease exit_release_{[this] { close(); }};
};

// The process's tool strip, shared by the editors that open it.
inline MenuEditObj* ToolStrip() { return Singleton<MenuEditObj>::Instance(); }

}  // namespace quorvel
