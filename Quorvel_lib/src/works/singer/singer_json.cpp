/*
 * Turns the JSON of the account reply into singer and chatter records. ParseSingerJson checks two
 * required keys, fills a new AISinger from the top-level keys and passes the nested metadata
 * object to ParseMetadata, which attaches a SingerMetadata with its badges and adds the singing
 * methods to the singer itself. Type checks replace a missing or mistyped value with a default, so
 * one bad field does not lose the record. ParseChatters works independently and appends to the
 * caller's list.
 */
#include "works/singer/singer_json.h"

#include <QJsonValue>

#include "util/file_util.h"

namespace quorvel {
namespace {

// The service names its images by the MD5 of their content, so the file stem of
// an image address is both the image id and the checksum of the local copy.
QString ImageIdFromUrl(const QString& url) {
    return FileUtil::StemFromPath(url);
}

// An absent key yields an undefined value, which is no string either, so it takes the fallback
// just as a number or null does.
QString StringOr(const QJsonObject& object, const QString& key, const QString& fallback) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

std::shared_ptr<SingerMetaStatus> ParseStatus(const QJsonObject& object) {
    auto status = std::make_shared<SingerMetaStatus>();
    status->set_background_color(StringOr(object, QStringLiteral("background-color"), QString()));
    status->set_color(StringOr(object, QStringLiteral("color"), QString()));
    status->set_image(StringOr(object, QStringLiteral("image"), QString()));
    status->set_label(StringOr(object, QStringLiteral("label"), QString()));
    const QJsonArray location = object.value(QStringLiteral("location")).toArray();
    // A shorter array, or none at all, leaves the point at its initial (0, 0); [12, 30, 5] gives
    // (12, 30) and ignores the third number.
    if (location.size() >= 2) {
        status->set_location(QPoint(location.at(0).toInt(), location.at(1).toInt()));
    }
    return status;
}

// Runs for a singer without metadata too, since toObject() then gives an empty object: the singer
// still gets a SingerMetadata and counts as singing, not as rap.
void ParseMetadata(const QJsonObject& object, AISinger& singer) {
    auto metadata = std::make_shared<SingerMetadata>();
    const QJsonValue rap = object.value(QStringLiteral("rap"));
    singer.set_is_rap(rap.isBool() ? rap.toBool() : false);
    const QJsonValue singing = object.value(QStringLiteral("singing"));
    singer.set_is_singing(singing.isBool() ? singing.toBool() : true);

    QStringList tags;
    for (const QJsonValue& tag : object.value(QStringLiteral("tags")).toArray()) {
        // A tag that is no string keeps its place as an empty one: ["a", 5, "b"] gives three tags,
        // the middle one empty.
        tags.append(tag.isString() ? tag.toString() : QStringLiteral(""));
    }
    metadata->SetTags(tags);
    const QJsonValue volume = object.value(QStringLiteral("volume"));
    metadata->set_volume(volume.isDouble() ? static_cast<float>(volume.toDouble()) : 0.0f);
    for (const QJsonValue& status : object.value(QStringLiteral("status")).toArray()) {
        metadata->AddStatus(ParseStatus(status.toObject()));
    }
    const QJsonValue background = object.value(QStringLiteral("track-background"));
    // Address and id are set together or not at all, so the two stay in step.
    if (background.isString()) {
        metadata->set_track_background(background.toString());
        metadata->set_track_background_id(ImageIdFromUrl(background.toString()));
    }
    const QJsonValue color = object.value(QStringLiteral("track-color"));
    if (color.isObject()) {
        metadata->set_code(StringOr(color.toObject(), QStringLiteral("code"), QStringLiteral("")));
    }
    const QJsonValue license = object.value(QStringLiteral("license"));
    if (license.isObject()) {
        const QJsonObject fields = license.toObject();
        metadata->set_license_content(StringOr(fields, QStringLiteral("content"), QStringLiteral("")));
        metadata->set_license_from(StringOr(fields, QStringLiteral("from"), QStringLiteral("")));
        metadata->set_license_label(StringOr(fields, QStringLiteral("label"), QStringLiteral("")));
        metadata->set_license_url(StringOr(fields, QStringLiteral("url"), QStringLiteral("")));
    }
    // Singing methods go to the singer, not to the metadata, in array order; that order counts
    // because SingerRegistry::MethodFont falls back on the first one.
    for (const QJsonValue& style : object.value(QStringLiteral("style")).toArray()) {
        const QJsonObject fields = style.toObject();
        auto method = std::make_shared<SingingMethod>();
        method->set_id(StringOr(fields, QStringLiteral("id"), QString()));
        method->set_name(StringOr(fields, QStringLiteral("name"), QString()));
        singer.AddSingingMethod(method);
    }
    singer.set_metadata(metadata);
}

// The match is exact and case-sensitive: "Female" gives kFemale, while "female", a number or a
// missing key gives kOtherGender.
int ParseGender(const QJsonValue& value) {
    if (value.isString()) {
        if (value.toString() == QLatin1String("Female")) {
            return AISinger::kFemale;
        }
        if (value.toString() == QLatin1String("Male")) {
            return AISinger::kMale;
        }
    }
    return AISinger::kOtherGender;
}

}  // namespace

bool ParseSingerJson(std::shared_ptr<AISinger>& target, const QJsonObject& object) {
    if (!object.contains(QStringLiteral("id")) || !object.contains(QStringLiteral("font"))) {
        return false;
    }
    auto singer = std::make_shared<AISinger>();
    // Both pointers share one record, so the fields set below reach the caller through target.
    target = singer;
    singer->set_id(StringOr(object, QStringLiteral("id"), QStringLiteral("")));
    singer->set_font(StringOr(object, QStringLiteral("font"), QStringLiteral("")));
    singer->set_name(StringOr(object, QStringLiteral("name"), QString()));
    singer->set_introduction(StringOr(object, QStringLiteral("introduction"), QStringLiteral("")));
    singer->set_artist_url(StringOr(object, QStringLiteral("artist_url"), QStringLiteral("")));
    singer->set_track_image_url(StringOr(object, QStringLiteral("track_image_url"), QString()));
    singer->set_track_image_original(StringOr(object, QStringLiteral("track_image_original"), QString()));
    // Reads back the addresses stored just above, so these two calls must stay after those
    // setters.
    singer->set_track_image_id(ImageIdFromUrl(singer->track_image_url()));
    singer->set_original_image_id(ImageIdFromUrl(singer->track_image_original()));
    ParseMetadata(object.value(QStringLiteral("metadata")).toObject(), *singer);
    const QJsonValue age = object.value(QStringLiteral("age"));
    // toInt() yields 0 for a number with a fraction, so 20.5 becomes 0, not 20.
    singer->set_age(age.isDouble() ? age.toInt() : 0);
    singer->set_gender(ParseGender(object.value(QStringLiteral("gender"))));
    singer->set_sample_audio_url(StringOr(object, QStringLiteral("sample_audio_url"), QString()));
    return true;
}

// Neither clears the list nor looks for ids already in it, so parsing the same array twice lists
// its chatters twice.
void ParseChatters(const QJsonArray& array, QList<std::shared_ptr<Chatter>>& chatters) {
    for (const QJsonValue& element : array) {
        const QJsonObject entry = element.toObject();
        if (entry.isEmpty()) {
            continue;
        }
        // The id is the key itself, so one key per element is read: {"42": {"name": "A"}} gives
        // the id 42, the name A and an empty image.
        const QString id = entry.constBegin().key();
        const QJsonObject fields = entry.constBegin().value().toObject();
        auto chatter = std::make_shared<Chatter>();
        chatter->set_id(id);
        chatter->set_name(StringOr(fields, QStringLiteral("name"), QStringLiteral("")));
        chatter->set_image(StringOr(fields, QStringLiteral("image"), QStringLiteral("")));
        chatters.append(chatter);
    }
}

}  // namespace quorvel
