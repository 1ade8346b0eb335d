// The stand-in's singer, called in-process on requests shaped as the editor
// shapes them, its waves decoded and measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "phone_inventory.h"
#include "phone_singer.h"
#include "singing_predictor.h"
#include "synthesis_requests.h"
#include "util/pinyin/pinyin.h"
#include "voice_analysis.h"
#include "wave_analysis.h"

namespace {

using quorvel::standin::PhoneClass;
using quorvel::standin::PhoneInventory;
using quorvel::standin::PhoneSinger;
using quorvel::standin::MakeVoice;
using quorvel::standin::SingingPredictor;
using quorvel::standin::VoiceKind;
using namespace synthesis_test;

constexpr int kRate = 44100;
constexpr int kFramesPerSecond = 200;

std::vector<int> Phones(const char* pinyin) {
    const quorvel::PhoneIds ids = quorvel::PinyinToPhoneIds(QString::fromLatin1(pinyin));
    return {ids.begin(), ids.end()};
}

// The wave request the editor sends for these notes after a head silence at
// frame 0, the replies coming from the stand-in's own predictions.
QV::Singing::SingingRequest SungRequest(const std::vector<SungNote>& notes, int tail_frame) {
    const QV::Singing::Fragment fragment = MakeFragment(0, notes, tail_frame);
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    EXPECT_TRUE(SingingPredictor::PredictBase(BaseRequest(fragment), &base));
    EXPECT_TRUE(SingingPredictor::PredictAddition(AdditionRequest(fragment, base), &addition));
    return WaveRequest(fragment, base, addition);
}

// One syllable on one key from frame 60 (0.3 s) for `frames`, then silence.
QV::Singing::SingingRequest OneSyllable(const char* pinyin, int key, int frames = 100) {
    return SungRequest({{60, key, Phones(pinyin)}}, 60 + frames);
}

struct Sung {
    std::vector<float> samples;
    int rate;
    size_t At(double frame) const { return static_cast<size_t>(frame * rate / kFramesPerSecond); }
    size_t Frames(double count) const { return At(count); }
};

Sung Sing(const QV::Singing::SingingRequest& request, int decode_rate = kRate) {
    return {DecodeWithFfmpeg(PhoneSinger(kRate).Sing(request.singingparam()), decode_rate), decode_rate};
}

int PhoneStart(const QV::Singing::SingingRequest& request, int index) {
    return request.singingparam().phones(index).startframeindex();
}

double Cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

// The LPC peaks of a window of `seconds` in the middle of the phone `index`
// (until the next phone starts), sung and heard at 11025 Hz.
std::vector<double> FormantsOfPhone(const QV::Singing::SingingRequest& request, int index, double seconds) {
    constexpr int kAnalysisRate = 11025;
    const Sung sung = Sing(request, kAnalysisRate);
    const double middle = (PhoneStart(request, index) + PhoneStart(request, index + 1)) / 2.0;
    const size_t window = static_cast<size_t>(seconds * kAnalysisRate);
    return LpcPeaks(sung.samples, kAnalysisRate, sung.At(middle) - window / 2, window);
}

TEST(PhoneSinger, SingsEachNoteAtItsPitch) {
    const int keys[] = {60, 62, 64, 67};
    const double expected[] = {261.63, 293.66, 329.63, 392.00};
    std::vector<SungNote> notes;
    for (int i = 0; i < 4; ++i) {
        notes.push_back({60 + 100 * i, keys[i], Phones("a")});
    }
    const QV::Singing::SingingRequest request = SungRequest(notes, 460);
    const Sung sung = Sing(request);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(keys[i]);
        const double heard = YinPitch(sung.samples, kRate, sung.At(60 + 100 * i + 20), sung.Frames(60),
                                      expected[i] * 0.8, expected[i] * 1.25);
        EXPECT_NEAR(Cents(heard, expected[i]), 0.0, 20.0);
    }
}

