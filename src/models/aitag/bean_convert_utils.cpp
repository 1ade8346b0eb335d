/*
 * Copies a fixed set of label keys from a JSON text into a map, leaving out those the text lacks.
 */
#include "models/aitag/bean_convert_utils.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

std::map<std::string, std::string> BeanConvertUtils::JStr2AiTagInfo(const QString& json_text) {
    static const char* const kKeys[] = {"Label",         "ContentProducer", "ProduceID",    "ReservedCode1",
                                        "ContentPropagator", "PropagateID", "ReservedCode2"};
    std::map<std::string, std::string> record;
    // Malformed text parses to a null document, whose object is empty, so it needs no check of its
    // own.
    const QJsonObject object = QJsonDocument::fromJson(json_text.toUtf8()).object();
    for (const char* key : kKeys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined()) {
            record[key] = value.toString().toStdString();
        }
    }
    return record;
}

}  // namespace quorvel
