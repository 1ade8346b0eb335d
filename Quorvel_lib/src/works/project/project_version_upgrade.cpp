/*
 * Upgrades a loaded work in place, in two steps chosen by its version. Works below 3.0.3 or
 * without a version get their tone and rap mode corrected; those of exactly 3.0.0 or without a
 * version then also get their volumes rescaled and each note's vibrato added to the pitch curve.
 * The work's version is left as it was and the second step adds to what is there, so Apply must
 * run only once on a work.
 */
#include "works/project/project_version_upgrade.h"

#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/tempo.h"
#include "works/bean/tone.h"
#include "works/bean/vibrato.h"
#include "works/bean/work.h"

#include <QVersionNumber>

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kPitchCurve = 0;
constexpr int kVolumeCurve = 2;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// float -> int truncation that stays defined for values a hostile file can give.
bool TruncToInt(double value, qint64* result) {
    // NaN and infinity are refused first. The 1e15 bound keeps the cast within qint64 and leaves
    // room to add a note's start afterwards. Truncation is toward zero: 2.9 gives 2 and -2.9 gives
    // -2.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) {
        return false;
    }
    *result = static_cast<qint64>(value);
    return true;
}

// Values from 0 up to but not including 1 become -1, which the division below then leaves alone.
// One value above 2.5 marks the whole list as being on the old scale, where 50 becomes 1.0 and 100
// becomes 2.0. A second run would spoil the result: 30 becomes 0.6, and 0.6 would become -1.
void RescaleVolume(QList<float>* volume) {
    for (float& v : *volume) {
        if (v >= 0.0f && v < 1.0f) {
            v = -1.0f;
        }
    }
    if (std::any_of(volume->cbegin(), volume->cend(), [](float v) { return v > 2.5f; })) {
        LOG(INFO) << "quorvel::ProjectFileManager::HandleVersionDiff" << " volume need transfer";
        for (float& v : *volume) {
            if (v > 0.0f) {
                v /= 50.0f;
            }
        }
    }
}

}  // namespace

void ProjectVersionUpgrade::Apply(const std::shared_ptr<Work>& work) {
    if (!work) {
        return;
    }
    const QVersionNumber& version = work->version();
    const QList<std::shared_ptr<Pattern>> patterns = work->GetSingPatterns();
    if (version.isNull() || version < QVersionNumber(3, 0, 3)) {
        // Only a single tone with exactly this text is replaced; a work with several tones keeps
        // them all.
        if (work->tone_count() == 1 && work->GetTone(0)->text() == QStringLiteral("C大调")) {
            work->ModifyTone(0, QStringLiteral("-"));
        }
        for (const auto& pattern : patterns) {
            auto sing = std::static_pointer_cast<SingPattern>(pattern);
            if (sing->rap_type() == 2) {
                sing->set_rap_type(1);
            }
        }
    }
    LOG(INFO) << "quorvel::ProjectFileManager::HandleVersionDiff" << ", " << version.toString().toStdString();
    // Versions 3.0.1 and 3.0.2 stop here, with just the tone and rap corrections applied.
    if (!version.isNull() && version != QVersionNumber(3, 0, 0)) {
        return;
    }
    for (const auto& pattern : patterns) {
        auto sing = std::static_pointer_cast<SingPattern>(pattern);
        RescaleVolume(sing->GetCurve(kVolumeCurve));
        QList<float>* pitch = sing->GetCurve(kPitchCurve);
        // All notes write through this one pointer, so the list must not be resized during the
        // loop. Where the vibratos of two notes overlap, their offsets add up.
        float* values = pitch->data();
        const int size = static_cast<int>(pitch->size());
        for (int i = 0; i < sing->note_count(); ++i) {
            FoldVibrato(*work, *sing, *sing->NoteRef(i), values, size);
        }
    }
}

void ProjectVersionUpgrade::FoldVibrato(const Work& work, const SingPattern& pattern, const Note& note,
                                        float* pitch, int pitch_size) {
    const Vibrato& vibrato = *note.vibrato();
    const float width = static_cast<float>(note.width());
    qint64 vs = 0;
    qint64 ve = 0;
    // Both values are fractions of the note's width. With start 480, width 480 and fractions 0.5
    // and 1.0, the span runs from 720 to 960.
    if (!TruncToInt(vibrato.start_percent() * width, &vs) || !TruncToInt(vibrato.end_percent() * width, &ve)) {
        return;
    }
    vs += note.start();
    ve += note.start();
    if (ve <= vs) {
        return;
    }
    // Attack and release are fractions of the span, not of the note. With a span of 720 to 960 and
    // 0.25 for each, atk is 60 and rel is 180, so the attack ends at 780 and the release starts at
    // 900.
    const qint64 n = ve - vs;
    const float nf = static_cast<float>(n);
    qint64 atk = 0;
    qint64 rel = 0;
    if (!TruncToInt(vibrato.attack_len() * nf, &atk) || !TruncToInt((1.0f - vibrato.release_len()) * nf, &rel)) {
        return;
    }
    const qint64 aend = vs + atk;
    const qint64 rstart = vs + rel;
    const float cycles = vibrato.freq() * 60.0f;
    const float av = vibrato.attack_vol();
    const float rv = vibrato.release_vol();
    // Indices outside the curve are skipped, so only the overlap is visited.
    const qint64 first = std::max<qint64>(vs, 0);
    const qint64 last = std::min<qint64>(ve, static_cast<qint64>(pitch_size) - 1);
    for (qint64 i = first; i <= last; ++i) {
        const qint64 k = i - vs;
        // The tempo in force at the index's real tick.
        const auto tempo = work.TempoAt(static_cast<int>(pattern.real_pos() + i));
        if (!tempo) {
            continue;
        }
        // This is the number of turns over the whole span: freq 5 at 120 bpm gives 2.5.
        const float c = cycles / tempo->bpm();
        const double angle = static_cast<double>(vibrato.phase()) * kPi +
                             static_cast<double>(static_cast<float>(k)) / static_cast<double>(nf) * (static_cast<double>(c) * kTwoPi);
        // Half of amp goes to each side of the pitch line, so amp is the full swing from lowest to
        // highest.
        float p = (vibrato.amp() * 0.5f) * static_cast<float>(std::sin(angle));
        float envelope;
        // The envelope rises from 0 to av, moves in a straight line to rv, then falls to 0 at ve.
        // With the attack from 720 to 780, index 750 gets half of av. The second half of each test
        // avoids dividing by zero when the attack or release has no length.
        if (i <= aend && aend != vs) {
            envelope = (static_cast<float>(k) * av) / static_cast<float>(aend - vs);
        } else if (i >= rstart && rstart != ve) {
            envelope = (static_cast<float>(i - ve) * rv) / static_cast<float>(rstart - ve);
        } else {
            envelope = (rv - av) / static_cast<float>(rel - atk) * static_cast<float>(i - aend) + av;
        }
        p *= envelope;
        // A negative value means no pitch is set at this index, so it stays as it is.
        if (pitch[i] >= 0.0f) {
            pitch[i] += p;
        }
    }
}

}  // namespace quorvel