TEST(PhoneSinger, VowelsHaveTheirFormants) {
    struct Case {
        const char* pinyin;
        double f1_low, f1_high, f2_low, f2_high;
    };
    const Case cases[] = {
        {"ba", 600, 1000, 0, 1e9},
        {"bi", 0, 400, 1900, 1e9},
        {"bu", 0, 450, 0, 1100},
    };
    for (const Case& c : cases) {
        for (int key : {48, 60}) {
            SCOPED_TRACE(std::string(c.pinyin) + " at " + std::to_string(key));
            // The vowel phone (index 2) lasts until the tail phone (index 3).
            const std::vector<double> peaks = FormantsOfPhone(OneSyllable(c.pinyin, key), 2, 0.030);
            ASSERT_GE(peaks.size(), 2u);
            EXPECT_GT(peaks[0], c.f1_low);
            EXPECT_LT(peaks[0], c.f1_high);
            EXPECT_GT(peaks[1], c.f2_low);
            EXPECT_LT(peaks[1], c.f2_high);
        }
    }
}

// A syllable without initial opens on its own vowel, not on the "l" of "la".
TEST(PhoneSinger, ASyllableOpensOnItsOwnPhones) {
    const struct {
        const char* pinyin;
        double f1_low, f1_high;
    } cases[] = {{"a", 600, 1000}, {"la", 0, 500}};
    std::vector<std::string> waves;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinyin);
        const QV::Singing::SingingRequest request = OneSyllable(c.pinyin, 57);
        waves.push_back(PhoneSinger(kRate).Sing(request.singingparam()));
        // The opening phone (index 1) lasts until the vowel (index 2).
        const std::vector<double> peaks = FormantsOfPhone(request, 1, 0.025);
        ASSERT_GE(peaks.size(), 1u);
        EXPECT_GT(peaks[0], c.f1_low);
        EXPECT_LT(peaks[0], c.f1_high);
    }
    EXPECT_NE(waves[0], waves[1]);
}

TEST(PhoneSinger, HissOfSLiesAboveThreeKilohertz) {
    const QV::Singing::SingingRequest request = OneSyllable("sa", 60);
    const Sung sung = Sing(request);
    const size_t from = sung.At(PhoneStart(request, 1));
    const size_t to = sung.At(PhoneStart(request, 2));
    EXPECT_GT(ShareAbove(sung.samples, kRate, from, to - from, 3000), 0.5);
}

TEST(PhoneSinger, SoundsStartWhereTheirPhonesStartAndSilencesStaySilent) {
    const size_t ms = kRate / 1000;
    for (const char* pinyin : {"sa", "ba"}) {
        for (int key : {48, 60}) {
            SCOPED_TRACE(std::string(pinyin) + " at " + std::to_string(key));
            const QV::Singing::SingingRequest request = OneSyllable(pinyin, key);
            const Sung sung = Sing(request);
            const auto& s = sung.samples;
            const size_t consonant = sung.At(PhoneStart(request, 1));
            const size_t vowel = sung.At(PhoneStart(request, 2));
            if (std::string(pinyin) == "sa") {
                const double peak = PeakWindowDb(s, kRate, consonant, vowel - consonant);
                EXPECT_GT(PeakWindowDb(s, kRate, consonant, 5 * ms), peak - 30);
            }
            // The fundamental in 5 ms windows, against its level mid-vowel.
            const double hz = quorvel::test::KeyToHz(key);
            const double tail = sung.At(PhoneStart(request, 3));
            const double steady = quorvel::test::ToneMagnitude(s, kRate, static_cast<size_t>((vowel + tail) / 2), 5 * ms, hz);
            double onset = 0;
            for (size_t at = vowel; at + 5 * ms <= vowel + 10 * ms; at += ms) {
                onset = std::max(onset, quorvel::test::ToneMagnitude(s, kRate, at, 5 * ms, hz));
            }
            EXPECT_GT(20 * std::log10(onset / steady), -20);
            // Head silence and tail silence, one frame clear of their edges.
            const size_t frame = sung.Frames(1);
            const size_t tail_silence = sung.At(PhoneStart(request, 4));
            EXPECT_LT(PeakWindowDb(s, kRate, frame, consonant - 2 * frame), -60);
            EXPECT_LT(PeakWindowDb(s, kRate, tail_silence + frame, s.size() - tail_silence - 2 * frame), -60);
        }
    }
}

