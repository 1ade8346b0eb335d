#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class TrackSingerList;
class TrackState;

// The header column: a bar with the add-track button and the control-lane
// toggle, a separator, and the list of rows beside the track view.
class TrackSingerWidget : public QWidget {
    Q_OBJECT
public:
    TrackSingerWidget(TrackState* state, QWidget* parent = nullptr);
    ~TrackSingerWidget() override;

    QPushButton* add_singer_button() const { return add_singer_; }
    QPushButton* control_area_button() const { return control_area_btn_; }
    TrackSingerList* list() const { return list_; }

signals:
    void OpenControlArea(bool open);

public slots:
    void on_add_singer__clicked();
    void on_control_area_btn_clicked(bool checked);

private:
    void SetupForm();

    TrackState* state_;
    QVBoxLayout* layout_ = nullptr;
    QPushButton* add_singer_ = nullptr;
    QPushButton* control_area_btn_ = nullptr;
    TrackSingerList* list_ = nullptr;
};

}  // namespace quorvel
