/*
 * Describes the singers and serves the pictures, voice samples and artist pages their entries link
 * to. The pictures are drawn in code from a singer's colour, packed as PNG and named by the MD5 of
 * their bytes. An entry's URL is made by drawing and hashing the picture, while a request looks
 * the hash up in a table built once from the same drawing functions. The two agree because the
 * drawing depends on nothing but the colour, so a new kind of picture must be added to that table
 * too.
 */
#include "singer_catalogue.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QList>
#include <QtEndian>

#include <zlib.h>

#include <cmath>

#include "default_routes.h"

namespace quorvel::standin {

namespace {

// One catalogue voice and the colours its pictures are drawn in.
struct CatalogueSinger {
    const char* id;
    // Must be unique and differ from "rap": lookups return the first match, and that name belongs
    // to the rap singer's sample.
    const char* key;  // names its sample and artist page
    const char* name;
    const char* gender;
    // Unused places are null and are left out of the entry.
    const char* tags[3];
    const char* status;  // "" for none
    const char* status_color;
    const char* status_background;
    const char* license_from;
    const char* license_content;
    quint32 colour;  // 0xRRGGBB
    // Passed to ShortWav as its first argument when the sample is served.
    int sample_period;
};

const CatalogueSinger kSingers[] = {
    {"0b6f3a52-9d1e-4c8a-8a41-3f1b7c2e5a01", "aster", "Aster", "Female", {"pop", "dance", nullptr}, "New", "#FFFFFF",
     "#E5484D", "Corvane", "该歌手由 Corvane 授权，作品可商用发布", 0xD9667A, 10},
    {"1c7e4b63-ae2f-4d9b-9b52-4a2c8d3f6b12", "breeze", "Breeze", "Male", {"R&B", "soul", nullptr}, "Hot", "#101216",
     "#F5C142", "Corvane", "", 0x4F8FD9, 14},
    {"2d8f5c74-bf30-4eac-ac63-5b3d9e4a7c23", "coral", "Coral", "Female", {"pop", "folk", nullptr}, "", "", "",
     "Lumen Works", "", 0x4FB38A, 8},
    {"3e9a6d85-c041-4fbd-bd74-6c4eaf5b8d34", "dusk", "Dusk", "Male", {"rock", "pop", nullptr}, "Hot", "#FFFFFF",
     "#7A5AF5", "Lumen Works", "非商用目的可发布，商用请联系 Lumen Works", 0xC98A3B, 18},
};

// The rap singer's pictures.
constexpr quint32 kRapColour = 0x8A8F96;

quint32 Crc(const QByteArray& bytes) {
    // Zero is the starting value zlib's crc32 expects for a new checksum.
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

QByteArray BigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the checksum covers type and data. For IHDR the length
// is 13, the checksum runs over 17 bytes and the whole chunk takes 25.
QByteArray Chunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type) + data;
    return BigEndian32(quint32(data.size())) + typed + BigEndian32(Crc(typed));
}

QByteArray Pixel(quint32 colour, int alpha) {
    // Each cast keeps the low byte, so 0xD9667A becomes d9, 66, 7a and then the alpha.
    const char bytes[] = {char(colour >> 16), char(colour >> 8), char(colour), char(alpha)};
    return QByteArray(bytes, 4);
}

// A disc of the singer's colour with a lighter head-and-shoulders shape.
QByteArray AvatarPng(quint32 colour) {
    const int size = 96;
    QByteArray rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half puts the sample at the pixel's centre, making the disc symmetrical: dx runs
            // from -47.5 to 47.5 within a radius of 48.
            const double dx = x - size / 2.0 + 0.5;
            const double dy = y - size / 2.0 + 0.5;
            const bool disc = dx * dx + dy * dy <= (size / 2.0) * (size / 2.0);
            const double hy = y - size * 0.38;
            const bool head = dx * dx + hy * hy <= (size * 0.17) * (size * 0.17);
            const bool shoulders = y > size * 0.62 && dx * dx + (y - size) * (y - size) <= (size * 0.36) * (size * 0.36);
            // Pixels outside the disc are fully transparent, so the picture looks round on any
            // background.
            rgba += disc ? Pixel(head || shoulders ? 0xF2F2F2 : colour, 255) : Pixel(0, 0);
        }
    }
    return EncodePng(size, size, rgba);
}

