#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_ExportHintDialog;

// Told before an audio export: the audio carries a visible AI label. exec
// answers 1 for "直接导出" (export as is, also Return), kWithoutLabel for
// "导出无AI标识版本" (pointer or Tab and Space only) and 0 for Escape or the
// window's close, which cancel the export. The caller owns it.
class ExportHintDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWithoutLabel = 2;

    ExportHintDialog();
    ~ExportHintDialog() override;

private:
    std::unique_ptr<Ui_ExportHintDialog> ui_;
};

}  // namespace quorvel
