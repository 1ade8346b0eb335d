#pragma once

#include <QString>

namespace quorvel {

// A chat partner of the user; image is the address of its avatar.
class Chatter {
public:
    const QString& id() const { return id_; }
    void set_id(const QString& id) { id_ = id; }
    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    const QString& image() const { return image_; }
    void set_image(const QString& image) { image_ = image; }

private:
    QString id_;
    QString name_;
    QString image_;
};

}  // namespace quorvel