TEST(PhoneSinger, BreathBetweenNotesIsSoftNoise) {
    // "la", a breath of 0.3 s, "la".
    const QV::Singing::SingingRequest request =
        SungRequest({{60, 60, Phones("la")}, {160, 0, {4}}, {220, 60, Phones("la")}}, 320);
    ASSERT_EQ(request.singingparam().phones(4).id(), 4);
    const Sung sung = Sing(request);
    const int breath = PhoneStart(request, 4);
    const double breathed = RmsDb(sung.samples, sung.At(breath + 15), sung.Frames(30));
    const double sung_level = RmsDb(sung.samples, sung.At(90), sung.Frames(30));
    EXPECT_GT(breathed, -60);
    EXPECT_LT(breathed, sung_level - 10);
    // Noise spreads where the voice's harmonics thin out.
    EXPECT_GT(ShareAbove(sung.samples, kRate, sung.At(breath + 25), sung.Frames(10), 1000),
              ShareAbove(sung.samples, kRate, sung.At(100), sung.Frames(10), 1000));
}

TEST(PhoneSinger, LoudnessFollowsTheEnergy) {
    QV::Singing::SingingRequest request = OneSyllable("a", 60, 200);
    auto* param = request.mutable_singingparam();
    const int vowel = PhoneStart(request, 2);
    for (int i = 0; i < param->energyvalue_size(); ++i) {
        if (param->energyvalue(i) > 0) {
            param->set_energyvalue(i, i < vowel + 100 ? 0.6f : 0.06f);
        }
    }
    const Sung sung = Sing(request);
    const double loud = RmsDb(sung.samples, sung.At(vowel + 30), sung.Frames(40));
    const double soft = RmsDb(sung.samples, sung.At(vowel + 130), sung.Frames(40));
    EXPECT_NEAR(loud - soft, 20.0, 3.0);
}

TEST(PhoneSinger, FollowsThePitchCurveFrameByFrame) {
    // A slide up a fifth and a vibrato of a semitone either way at 5.5 Hz, on one note.
    QV::Singing::SingingRequest request = OneSyllable("a", 60, 300);
    auto* param = request.mutable_singingparam();
    const int vowel = PhoneStart(request, 2);
    auto curve = [vowel](double frame) {
        const double t = (frame - vowel) / 200.0;
        const double slide = t < 0.4 ? 7 * t / 0.4 : 7;
        const double vibrato = t > 0.6 ? std::sin(2 * M_PI * 5.5 * (t - 0.6)) : 0.0;
        return 261.63 * std::pow(2, (slide + vibrato) / 12);
    };
    for (int i = 0; i < param->orif0_size(); ++i) {
        if (param->orif0(i) > 0) {
            param->set_orif0(i, static_cast<float>(curve(i)));
            param->set_logf0(i, static_cast<float>(std::log(curve(i))));
        }
    }
    const Sung sung = Sing(request);
    double lowest = 1e9;
    double highest = 0;
    for (int frame = vowel + 10; frame + 5 < PhoneStart(request, 3); frame += 3) {
        const double asked = curve(frame + 2.5);
        const double heard = YinPitch(sung.samples, kRate, sung.At(frame), sung.Frames(5), asked * 0.8, asked * 1.25);
        const double cents = Cents(heard, asked);
        EXPECT_NEAR(cents, 0.0, 30.0) << "frame " << frame;
        if (frame > vowel + 130) {
            lowest = std::min(lowest, heard);
            highest = std::max(highest, heard);
        }
    }
    EXPECT_GT(Cents(highest, lowest), 150.0);  // the vibrato is heard, not averaged away
}

