#pragma once

namespace quorvel {

class Work;

// One tempo change: bpm quarter notes per minute from tick pos onwards.
class Tempo {
public:
    Tempo(int pos, float bpm);

    int pos() const { return pos_; }
    void set_pos(int pos);
    float bpm() const { return bpm_; }
    // Derives ticks_per_second again; the start times are left for the work.
    void set_bpm(float bpm);
    // Seconds from the song start to pos, kept by Work::SortTempos.
    double start_time() const { return start_time_; }
    void set_start_time(double start_time);
    double ticks_per_second() const { return ticks_per_second_; }

private:
    friend class Work;  // recomputes start times without counting them as edits

    int pos_;
    float bpm_;
    double start_time_ = 0.0;
    double ticks_per_second_;
};

}  // namespace quorvel
