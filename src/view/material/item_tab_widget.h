#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

class Ui_ItemTabWidget;

// The header row of a material list: the accompaniments' columns (layout flag
// true) or the rhythm patterns' (false).
class ItemTabWidget : public QWidget {
    Q_OBJECT
public:
    explicit ItemTabWidget(bool is_beat_layout, QWidget* parent = nullptr);
    ~ItemTabWidget() override;

    bool is_beat_layout() const { return is_beat_layout_; }

private:
    std::unique_ptr<Ui_ItemTabWidget> ui_;
    bool is_beat_layout_;
};

}  // namespace quorvel