// A phrase of 0.3 s syllables from frame 60 on these keys, sung at the energy
// the stand-in predicts for it, with each syllable's spans: consonant from
// phone 1 + 3i, vowel from 2 + 3i, the final's tail from 3 + 3i.
struct Phrase {
    std::vector<const char*> lyrics;
    std::vector<int> keys;
};

QV::Singing::SingingRequest SungPhrase(const Phrase& phrase) {
    std::vector<SungNote> notes;
    for (size_t i = 0; i < phrase.lyrics.size(); ++i) {
        notes.push_back({60 + 60 * static_cast<int>(i), phrase.keys[i], Phones(phrase.lyrics[i])});
    }
    return SungRequest(notes, 60 + 60 * static_cast<int>(notes.size()));
}

const Phrase kPhrases[] = {
    {{"tian", "kong", "piao", "zhe", "bai", "yun"}, {64, 62, 67, 65, 64, 60}},
    {{"wo", "men", "yi", "qi", "chang", "ge"}, {64, 67, 69, 67, 60, 62}},
};

// At one energy curve every vowel is as loud as the next; consonants and nasal
// tails are softer than the vowel they belong to.
TEST(PhoneSinger, EachVowelOfAPhraseIsAsLoudAsItsEnergyAsks) {
    for (const Phrase& phrase : kPhrases) {
        const QV::Singing::SingingRequest request = SungPhrase(phrase);
        const Sung sung = Sing(request);
        const auto level = [&](double from, double to) {
            return RmsDb(sung.samples, sung.At(from), sung.At(to) - sung.At(from));
        };
        std::vector<double> vowels;
        for (size_t i = 0; i < phrase.lyrics.size(); ++i) {
            SCOPED_TRACE(phrase.lyrics[i]);
            const int index = 1 + 3 * static_cast<int>(i);
            const int consonant = PhoneStart(request, index);
            const int vowel = PhoneStart(request, index + 1);
            const int tail = PhoneStart(request, index + 2);
            const int end = PhoneStart(request, index + 3);
            // The vowel's steady part, past the formants' move from the consonant.
            vowels.push_back(level(vowel + 0.2 * (tail - vowel), vowel + 0.8 * (tail - vowel)));
            std::printf("%s: consonant %.1f dB, vowel %.1f dB, tail %.1f dB\n", phrase.lyrics[i],
                        level(consonant, vowel), vowels.back(), level(tail + 2, end - 2));
            EXPECT_LT(level(consonant, vowel), vowels.back());
            const PhoneClass tail_kind =
                PhoneInventory::BuiltIn().SoundOf(request.singingparam().phones(index + 2).id()).kind;
            if (tail_kind == PhoneClass::kNasal) {
                EXPECT_LT(level(tail + 2, end - 2), vowels.back() - 2);
            }
        }
        const auto [softest, loudest] = std::minmax_element(vowels.begin(), vowels.end());
        EXPECT_LE(*loudest - *softest, 3.0) << phrase.lyrics[0];
    }
}

// A glide into a note starts during its consonant: 40 ms into the vowel the
// pitch is near the note's key, after a phrase's opening scoop as well.
TEST(PhoneSinger, EachVowelArrivesNearItsKey) {
    for (const Phrase& phrase : kPhrases) {
        const QV::Singing::SingingRequest request = SungPhrase(phrase);
        const Sung sung = Sing(request);
        for (size_t i = 0; i < phrase.lyrics.size(); ++i) {
            SCOPED_TRACE(phrase.lyrics[i]);
            const double hz = quorvel::test::KeyToHz(phrase.keys[i]);
            const int forty_ms = PhoneStart(request, 2 + 3 * static_cast<int>(i)) + 8;
            const double heard =
                YinPitch(sung.samples, kRate, sung.At(forty_ms - 2), sung.Frames(4), hz * 0.7, hz * 1.4);
            EXPECT_NEAR(Cents(heard, hz), 0.0, 50.0);
        }
    }
}

