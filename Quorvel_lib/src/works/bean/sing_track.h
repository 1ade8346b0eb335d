#pragma once

#include <QString>

#include "works/bean/pattern_track.h"

namespace quorvel {

// A track sung by one singer, with its reverb and the rap switch.
class SingTrack : public PatternTrack {
public:
    SingTrack();
    SingTrack(const QString& color, const QString& singer_id);

    int type() const override { return kSing; }
    std::shared_ptr<Track> Clone() const override;

    const QString& ai_singer_id() const { return ai_singer_id_; }
    // Hands the singer to every pattern, which marks each one for rendering again
    // even when the id is unchanged.
    void set_ai_singer_id(const QString& singer_id);
    bool is_reverb_open() const { return is_reverb_open_; }
    void set_is_reverb_open(bool open) { is_reverb_open_ = open; }
    int reverb_type() const { return reverb_type_; }  // preset index 0..5
    void set_reverb_type(int type) { reverb_type_ = type; }
    float reverb_db() const { return reverb_db_; }
    void set_reverb_db(float db) { reverb_db_ = db; }
    bool is_rap_track() const { return is_rap_track_; }
    void set_is_rap_track(bool rap) { is_rap_track_ = rap; }

protected:
    void AdoptPattern(Pattern& pattern) override;

private:
    QString ai_singer_id_;
    bool is_reverb_open_ = false;
    int reverb_type_ = 0;
    float reverb_db_ = -18.0f;
    bool is_rap_track_ = false;
};

}  // namespace quorvel
