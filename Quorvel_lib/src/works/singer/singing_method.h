#pragma once

#include <QString>

namespace quorvel {

// One singing style of a singer; its id is itself a voice font id.
class SingingMethod {
public:
    const QString& id() const { return id_; }
    void set_id(const QString& id) { id_ = id; }
    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }

private:
    QString id_;
    QString name_;
};

}  // namespace quorvel