TEST(PhoneSinger, EqualRequestsGiveEqualBytes) {
    const QV::Singing::SingingRequest request =
        SungRequest({{60, 60, Phones("si")}, {160, 64, Phones("hua")}, {260, 67, Phones("chang")}}, 400);
    const PhoneSinger singer(kRate);
    const std::string first = singer.Sing(request.singingparam());
    EXPECT_EQ(singer.Sing(request.singingparam()), first);
    EXPECT_EQ(PhoneSinger(kRate).Sing(request.singingparam()), first);
}

// Requests no editor sends still give a wave of the fragment's length, finite
// and within full scale.
TEST(PhoneSinger, OddRequestsStillGiveAWholeWave) {
    struct Case {
        const char* what;
        std::function<void(QV::Singing::SingingParameter*)> spoil;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no phones", [](auto* p) { p->clear_phones(); }},
        {"phones out of order", [](auto* p) { p->mutable_phones(2)->set_startframeindex(5); }},
        {"phones outside the fragment",
         [](auto* p) {
             p->mutable_phones(0)->set_startframeindex(-400);
             p->mutable_phones(4)->set_startframeindex(1 << 30);
         }},
        {"ids the inventory lacks",
         [](auto* p) {
             p->mutable_phones(1)->set_id(-7);
             p->mutable_phones(2)->set_id(100000);
         }},
        {"curves not finite",
         [=](auto* p) {
             p->set_orif0(100, nan);
             p->set_orif0(101, inf);
             p->set_orif0(102, -inf);
             p->set_logf0(103, nan);
             p->set_energyvalue(104, nan);
             p->set_apvalue(105, inf);
         }},
        {"values out of range",
         [](auto* p) {
             for (int i = 0; i < p->orif0_size(); ++i) {
                 p->set_orif0(i, i % 2 ? 30000.0f : -5.0f);
                 p->set_energyvalue(i, 40.0f);
                 p->set_apvalue(i, -3.0f);
             }
         }},
        {"short curves", [](auto* p) {
             p->mutable_energyvalue()->Truncate(20);
             p->mutable_apvalue()->Truncate(0);
             p->mutable_orif0()->Truncate(0);
         }},
    };
    for (const Case& c : cases) {
        for (int rate : {8000, 44100, 192000}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rate));
            QV::Singing::SingingRequest request = OneSyllable("zhuang", 62);
            c.spoil(request.mutable_singingparam());
            const std::vector<float> samples = PhoneSinger(rate).Samples(request.singingparam());
            const int frames = request.singingparam().framecount();
            EXPECT_EQ(samples.size(), static_cast<size_t>(std::llround(frames * rate / 200.0)));
            for (float x : samples) {
                ASSERT_TRUE(std::isfinite(x));
                ASSERT_LE(std::abs(x), 1.0f);
            }
        }
    }
}

// An energy that is not a number counts as missing (0.6) in both voices; the
// tone once turned it into samples that were not numbers either.
TEST(Voices, EnergyThatIsNotANumberCountsAsMissing) {
    QV::Singing::SingingRequest request = OneSyllable("a", 64);
    QV::Singing::SingingParameter spoilt = request.singingparam();
    QV::Singing::SingingParameter missing = request.singingparam();
    for (int i = 70; i < spoilt.energyvalue_size(); ++i) {
        spoilt.set_energyvalue(i, std::numeric_limits<float>::quiet_NaN());
    }
    missing.mutable_energyvalue()->Truncate(70);
    for (VoiceKind kind : {VoiceKind::kSinger, VoiceKind::kTone}) {
        const auto voice = MakeVoice(kind, kRate);
        EXPECT_EQ(voice->Sing(spoilt), voice->Sing(missing)) << static_cast<int>(kind);
    }
}

