#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_FunctionUpdateDialog;

// The notice "功能更新" that MIDI keyboards are supported. Every way out rejects
// it: the MIDI-recording guide goes on with its tips either way.
class FunctionUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit FunctionUpdateDialog(QWidget* parent);
    ~FunctionUpdateDialog() override;

    Ui_FunctionUpdateDialog* form() const { return ui_.get(); }

    // The on-screen keyboard's shortcut as this platform writes it (Ctrl+K).
    static QString KeyboardShortcutText();

private:
    std::unique_ptr<Ui_FunctionUpdateDialog> ui_;
};

}  // namespace quorvel
