#pragma once

#include "works/project/qnrbf/qv_i_track.h"

#include <QByteArray>

namespace QNrbf {

// A track of a kind the editor does not import (audio, instrument, ...): only its
// kind and its raw record are kept, so the stream can step over it.
class QvOtherTrack : public QvITrack {
public:
    explicit QvOtherTrack(int kind, QByteArray payload = {}) : kind_(kind), payload_(std::move(payload)) {}
    int Kind() const override { return kind_; }
    const QByteArray& payload() const { return payload_; }

private:
    int kind_;
    QByteArray payload_;
};

}  // namespace QNrbf
