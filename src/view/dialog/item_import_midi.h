#pragma once

#include <QWidget>

#include <memory>

namespace quorvel {

struct SimpleMidiTrack;
class Ui_ItemImportMidi;

// One row of the MIDI track choice: a tick box, the track's name and its note
// count. The tick is written straight into the shared record, so the caller
// reads the user's choice from its own list.
class ItemImportMidi : public QWidget {
    Q_OBJECT
public:
    explicit ItemImportMidi(std::shared_ptr<SimpleMidiTrack> track = nullptr, QWidget* parent = nullptr);
    ~ItemImportMidi() override;

public slots:
    void check();

private:
    std::unique_ptr<Ui_ItemImportMidi> ui_;
    std::shared_ptr<SimpleMidiTrack> track_;
};

}  // namespace quorvel
