#pragma once

#include <QMap>
#include <QStringList>
#include <mutex>

namespace quorvel {

// Colours for new singing tracks: each key walks its own cycle through the ten
// colours of scheme 1. Reached through Singleton<ColorPalette>; the GUI thread and
// the work-opening task both ask it, so the cycle state is guarded.
class ColorPalette {
public:
    ColorPalette();

    // Scheme 2 when second_scheme is true, else scheme 1. Both are fixed after
    // construction, so the reference stays valid and needs no lock.
    const QStringList& Colors(bool second_scheme) const;
    QString NextColor(int key);

private:
    QStringList scheme1_colors_;
    QStringList scheme2_colors_;
    QMap<int, int> last_index_;
    std::mutex mutex_;
};

}  // namespace quorvel
