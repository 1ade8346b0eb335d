#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvel {

class TrackState;

// The header strip of one control lane: the lane's name and an add button that
// asks the lane for an entry at the playhead. 32 px high while the lane is shown,
// 0 while hidden; AnimateOpen moves between the two in 150 ms.
class LaneStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownHeight = 32;
    static constexpr int kAnimationMs = 150;
    // The add button's picture; the strips' parent (the control area) carries
    // it. The name's suffix tells Qt the picture's kind: without one, each
    // sheet that names it would look its kind up from its content.
    static constexpr char kAddButtonSheet[] =
        "\n#add_btn{\n\timage: url(:/img/control_area/add_btn_default.svg);\n\tborder:none;\n}\n";

    struct Form {
        QString window_title;
        QString label;
        // The setting that says whether the lane is shown.
        const char* shown_key;
        // The mark strip has its own slightly different form.
        bool is_mark = false;
    };

    LaneStrip(TrackState* state, QWidget* parent, const Form& form, std::function<void()> add);

    void AnimateOpen(bool open);

    QPushButton* add_button() const { return add_btn_; }

protected:
    TrackState* state() const { return state_; }

private:
    TrackState* state_;
    QPushButton* add_btn_;
};

}  // namespace quorvel
