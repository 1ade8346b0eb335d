#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

// The controls of the transport tool bar that live in other areas: the master
// fader in the level slot, the audio export dialog and the singer catalogue's
// rap question. Each is reached only through its entry here; tests replace the
// entries with fakes.
struct TopBarSeams {
    // Builds the master fader (no owner, no track, no parent); the tool bar puts
    // it into the form's "mixer_level" slot.
    std::function<QWidget*()> create_master_fader;
    // Shows the master output levels on a fader made by create_master_fader.
    std::function<void(QWidget* fader, float left, float right)> set_master_level;
    // Opens the audio export dialog window-modal over `parent` with the tag clip,
    // the AI-content id and the label text.
    std::function<void(QWidget* parent, const QString& tag_path, const QString& id, const QString& result)>
        open_export_audio_dialog;
    // Whether some singer of the catalogue raps; the material library is offered
    // only then.
    std::function<bool()> has_rap_singer;

    static TopBarSeams& Get();
};

}  // namespace quorvel
