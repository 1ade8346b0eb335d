#include "phone_inventory.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cstdio>

#include "util/pinyin/pinyin_resources.h"

namespace quorvel::standin {

const PhoneInventory& PhoneInventory::BuiltIn() {
    static const PhoneInventory inventory;
    return inventory;
}

PhoneInventory::PhoneInventory() {
    EnsurePinyinResources();
    QFile file(QStringLiteral(":/dict/phone_set.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "synthesis-standin: no phone inventory, every phone sounds as a neutral vowel\n");
    }
    QXmlStreamReader xml(&file);
    int id = 0;
    QString name;
    QString features;
    while (file.isOpen() && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("phone")) {
            id = xml.attributes().value(QLatin1String("id")).toInt();
            name = xml.attributes().value(QLatin1String("name")).toString();
            features.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("feature")) {
            features += xml.readElementText() + QLatin1Char(' ');
        } else if (xml.isEndElement() && xml.name() == QLatin1String("phone") && id > 0) {
            sounds_[id] = PhoneSound::Describe(name.toStdString(), features.toStdString());
        }
    }
    sounds_[kSilenceId] = PhoneSound::Silence();
    sounds_[kBreathId] = PhoneSound::Breath();
}

const PhoneSound& PhoneInventory::SoundOf(int id) const {
    const auto found = sounds_.find(id);
    return found != sounds_.end() ? found->second : neutral_;
}

}  // namespace quorvel::standin
