#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_AboutQvDialog;

// The about window: logo, name, version and build, the notice, and the user
// agreement and privacy pages. Modal by its form, deleted when closed. The key 1
// turns the engine's master peak limiter on for later runs.
class AboutQvDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBuildNumber = 43;

    explicit AboutQvDialog(QWidget* parent = nullptr);
    ~AboutQvDialog() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onBt1Click();
    void onBt2Click();
    void onBt3Click();

private:
    std::unique_ptr<Ui_AboutQvDialog> ui_;
};

}  // namespace quorvel
