#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_ExportHintDialog;

// Told before an audio export: the audio carries a visible AI label. exec
// answers 1 for "直接导出" (export as is) and 0 for "导出无AI标识版本" or
// Escape (ask for the version without the label). The caller owns it.
class ExportHintDialog : public QDialog {
    Q_OBJECT
public:
    ExportHintDialog();
    ~ExportHintDialog() override;

private:
    std::unique_ptr<Ui_ExportHintDialog> ui_;
};

}  // namespace quorvel
