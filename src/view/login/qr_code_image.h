#pragma once

#include <QImage>
#include <QString>

namespace quorvel {

// The QR code of `link` (its Latin-1 bytes) at error correction High, one pixel
// per module, black on white, no quiet zone: version 5 (37 x 37) when the link
// fits, else the smallest version up to 40. Null when the link does not fit any.
QImage QrCodeImage(const QString& link);

}  // namespace quorvel
