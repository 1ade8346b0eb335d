/*
 * Keeps what the catalogue says about a singer beyond its basic fields: tags, volume, badges,
 * track background, track colour and licence. ParseMetadata fills one object per parsed singer and
 * attaches it to the AISinger. The setters store values as given, without checks or locking, and
 * the getters mostly return references that last no longer than the object.
 */
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "works/singer/singer_meta_status.h"

namespace quorvel {

// Catalogue metadata of a singer.
class SingerMetadata {
public:
    // Virtual so that deleting a derived object through a SingerMetadata pointer runs the derived
    // destructor.
    virtual ~SingerMetadata() = default;

    const QStringList& tags() const { return tags_; }
    // Replaces the whole list, whereas AddStatus adds to what is there.
    void SetTags(const QStringList& tags) { tags_ = tags; }
    // "a | b" for the tags a and b with the separator '|'; empty without tags.
    QString TagsText(QChar separator) const;
    float volume() const { return volume_; }
    void set_volume(float volume) { volume_ = volume; }
    const QList<std::shared_ptr<SingerMetaStatus>>& statuses() const { return statuses_; }
    // Stores the pointer, not a copy: a later change to the status shows here, and copies of this
    // metadata share the same status objects.
    void AddStatus(const std::shared_ptr<SingerMetaStatus>& status) { statuses_.append(status); }
    const QString& track_background() const { return track_background_; }
    void set_track_background(const QString& url) { track_background_ = url; }
    const QString& track_background_id() const { return track_background_id_; }
    // Not derived from the address here; whoever changes track_background must set the matching id
    // too.
    void set_track_background_id(const QString& id) { track_background_id_ = id; }
    // Track colour the singer brings along; empty when none.
    const QString& code() const { return code_; }
    void set_code(const QString& code) { code_ = code; }
    const QString& license_content() const { return license_content_; }
    void set_license_content(const QString& value) { license_content_ = value; }
    const QString& license_from() const { return license_from_; }
    void set_license_from(const QString& value) { license_from_ = value; }
    const QString& license_label() const { return license_label_; }
    void set_license_label(const QString& value) { license_label_ = value; }
    const QString& license_url() const { return license_url_; }
    void set_license_url(const QString& value) { license_url_ = value; }

private:
    QStringList tags_;
    // Also the value for a missing or non-numeric volume in the reply, so 0 does not prove that
    // the service sent 0.
    float volume_ = 0.0f;
    QList<std::shared_ptr<SingerMetaStatus>> statuses_;
    QString track_background_ = QStringLiteral("");
    QString track_background_id_ = QStringLiteral("");
    QString code_ = QStringLiteral("");
    QString license_content_ = QStringLiteral("");
    QString license_from_ = QStringLiteral("");
    QString license_label_ = QStringLiteral("");
    QString license_url_ = QStringLiteral("");
};

}  // namespace quorvel