// The introduction card's large picture: head and shoulders on the singer's colour.
QByteArray HalfLengthPng(quint32 colour) {
    const int width = 160;
    const int height = 220;
    QByteArray rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0;
            const double hy = y - height * 0.36;
            const bool head = dx * dx + hy * hy <= 34.0 * 34.0;
            // The shoulders' circle is centred just below the picture, at 224.4 of 220 rows; with
            // radius 78 its top shows from row 147.
            const double sy = y - height * 1.02;
            const bool shoulders = y > height * 0.55 && dx * dx + sy * sy <= 78.0 * 78.0;
            rgba += head || shoulders ? Pixel(0xF2F2F2, 255) : Pixel(colour, 255);
        }
    }
    return EncodePng(width, height, rgba);
}

// The card's right-hand picture: the singer's colour fading in from the left.
QByteArray BackgroundPng(quint32 colour) {
    const int width = 222;
    const int height = 64;
    QByteArray rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Multiplying before dividing matters, as the integer quotient alone would be 0. Alpha
            // is 0 up to x = 111, 74 at 166 and 148 at the last column, 221.
            const int alpha = x < width / 2 ? 0 : 150 * (x - width / 2) / (width / 2);
            rgba += Pixel(colour, alpha);
        }
    }
    return EncodePng(width, height, rgba);
}

QString Md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Every picture the catalogue serves, named by the MD5 of its content (the
// editor takes an image's file stem as its checksum).
const QHash<QString, QByteArray>& Pictures() {
    // Drawn on the first call and kept until the program ends, so the returned reference stays
    // valid. Five colours with three pictures each make 15 entries.
    static const QHash<QString, QByteArray> pictures = [] {
        QHash<QString, QByteArray> all;
        QList<quint32> colours{kRapColour};
        for (const CatalogueSinger& singer : kSingers) {
            colours.append(singer.colour);
        }
        for (const quint32 colour : colours) {
            for (const QByteArray& png : {AvatarPng(colour), HalfLengthPng(colour), BackgroundPng(colour)}) {
                all.insert(Md5Hex(png), png);
            }
        }
        return all;
    }();
    return pictures;
}

// The picture must also be in Pictures(), or the URL made here answers 404.
QString PictureUrl(const QString& host, const QByteArray& png) {
    return host + QStringLiteral("/singer-files/") + Md5Hex(png) + QStringLiteral(".png");
}

QJsonObject Licence(const CatalogueSinger& singer) {
    // The text is decoded as UTF-8 since it holds Chinese; a singer without one still gets the
    // member, empty.
    return QJsonObject{{"from", singer.license_from}, {"content", QString::fromUtf8(singer.license_content)},
                       {"label", ""}, {"url", ""}};
}

QJsonObject CatalogueEntry(const CatalogueSinger& singer, const QString& host) {
    QJsonArray tags;
    for (const char* tag : singer.tags) {
        if (tag != nullptr) {
            tags.append(QString::fromLatin1(tag));
        }
    }
    QJsonArray statuses;
    // A singer without a status gets an empty list rather than a blank badge.
    if (*singer.status != '\0') {
        statuses.append(QJsonObject{{"label", singer.status}, {"color", singer.status_color},
                                    {"background-color", singer.status_background}});
    }
    const QString avatar = PictureUrl(host, AvatarPng(singer.colour));
    // The track colour is padded to six hex digits, so a small red part keeps its leading zero:
    // 0x4FB38A gives "#4fb38a".
    return QJsonObject{
        {"id", singer.id},
        {"font", QStringLiteral("standin-font-") + singer.key},
        {"name", singer.name},
        {"gender", singer.gender},
        {"age", 22},
        {"introduction", QStringLiteral("%1 是本地替身的歌声之一，音色清亮，适合流行与抒情。").arg(singer.name)},
        {"artist_url", host + QStringLiteral("/artist/") + singer.key},
        {"track_image_url", avatar},
        {"track_image_original", PictureUrl(host, HalfLengthPng(singer.colour))},
        {"sample_audio_url", host + QStringLiteral("/singer-files/sample-") + singer.key + QStringLiteral(".wav")},
        {"metadata", QJsonObject{{"tags", tags},
                                 {"status", statuses},
                                 {"track-background", PictureUrl(host, BackgroundPng(singer.colour))},
                                 {"track-color", QJsonObject{{"code", QStringLiteral("#%1").arg(singer.colour, 6, 16,
                                                                                                 QLatin1Char('0'))}}},
                                 {"license", Licence(singer)}}},
    };
}

// This voice is not in kSingers, so its colour and sample are handled apart in Pictures and
// CatalogueFile. Its entry has no artist page, and /artist/rap answers 404.
QJsonObject RapSinger(const QString& host) {
    return QJsonObject{
        {"id", kDefaultRapSingerId},
        {"font", "standin-font-rap"},
        {"name", "Stand-in rapper"},
        {"gender", "Male"},
        {"introduction", "本地替身的说唱声音"},
        {"track_image_url", PictureUrl(host, AvatarPng(kRapColour))},
        {"sample_audio_url", host + QStringLiteral("/singer-files/sample-rap.wav")},
        {"metadata", QJsonObject{{"rap", true}, {"singing", false}, {"tags", QJsonArray{}},
                                 {"track-background", PictureUrl(host, BackgroundPng(kRapColour))}}},
    };
}

// Null for an unknown key, which includes "rap"; callers must test for it.
const CatalogueSinger* SingerByKey(const QString& key) {
    for (const CatalogueSinger& singer : kSingers) {
        if (key == QLatin1String(singer.key)) {
            return &singer;
        }
    }
    return nullptr;
}

}  // namespace

