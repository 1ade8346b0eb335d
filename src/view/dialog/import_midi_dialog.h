#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class QAction;

namespace quorvel {

struct SimpleMidiTrack;
class QvToolTiper;
class Ui_ImportMidiDialog;

// The choice of what a MIDI file brings in: which of its tracks (one
// ItemImportMidi row each), into singing or rap tracks, in which rap mode, and
// whether its tempo and lyrics come along. It changes no model: the rows' ticks
// land in the caller's records and the options arrive through ConfirmImport,
// while the dialog is still open.
class ImportMidiDialog : public QDialog {
    Q_OBJECT
public:
    // 0: singing only (no rap-mode choice); 1: into a rap track (rap mode under
    // the list); 2: new tracks of a kind the user picks.
    static constexpr int kSingingOnly = 0;
    static constexpr int kRapOnly = 1;
    static constexpr int kChooseKind = 2;

    ImportMidiDialog(int mode, QWidget* parent);
    ~ImportMidiDialog() override;

    void SetMidiTracks(const QList<std::shared_ptr<SimpleMidiTrack>>& tracks);

    bool is_sing() const { return is_sing_; }
    int rap_type() const { return rap_type_; }
    const QvToolTiper& type_tips() const { return *type_tips_; }
    const QvToolTiper& list_tips() const { return *list_tips_; }

signals:
    void ConfirmImport(bool isAddBpm, bool isAddLyric, bool is_sing, int rap_type);

public slots:
    void onPost();
    void onCancel();
    void ShowRapTypeMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetTrackKind(bool is_sing);
    void TakeRapType(QAction* action);
    // Gives rows `first` .. `last` (clamped to the list) their row widgets.
    void MakeRows(int first, int last);
    void MakeVisibleRows();

    std::unique_ptr<Ui_ImportMidiDialog> ui_;
    QList<std::shared_ptr<SimpleMidiTrack>> tracks_;
    int mode_;
    bool is_sing_ = true;
    int rap_type_;
    QvToolTiper* type_tips_ = nullptr;
    QvToolTiper* list_tips_ = nullptr;
};

}  // namespace quorvel
