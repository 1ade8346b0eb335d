/*
 * Holds the data of one singer: names, fonts, picture ids and addresses, flags, metadata and
 * singing methods. The setters store what they are given without checking it, and the picture
 * paths are worked out from the stored ids at each call, so they follow a changed id at once. As
 * the object is shared, a change made through one pointer is seen by every other holder.
 */
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "works/singer/singer_metadata.h"
#include "works/singer/singing_method.h"

namespace quorvel {

// One virtual singer of the catalogue. Catalogue singers leave the four
// alternative fonts empty, so every font lookup falls back to font for them.
// Shared, never copied by readers.
class AISinger {
public:
    // Gender is stored as a plain int, and set_gender accepts values other than these three.
    static constexpr int kMale = 0;
    static constexpr int kFemale = 1;
    static constexpr int kOtherGender = 2;

    // The built-in picture of a singer without a head image.
    static QString DefaultAvatarPath();

    // Local copies of the singer's pictures in the head-image folder, named by
    // their image ids with the suffix "png". Empty when an id is no plain file
    // name, so an odd address never points outside the folder.
    QString TrackImagePath() const;
    // The only path whose id comes from the metadata, so it is empty as long as no metadata is
    // set.
    QString BackgroundImagePath() const;
    QString OriginalImagePath() const;

    const QString& id() const { return id_; }
    void set_id(const QString& id) { id_ = id; }
    const QString& font() const { return font_; }
    void set_font(const QString& font) { font_ = font; }
    // Returns the stored field even when it is empty; falling back to font() is left to the
    // caller.
    const QString& alt_font_1() const { return alt_font_1_; }
    void set_alt_font_1(const QString& font) { alt_font_1_ = font; }
    const QString& alt_font_2() const { return alt_font_2_; }
    void set_alt_font_2(const QString& font) { alt_font_2_ = font; }
    const QString& alt_font_3() const { return alt_font_3_; }
    void set_alt_font_3(const QString& font) { alt_font_3_ = font; }
    const QString& alt_font_4() const { return alt_font_4_; }
    void set_alt_font_4(const QString& font) { alt_font_4_ = font; }
    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    int gender() const { return gender_; }
    void set_gender(int gender) { gender_ = gender; }
    int age() const { return age_; }
    void set_age(int age) { age_ = age; }
    // The address and the id of the track image are independent. Setting a new address does not
    // change the id, and TrackImagePath uses only the id.
    const QString& track_image_url() const { return track_image_url_; }
    void set_track_image_url(const QString& url) { track_image_url_ = url; }
    const QString& track_image_id() const { return track_image_id_; }
    void set_track_image_id(const QString& id) { track_image_id_ = id; }
    const QString& sample_audio_url() const { return sample_audio_url_; }
    void set_sample_audio_url(const QString& url) { sample_audio_url_ = url; }
    // May be null, so check it before use. The pointer is shared, so the metadata can outlive this
    // singer.
    const std::shared_ptr<SingerMetadata>& metadata() const { return metadata_; }
    void set_metadata(const std::shared_ptr<SingerMetadata>& metadata) { metadata_ = metadata; }
    bool is_collected() const { return is_collected_; }
    void set_is_collected(bool collected) { is_collected_ = collected; }
    bool is_rap() const { return is_rap_; }
    void set_is_rap(bool rap) { is_rap_ = rap; }
    bool is_singing() const { return is_singing_; }
    void set_is_singing(bool singing) { is_singing_ = singing; }
    const QList<std::shared_ptr<SingingMethod>>& singing_methods() const { return singing_methods_; }
    // Keeps the order of the calls and does not filter duplicates or null pointers. There is no
    // way here to remove a method, so filling the same singer twice would list its methods twice.
    void AddSingingMethod(const std::shared_ptr<SingingMethod>& method) { singing_methods_.append(method); }
    const QString& introduction() const { return introduction_; }
    void set_introduction(const QString& text) { introduction_ = text; }
    const QString& artist_url() const { return artist_url_; }
    void set_artist_url(const QString& url) { artist_url_ = url; }
    const QString& track_image_original() const { return track_image_original_; }
    void set_track_image_original(const QString& url) { track_image_original_ = url; }
    // This id decides OriginalImagePath; the value held in track_image_original plays no part in
    // it.
    const QString& original_image_id() const { return original_image_id_; }
    void set_original_image_id(const QString& id) { original_image_id_ = id; }

private:
    QString id_;
    QString font_ = QStringLiteral("");
    QString alt_font_2_ = QStringLiteral("");
    QString alt_font_3_ = QStringLiteral("");
    QString alt_font_1_ = QStringLiteral("");
    QString alt_font_4_ = QStringLiteral("");
    QString name_;
    // A singer whose gender was never set counts as kOtherGender, not as kMale, although kMale is
    // 0.
    int gender_ = kOtherGender;
    int age_ = 0;
    QString track_image_url_;
    QString track_image_id_ = QStringLiteral("");
    QString sample_audio_url_;
    std::shared_ptr<SingerMetadata> metadata_;
    bool is_collected_ = false;
    bool is_rap_ = false;
    // Singing is on unless switched off, while rap is off unless switched on. The two flags are
    // independent, so set_is_rap(true) alone leaves both true.
    bool is_singing_ = true;
    QList<std::shared_ptr<SingingMethod>> singing_methods_;
    QString introduction_;
    QString artist_url_;
    QString track_image_original_;
    QString original_image_id_;
};

}  // namespace quorvel
