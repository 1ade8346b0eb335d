/*
 * Encodes a link with the qrcodegen library and copies the modules into an image pixel by pixel,
 * leaving any scaling to the caller.
 */
#include "view/login/qr_code_image.h"

#include <qrcodegen.hpp>

#include <vector>

namespace quorvel {

QImage QrCodeImage(const QString& link) {
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    const QByteArray bytes = link.toLatin1();
    try {
        const std::vector<QrSegment> segments = QrSegment::makeSegments(bytes.constData());
        // Versions 5 to 40 are allowed, and -1 lets the library choose the mask. The side is 4 x
        // version + 17 modules: 37 for version 5, 177 for version 40.
        const QrCode code = QrCode::encodeSegments(segments, QrCode::Ecc::HIGH, 5, 40, -1, false);
        const int size = code.getSize();
        QImage image(size, size, QImage::Format_RGB888);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                image.setPixel(x, y, code.getModule(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        }
        return image;
    } catch (const qrcodegen::data_too_long&) {
        return QImage();
    }
}

}  // namespace quorvel
