/*
 * Builds the three requests of one synthesis in the order they must be sent, and measures the
 * audio that comes back. A fragment goes unchanged into each request; the base reply supplies
 * phones and pitch for the addition request, and both replies together fill the wave request.
 * Frames last 5 ms, so seconds become frames by multiplying by 200. The decoder and the pitch
 * estimate share no state with the builders: one turns the reply's bytes into samples, the other
 * finds the period at which those samples repeat.
 */
#include "synthesis_requests.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace synthesis_test {

// No length is stored with a note: it lasts until the next syllable starts, so the tail silence
// also marks where the last sung note ends. Frames must therefore be passed in ascending order.
QV::Singing::Fragment MakeFragment(int head_frame, const std::vector<SungNote>& syllables, int tail_frame) {
    QV::Singing::Fragment fragment;
    auto add = [&fragment](int frame, int pitch, const std::vector<int>& ids) {
        auto* syllable = fragment.add_syllables();
        auto* note = syllable->add_notes();
        note->set_startframeindex(static_cast<float>(frame));
        note->set_pitch(pitch);
        for (int id : ids) {
            syllable->add_phoneids(id);
        }
    };
    // A silence is a syllable like the others, with pitch 0 and the single phone 3.
    add(head_frame, 0, {3});
    for (const SungNote& note : syllables) {
        add(note.start_frame, note.pitch, note.phone_ids);
    }
    add(tail_frame, 0, {3});
    return fragment;
}

QV::Singing::SingingBaseMetadataRequest BaseRequest(const QV::Singing::Fragment& fragment) {
    QV::Singing::SingingBaseMetadataRequest request;
    request.set_phonealignfontid("voice-align");
    request.set_pitchfontid("voice-pitch");
    *request.mutable_scoretemplate()->add_fragments() = fragment;
    return request;
}

namespace {
// A template because the addition and wave parameters are different message types that both have
// add_phones().
template <typename Target>
void CopyPhones(const QV::Singing::MetadataReply& base, Target* target) {
    for (const auto& predicted : base.predictedphones()) {
        auto* phone = target->add_phones();
        // The reply names a phone by its id in decimal, such as "20"; std::stoi throws on a name
        // that is not a number.
        phone->set_id(std::stoi(predicted.phonename()));
        // Rounded, not truncated, so that a float product just under a whole number still lands on
        // its frame: 0.8 s gives 160.
        phone->set_startframeindex(static_cast<int>(std::lround(predicted.starttimeinsec() * 200.0f)));
    }
}
}  // namespace

QV::Singing::SingingAdditionMetadataRequest AdditionRequest(const QV::Singing::Fragment& fragment,
                                                            const QV::Singing::MetadataReply& base) {
    QV::Singing::SingingAdditionMetadataRequest request;
    request.set_energyfontid("voice-energy");
    *request.mutable_scoretemplate()->add_fragments() = fragment;
    auto* param = request.mutable_param();
    CopyPhones(base, param);
    // The count is taken from the pitch curve, so the two always agree in an unedited request.
    param->set_framecount(base.f0s_size());
    for (float hz : base.f0s()) {
        param->add_f0(hz);
    }
    return request;
}

QV::Singing::SingingRequest WaveRequest(const QV::Singing::Fragment& fragment, const QV::Singing::MetadataReply& base,
                                        const QV::Singing::MetadataReply& addition) {
    QV::Singing::SingingRequest request;
    request.set_fontname("voice-sing");
    *request.mutable_scoretemplate()->add_fragments() = fragment;
    request.set_isusingsingingparam(true);
    auto* param = request.mutable_singingparam();
    CopyPhones(base, param);
    param->set_framecount(base.f0s_size());
    for (float hz : base.f0s()) {
        param->add_logf0(std::log(hz));
        param->add_orif0(hz);
    }
    for (float value : addition.breath()) {
        param->add_apvalue(value);
    }
    for (float value : addition.energy()) {
        param->add_energyvalue(value);
    }
    return request;
}

std::vector<float> DecodeWithFfmpeg(const std::string& bytes, int rate) {
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("in.bin"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        return {};
    }
    // Closing flushes the buffered bytes, which ffmpeg must find on disk before it starts.
    file.close();
    QProcess ffmpeg;
    // Raw 32-bit little-endian floats without a header, so the output can be copied straight into
    // the vector on a little-endian machine.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", input, "-f", "f32le", "-ac", "1", "-ar",
                                             QString::number(rate), "pipe:1"});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    // The integer division drops a trailing partial sample.
    std::vector<float> samples(static_cast<size_t>(raw.size()) / sizeof(float));
    std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
    return samples;
}

double Fundamental(const std::vector<float>& samples, int rate) {
    // Search periods for 60 Hz to 1000 Hz and refine the best lag by a parabola.
    const int min_lag = rate / 1000;
    const int max_lag = rate / 60;
    const size_t n = samples.size();
    // Even the longest period must fit more than twice: at 44100 Hz the longest lag is 735, so
    // 1470 samples or fewer give 0.
    if (n <= static_cast<size_t>(2 * max_lag)) {
        return 0;
    }
    std::vector<double> score(max_lag + 2, 0.0);
    // One lag beyond each end of the range is scored too, because the peak test below reads both
    // neighbours.
    for (int lag = min_lag - 1; lag <= max_lag + 1; ++lag) {
        double sum = 0;
        double energy = 0;
        for (size_t i = 0; i + lag < n; ++i) {
            sum += samples[i] * samples[i + lag];
            energy += samples[i] * samples[i] + samples[i + lag] * samples[i + lag];
        }
        // Normalised to at most 1, which a perfect repeat reaches, so lags that overlap fewer
        // samples compare fairly.
        score[lag] = energy > 0 ? 2 * sum / energy : 0;
    }
    // The first lag that comes close to the best is the period (not a multiple).
    double best = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        best = std::max(best, score[lag]);
    }
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        // Multiples of the period score about as high as the period itself, so taking the overall
        // best could answer an octave too low.
        if (score[lag] >= 0.9 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
            const double a = score[lag - 1], b = score[lag], c = score[lag + 1];
            const double denominator = a - 2 * b + c;
            // The vertex of the parabola through the three scores: 0.8, 1.0 and 0.9 give 0.5 *
            // -0.1 / -0.3, about 0.17 of a lag towards the higher neighbour.
            const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0.0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

}  // namespace synthesis_test
