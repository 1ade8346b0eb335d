#pragma once

#include <QList>
#include <array>
#include <memory>

namespace quorvel {

// The three parameter curves of a singing pattern, one float per tick: type 0
// pitch (semitones, 57.5 = 220 Hz), 1 strength (0..1), 2 volume (0..2); -1 means
// the user set nothing there. All three always have the same length.
class CurveContainer {
public:
    static constexpr int kPitchCurve = 0;
    static constexpr int kStrengthCurve = 1;
    static constexpr int kVolumeCurve = 2;
    static constexpr int kCurveCount = 3;
    static constexpr float kUnset = -1.0f;

    explicit CurveContainer(int length);
    // Copies the source's curves; an empty container for a null source.
    explicit CurveContainer(const std::shared_ptr<CurveContainer>& source);

    // Direct, writable access; null for a type outside 0..2.
    QList<float>* GetCurve(int type);
    const QList<float>* GetCurve(int type) const;
    int size() const { return static_cast<int>(curves_[0].size()); }

    // Cuts every curve or extends it with 0 values.
    void Resize(int length);
    // Copies values from the start of the other's curves, as many as this holds
    // (fewer if the other is shorter).
    void Assign(const CurveContainer& other);
    // Values index .. index + count - 1, cut at the end; null for an empty container.
    std::shared_ptr<CurveContainer> Slice(int index, int count) const;
    // Copies the other's values over index .. and returns how many were copied.
    int Paste(const std::shared_ptr<CurveContainer>& other, int index);

private:
    std::array<QList<float>, kCurveCount> curves_;
};

}  // namespace quorvel
