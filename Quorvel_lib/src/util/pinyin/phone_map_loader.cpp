/*
 * Fills the process-wide phone set and syllable map from XML. Both loaders parse the device with
 * ReadDocument, copy the table currently held by PronunciationTables, add the new items to the
 * copy and publish it as a whole. The shared table is therefore not edited in place, and a file
 * that fails to open or parse publishes nothing.
 */
#include "util/pinyin/phone_map_loader.h"

#include <memory>

#include <QDomDocument>
#include <QFileDevice>
#include <glog/logging.h>

#include "util/pinyin/pinyin_resources.h"
#include "util/pinyin/pronunciation_tables.h"

namespace quorvel {
namespace {

// Opens and parses the device, then closes it; null document on failure.
bool ReadDocument(QFileDevice& device, QDomDocument* document) {
    // Comes before open because the device may be a file inside the Qt resources.
    EnsurePinyinResources();
    if (!device.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Open " << device.fileName().toStdString() << " fail";
        return false;
    }
    const bool parsed = static_cast<bool>(document->setContent(&device));
    device.close();
    return parsed;
}

// "zh uang t4" gives "zhuang": everything before the tone, without blanks.
std::string SyllableKey(const QString& to) {
    // Without a blank there is no tone to cut off and the whole text becomes the key.
    const qsizetype last_blank = to.lastIndexOf(QLatin1Char(' '));
    QString key = last_blank >= 0 ? to.left(last_blank) : to;
    key.remove(QLatin1Char(' '));
    return key.toStdString();
}

// "zhu aa_h ng_h": before the first blank, between the first and the last, after the last.
PhoneNames SplitPhoneNames(const QString& from) {
    const qsizetype first_blank = from.indexOf(QLatin1Char(' '));
    const qsizetype last_blank = from.lastIndexOf(QLatin1Char(' '));
    if (first_blank < 0) {
        return {from.toStdString(), std::string(), std::string()};
    }
    // In "zhu aa_h ng_h" the blanks are at 3 and 8, so the middle starts at 4 and is 4 long. With
    // a single blank, as in "b a", the middle is empty and "a" becomes the third name.
    const qsizetype middle_begin = first_blank + 1;
    const qsizetype middle_size = last_blank > first_blank ? last_blank - middle_begin : 0;
    return {from.left(first_blank).toStdString(), from.mid(middle_begin, middle_size).toStdString(),
            from.mid(last_blank + 1).toStdString()};
}

}  // namespace

bool LoadPhoneSet(QFileDevice& device) {
    QDomDocument document;
    if (!ReadDocument(device, &document)) {
        return false;
    }
    // The copy is complete before the temporary snapshot from Read goes away.
    auto phone_set = std::make_shared<PhoneSetTable>(*PronunciationTables::Instance().Read().phone_set);
    // The first child of the root describes the syllable structure; phones follow it.
    for (QDomNode node = document.documentElement().firstChild().nextSibling(); !node.isNull();
         node = node.nextSibling()) {
        const QDomElement phone = node.toElement();
        // Comments and other nodes that are not elements carry no phone.
        if (phone.isNull()) {
            continue;
        }
        // toInt gives 0 for a missing or non-numeric id.
        phone_set->emplace(phone.attribute(QStringLiteral("name")).toStdString(),
                           phone.attribute(QStringLiteral("id")).toInt());
    }
    PronunciationTables::Instance().PublishPhoneSet(std::move(phone_set));
    return true;
}

bool LoadPhoneMap(QFileDevice& device) {
    QDomDocument document;
    if (!ReadDocument(device, &document)) {
        return false;
    }
    auto syllable_map = std::make_shared<SyllableMap>(*PronunciationTables::Instance().Read().syllable_map);
    for (QDomElement item = document.documentElement().firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        // Tones of one syllable share a key, and emplace keeps the item that came first.
        syllable_map->emplace(SyllableKey(item.attribute(QStringLiteral("to"))),
                              SplitPhoneNames(item.attribute(QStringLiteral("from"))));
    }
    PronunciationTables::Instance().PublishSyllableMap(std::move(syllable_map));
    return true;
}

bool LoadPhoneSet(QFileDevice* device) {
    // A null device counts as a failed load and leaves the tables untouched.
    return device != nullptr && LoadPhoneSet(*device);
}

bool LoadPhoneMap(QFileDevice* device) {
    return device != nullptr && LoadPhoneMap(*device);
}

}  // namespace quorvel