// Expects width * height * 4 bytes, rows from the top, four bytes a pixel. PNG wants a filter byte
// before each row, so a 96-pixel row grows from 384 to 385 bytes.
QByteArray EncodePng(int width, int height, const QByteArray& rgba) {
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw.append('\0');  // no filter
        raw.append(rgba.mid(qsizetype(y) * width * 4, qsizetype(width) * 4));
    }
    // The bound is the largest size the packed data can take. compress then replaces packed_size
    // with the real one, and the buffer is cut to it; otherwise IDAT would carry trailing zeros.
    uLongf packed_size = compressBound(uLong(raw.size()));
    QByteArray packed(int(packed_size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(int(packed_size));
    // The three zeros stand for the standard compression, the standard filtering and no
    // interlacing.
    const char depth_and_type[] = {8, 6, 0, 0, 0};  // 8 bits, RGBA
    const QByteArray header = BigEndian32(quint32(width)) + BigEndian32(quint32(height)) + QByteArray(depth_and_type, 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", packed) +
           Chunk("IEND", QByteArray());
}

QJsonArray CatalogueSingers(const QString& host) {
    QJsonArray singers;
    for (const CatalogueSinger& singer : kSingers) {
        singers.append(CatalogueEntry(singer, host));
    }
    singers.append(RapSinger(host));
    return singers;
}

// True means the path lies under one of the two prefixes, even when the answer is a 404. False
// leaves the reply untouched.
bool CatalogueFile(const QByteArray& path, StandinReply* reply) {
    const QByteArray files = "/singer-files/";
    const QByteArray artist = "/artist/";
    if (path.startsWith(files)) {
        const QString name = QString::fromUtf8(path.mid(files.size()));
        // Starts as an empty 404; the branches below turn it into a 200 when the name is known.
        reply->status = 404;
        reply->body.clear();
        if (name.startsWith(QLatin1String("sample-")) && name.endsWith(QLatin1String(".wav"))) {
            // The prefix has 7 characters and the ending 4, 11 together: "sample-aster.wav" has
            // 16, which leaves 5 for "aster". The two cannot overlap, so the length is not
            // negative.
            const QString key = name.mid(7, name.size() - 11);
            const CatalogueSinger* singer = SingerByKey(key);
            if (singer != nullptr || key == QLatin1String("rap")) {
                reply->status = 200;
                reply->content_type = "audio/wav";
                // A second and a half, so a person hears the preview and can stop it.
                reply->body = ShortWav(singer != nullptr ? singer->sample_period : 24, 12000);
            }
        } else if (name.endsWith(QLatin1String(".png")) && Pictures().contains(name.chopped(4))) {
            reply->status = 200;
            reply->content_type = "image/png";
            reply->body = Pictures().value(name.chopped(4));
        }
        return true;
    }
    if (path.startsWith(artist)) {
        // The whole rest of the path must equal a key, so a trailing slash gives a 404.
        const CatalogueSinger* singer = SingerByKey(QString::fromUtf8(path.mid(artist.size())));
        reply->status = singer != nullptr ? 200 : 404;
        reply->content_type = "text/html; charset=utf-8";
        // A single arg call fills both places marked %1, the title and the heading.
        reply->body = singer != nullptr ? QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1"
                                                         "</title></head><body><h1>%1</h1><p>本地替身的歌手主页。</p>"
                                                         "</body></html>")
                                              .arg(QString::fromLatin1(singer->name))
                                              .toUtf8()
                                        : QByteArray();
        return true;
    }
    return false;
}

}  // namespace quorvel::standin
