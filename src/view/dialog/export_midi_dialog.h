#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace quorvel {

class ElidedLabelText;
class Ui_ExportMidiDialog;

// The name and folder of a MIDI export. It writes no MIDI itself: "确认" checks
// both fields, asks before an existing file is overwritten, remembers the folder
// ("preferences_export_midi_path") and hands name and folder to the caller
// through postSettingResult. Built without parent and run with exec.
class ExportMidiDialog : public QDialog {
    Q_OBJECT
public:
    ExportMidiDialog();
    ~ExportMidiDialog() override;

signals:
    void postSettingResult(QString fileName, QString savePath);

public slots:
    void onPost();
    void onCancel();

private:
    void ChooseFolder();

    std::unique_ptr<Ui_ExportMidiDialog> ui_;
    // The folder itself; the label shows it shortened to the room it has.
    ElidedLabelText* folder_ = nullptr;
};

// The name the dialog starts with: the work file's name without its last
// extension. A path without a separator, or ending with one, is taken whole.
QString MidiExportStartName(const QString& work_path);
// Where the export of `file_name` into `folder` is written: always directly in
// the folder, whatever separators the name holds.
QString MidiExportPath(const QString& folder, const QString& file_name);

}  // namespace quorvel
