/*
 * Supplies one chat character and draws its avatar in code instead of loading an image. The
 * picture's file name is the MD5 of its own PNG bytes, so the link StandinChatters lists and the
 * path ChatterFile accepts are derived from the same data and stay in step when the drawing
 * changes.
 */
#include "chatter_catalogue.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include "singer_catalogue.h"

namespace quorvel::standin {

namespace {

// Beside the singers' pictures: whoever sets the account's pictures apart finds it there.
const char kFilesPath[] = "/singer-files/";

QByteArray Pixel(quint32 colour) {
    const char bytes[] = {char(colour >> 16), char(colour >> 8), char(colour), char(0xFF)};
    return QByteArray(bytes, 4);
}

// A teal disc with two eyes and a smile, so the bubble's avatar is easy to spot.
QByteArray ChatterAvatarPng() {
    const int size = 64;
    QByteArray rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half pixel puts the centre between pixels 31 and 32, so dx runs evenly from
            // -31.5 to 31.5.
            const double dx = x - size / 2.0 + 0.5;
            const double dy = y - size / 2.0 + 0.5;
            const double r2 = dx * dx + dy * dy;
            if (r2 > (size / 2.0) * (size / 2.0)) {
                rgba += QByteArray(4, '\0');
                continue;
            }
            // qAbs folds both halves onto one: an eye of radius 4 at 10 to either side, 8 above
            // the centre.
            const bool eye = (dy + 8) * (dy + 8) + (qAbs(dx) - 10) * (qAbs(dx) - 10) <= 16;
            const bool smile = dy > 4 && r2 >= 14 * 14 && r2 <= 18 * 18 && qAbs(dx) < 14;
            rgba += Pixel(eye || smile ? 0xFFFFFF : 0x2BB3A3);
        }
    }
    return EncodePng(size, size, rgba);
}

// Drawn and encoded on the first call, then reused for both the name and the body.
const QByteArray& Avatar() {
    static const QByteArray png = ChatterAvatarPng();
    return png;
}

QString AvatarName() {
    return QString::fromLatin1(QCryptographicHash::hash(Avatar(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

}  // namespace

QJsonArray StandinChatters(const QString& host) {
    const QJsonObject fields{{"name", QString::fromUtf8(kStandinChatterName)},
                             {"image", host + QLatin1String(kFilesPath) + AvatarName()}};
    return QJsonArray{QJsonObject{{QString::fromLatin1(kStandinChatterId), fields}}};
}

bool ChatterFile(const QByteArray& path, StandinReply* reply) {
    if (path != QByteArray(kFilesPath) + AvatarName().toLatin1()) {
        return false;
    }
    reply->status = 200;
    reply->content_type = "image/png";
    reply->body = Avatar();
    return true;
}

}  // namespace quorvel::standin
