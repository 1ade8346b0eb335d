#pragma once

class QFileDevice;

namespace quorvel {

// Reads the phone inventory XML (phone name to id) into the process-wide phone
// set. Names already present keep their id. False when the device cannot be
// opened or the XML does not parse.
bool LoadPhoneSet(QFileDevice& device);
bool LoadPhoneSet(QFileDevice* device);

// Reads the syllable-to-phone XML into the process-wide syllable map; the first
// item of a syllable (its tone-1 item) wins. False as for LoadPhoneSet.
bool LoadPhoneMap(QFileDevice& device);
bool LoadPhoneMap(QFileDevice* device);

}  // namespace quorvel
