#include "util/pinyin/pinyin.h"

#include <mutex>

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <gflags/gflags.h>
#include <glog/logging.h>
#include <utf8.h>

#include "util/pinyin/pdy_ch_dictionary.h"
#include "util/pinyin/pinyin_resources.h"

// Working copies of the built-in resources in the source tree, for the tools
// that regenerate them; the loaders always read the built-in resources.
DEFINE_string(id_file_path, "src/resources/dict/phone_set.xml", "Pinyin phone id");
DEFINE_string(phone_file_path, "src/resources/dict/sr_phone2tts.xml", "Pinyin phone mapping");
DEFINE_string(pinyin_file_path, "src/resources/dict/ZhCNDictFile", "Pinyin dict data");

namespace quorvel {
namespace {

const QString kDictionaryResource = QStringLiteral(":/dict/ZhCNDictFile");
const QString kPhoneMapResource = QStringLiteral(":/dict/sr_phone2tts.xml");
const QString kPhoneSetResource = QStringLiteral(":/dict/phone_set.xml");

// The one start-up load. Whoever needs the tables first runs it (the start-up
// task or an early conversion); everyone else waits for it to finish.
std::once_flag startup_load_once;

void RunStartupLoadOnce() {
    std::call_once(startup_load_once, [] {
        QFile phone_map(kPhoneMapResource);
        LoadPhoneMap(phone_map);
        QFile phone_set(kPhoneSetResource);
        LoadPhoneSet(phone_set);
        LoadPinyinDictionary();
    });
}

// The tables once the start-up load has finished, so that no conversion sees
// them empty or partly loaded, whichever thread asks first.
PronunciationTables::Snapshot ReadTables() {
    RunStartupLoadOnce();
    return PronunciationTables::Instance().Read();
}

std::vector<const PhoneticSymbol*> ReadingsOf(const Pdy::PdyChDictionary& dictionary, const QString& text) {
    try {
        return dictionary.Convert(text.toStdString());
    } catch (const utf8::exception&) {
        // Qt's UTF-8 is well-formed; should that ever change, lyrics read as unknown.
        return std::vector<const PhoneticSymbol*>(text.toUcs4().size(), dictionary.EmptyReading());
    }
}

std::vector<std::string> ToPinyinList(const Pdy::PdyChDictionary& dictionary, const QString& text) {
    const std::vector<const PhoneticSymbol*> readings = ReadingsOf(dictionary, text);
    std::vector<std::string> syllables;
    syllables.reserve(readings.size());
    for (const PhoneticSymbol* reading : readings) {
        // Drop the tone digit: "la4" gives "la".
        if (reading != nullptr && !reading->empty()) {
            syllables.emplace_back(reading->text, reading->size - 1);
        } else {
            syllables.emplace_back();
        }
    }
    return syllables;
}

PhoneNames ToPhoneNames(const SyllableMap& syllable_map, const std::string& syllable) {
    const auto found = syllable_map.find(syllable);
    return found != syllable_map.end() ? found->second : PhoneNames{};
}

PhoneIds ToPhoneIds(const PhoneSetTable& phone_set, const PhoneNames& names) {
    PhoneIds ids{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto found = phone_set.find(names[i]);
        ids[i] = found != phone_set.end() ? found->second : 0;
    }
    return ids;
}

PhoneIds SyllableToPhoneIds(const PronunciationTables::Snapshot& tables, const std::string& syllable) {
    return ToPhoneIds(*tables.phone_set, ToPhoneNames(*tables.syllable_map, syllable));
}

}  // namespace

std::vector<std::string> TextToPinyinList(const QString& text) {
    return ToPinyinList(*ReadTables().dictionary, text);
}

std::string HanziToPinyin(const QString& text) {
    if (text.isEmpty()) {
        return std::string();
    }
    std::vector<std::string> syllables = TextToPinyinList(text);
    return syllables.empty() ? std::string() : std::move(syllables.front());
}

PhoneNames PinyinToPhoneNames(const std::string& syllable) {
    return ToPhoneNames(*ReadTables().syllable_map, syllable);
}

PhoneIds PhoneNamesToIds(const PhoneNames& names) {
    return ToPhoneIds(*ReadTables().phone_set, names);
}

PhoneIds HanziToPhoneIds(const QString& text) {
    const PronunciationTables::Snapshot tables = ReadTables();
    std::string syllable;
    if (!text.isEmpty()) {
        std::vector<std::string> syllables = ToPinyinList(*tables.dictionary, text);
        if (!syllables.empty()) {
            syllable = std::move(syllables.front());
        }
    }
    return SyllableToPhoneIds(tables, syllable);
}

PhoneIds PinyinToPhoneIds(const QString& text) {
    return SyllableToPhoneIds(ReadTables(), text.toStdString());
}

bool LoadPinyinDictionary() {
    EnsurePinyinResources();
    auto dictionary = std::make_shared<Pdy::PdyChDictionary>();
    // Read from the resource itself: a copy on disk would depend on a temporary
    // folder that may be full, read-only or missing.
    QFile resource(kDictionaryResource);
    bool loaded = false;
    if (!resource.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Open " << kDictionaryResource.toStdString() << " failed";
    } else {
        const QByteArray bytes = resource.readAll();
        loaded = dictionary->ParseBytes(bytes.constData(), static_cast<std::size_t>(bytes.size())) == 0;
    }
    // Even a partly read dictionary is installed: the records before a corrupt
    // one are good.
    PronunciationTables::Instance().PublishDictionary(std::move(dictionary));
    return loaded;
}

void LoadPronunciationTables() {
    RunStartupLoadOnce();
}

QFuture<void> StartLoadingPronunciationTables() {
    return QtConcurrent::run(&RunStartupLoadOnce);
}

}  // namespace quorvel
