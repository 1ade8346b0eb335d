/*
 * Holds the colours, image, label and position of one badge as plain values; ParseStatus fills it
 * and SingerMetadata keeps it by shared pointer.
 */
#pragma once

#include <QPoint>
#include <QString>

namespace quorvel {

// A badge of a singer in the catalogue ("New", "Hot", ...).
class SingerMetaStatus {
public:
    const QString& background_color() const { return background_color_; }
    void set_background_color(const QString& value) { background_color_ = value; }
    const QString& color() const { return color_; }
    void set_color(const QString& value) { color_ = value; }
    const QString& image() const { return image_; }
    void set_image(const QString& value) { image_ = value; }
    const QString& label() const { return label_; }
    void set_label(const QString& value) { label_ = value; }
    QPoint location() const { return location_; }
    void set_location(const QPoint& value) { location_ = value; }

private:
    QString background_color_;
    QString color_;
    QString image_;
    QString label_;
    // Stays at the origin when the reply gives fewer than two coordinates, so (0, 0) does not tell
    // a missing location from a real one.
    QPoint location_{0, 0};
};

}  // namespace quorvel
