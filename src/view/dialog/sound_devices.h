#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

// The sound devices as the preferences see them: the audio facade's lists and
// switches. Tests put fakes in where the machine has no such device.
struct SoundDevices {
    std::function<QStringList()> output_names;
    std::function<QString()> current_output;
    // Queued by the facade; an empty name or the open device changes nothing.
    std::function<void(const QString& name)> switch_output;
    std::function<QStringList()> midi_input_names;
    std::function<void(int index)> select_midi_input;

    static SoundDevices& Get();
    // Back to the audio facade.
    static void Reset();
};

}  // namespace quorvel