TEST(PhoneSinger, WithoutPhonesSingsWhereThereIsPitch) {
    QV::Singing::SingingRequest request = OneSyllable("la", 57);
    request.mutable_singingparam()->clear_phones();
    const Sung sung = Sing(request);
    const int vowel = 60;
    EXPECT_LT(PeakWindowDb(sung.samples, kRate, 0, sung.At(vowel - 1)), -60);
    EXPECT_GT(RmsDb(sung.samples, sung.At(vowel + 20), sung.Frames(40)), -30);
    EXPECT_NEAR(Cents(YinPitch(sung.samples, kRate, sung.At(vowel + 20), sung.Frames(40), 180, 270), 220.0), 0.0, 20.0);
}

TEST(PhoneInventory, NamesThePhonesOfTheBuiltInInventory) {
    struct Case {
        int id;
        PhoneClass kind;
    };
    // a_h, b, bi, bu, s, zh, m, ng_h, l, ga, silence, breath, "&", none, unknown.
    const Case cases[] = {{17, PhoneClass::kVowel},      {20, PhoneClass::kPlosive},
                          {21, PhoneClass::kPlosive},    {22, PhoneClass::kPlosive},
                          {105, PhoneClass::kFricative}, {131, PhoneClass::kAffricate},
                          {77, PhoneClass::kNasal},      {82, PhoneClass::kNasal},
                          {73, PhoneClass::kApproximant}, {48, PhoneClass::kApproximant},
                          {3, PhoneClass::kSilence},     {4, PhoneClass::kBreath},
                          {1, PhoneClass::kVowel},       {0, PhoneClass::kVowel},
                          {151, PhoneClass::kVowel}};
    const PhoneInventory& inventory = PhoneInventory::BuiltIn();
    EXPECT_EQ(inventory.size(), 150);
    for (const Case& c : cases) {
        EXPECT_EQ(inventory.SoundOf(c.id).kind, c.kind) << c.id;
    }
    // The palatal and rounded initials take the tract of their glide.
    EXPECT_GT(inventory.SoundOf(21).tract.f2, inventory.SoundOf(20).tract.f2);
    EXPECT_LT(inventory.SoundOf(22).tract.f2, inventory.SoundOf(20).tract.f2);
    EXPECT_EQ(inventory.SoundOf(64).tract.f2, inventory.SoundOf(65).tract.f2);  // i_h and i_l
}

// Every syllable of the built-in syllable map is sung with phones of our own
// table: a name it misses would fall back on the neutral vowel.
TEST(PhoneInventory, EverySyllableOfTheMapHasSoundsOfItsOwn) {
    quorvel::LoadPronunciationTables();
    const auto syllables = quorvel::PronunciationTables::Instance().Read().syllable_map;
    ASSERT_GT(syllables->size(), 400u);
    const quorvel::standin::Tract neutral = quorvel::standin::PhoneSound::NeutralVowel().tract;
    for (const auto& [syllable, names] : *syllables) {
        for (size_t i = 0; i < names.size(); ++i) {
            const auto sound = quorvel::standin::PhoneSound::Describe(names[i], "");
            const bool is_neutral = sound.tract.f1 == neutral.f1 && sound.tract.f2 == neutral.f2;
            EXPECT_FALSE(sound.kind == PhoneClass::kVowel && is_neutral) << syllable << ": " << names[i];
            // An initial, then the final's vowels and nasals.
            const bool final_sound = sound.kind == PhoneClass::kVowel || sound.kind == PhoneClass::kNasal;
            EXPECT_TRUE(i == 0 ? sound.kind != PhoneClass::kVowel : final_sound) << syllable << ": " << names[i];
        }
    }
}

}  // namespace

