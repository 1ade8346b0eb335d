#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>

#include "view/piano/piano_contract.h"

class QVBoxLayout;

namespace quorvel {

class ParamsArea;
class PianoPresenter;
class PianoState;
class PianoToolBar;
class PianoWidget;

// The piano editor's frame: the roll view, its controller and the tool bar the
// host places above it. It holds no editing of its own; every contract call
// goes on to the controller, the view or the bar.
class PianoArea : public QWidget, public PianoContract::ViewInterface {
    Q_OBJECT
public:
    static constexpr int kGuideLyricDelayMs = 50;

    explicit PianoArea(QWidget* parent = nullptr);
    ~PianoArea() override;

    void InitView() override;
    void InitData() override { InitConnections(); }
    void InitConnections();

    void SetScrollBarBottomMargin(int margin) override;
    void SwitchPattern(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern) override;
    void UpdatePattern(std::shared_ptr<SingPattern> pattern) override;
    void ExpandWorksDurationWhenNeed() override;
    void JumpPatternViewPort(int pos, double pitch) override;
    void TrackSoloChanged(std::shared_ptr<Track> track) override;

    PianoState* controller() const { return controller_; }
    PianoWidget* piano_widget() const { return piano_widget_; }
    PianoToolBar* tool_bar() const { return tool_bar_; }
    PianoPresenter* presenter() const { return presenter_; }
    ParamsArea* params_area() const { return params_area_; }
    // The quantize button in the frame's parent coordinates, for guide overlays.
    QPoint QuantizeButtonPos() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tool bars show what the pattern now shown allows.
    void SyncToShownPattern();

    struct Ui {
        QVBoxLayout* verticalLayout = nullptr;
    };

    std::unique_ptr<Ui> ui_;
    ParamsArea* params_area_ = nullptr;
    PianoState* controller_ = nullptr;
    PianoPresenter* presenter_ = nullptr;
    PianoWidget* piano_widget_ = nullptr;
    PianoToolBar* tool_bar_ = nullptr;
};

}  // namespace quorvel
